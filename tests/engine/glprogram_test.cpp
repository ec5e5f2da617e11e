/*
 * Covers shader programs, the states that hold their uniform values, the caches for both, and the
 * order in which queued custom commands run. Programs are built from the two texts below or
 * fetched by name, values are set on a state, and applying the state writes them to the program,
 * where the tests read them back. The projection matrix and the caches are shared across the
 * process, so the fixture resets the caches around each test and the test that changes the
 * projection puts it back. Reference counts are checked exactly, which relies on created objects
 * still being held by the autorelease pool.
 */
#include <gtest/gtest.h>

#include "engine/2d/Node.h"
#include "engine/base/Director.h"
#include "engine/platform/Image.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Shaders.h"
#include "engine/renderer/Texture2D.h"
#include "resource_test_support.h"

using namespace engine;

namespace {

// Uses u_PMatrix without declaring it, so a program builds from this text only if the built-in
// uniforms are supplied. The attribute "a_custom" is declared but not read, has a precision word
// before its type, and must still receive an index.
const char kVert[] = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
attribute vec4 a_normal1;   // the sprite's extra corner vector
attribute highp vec2 a_custom;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
varying vec4 v_normal1;
void main() {
    gl_Position = u_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
    v_normal1 = a_normal1;
}
)";

// The declarations are picked to strain the scan for uniforms: large arrays, two names in one
// statement, one declaration inside each kind of comment, and u_Texture0 used without being
// declared.
const char kFrag[] = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 v_idPix[128];
uniform float weights[512];
uniform sampler2D sampler_info;
uniform vec2 textureSize;
uniform float outlineSize, u_highlight;
/* uniform vec4 commented_out; */
// uniform vec4 also_commented;
uniform mat4 u_extra;
void main() {
    vec4 c = texture2D(u_Texture0, v_texCoord) * v_fragmentColor;
    gl_FragColor = c * v_idPix[0].x * weights[3] * u_highlight;
}
)";

class GLProgramTest : public ::testing::Test {
protected:
    // Caches are emptied before as well as after each test, so a program or state left by other
    // code in the same process cannot satisfy a lookup here. The state cache goes first, as its
    // states refer to programs.
    void SetUp() override {
        Director::getInstance()->reset();
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
    }
    void TearDown() override {
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
        Director::getInstance()->reset();
    }

    // The texture is handed to the autorelease pool, so callers do not release it and its
    // reference count starts with the pool's share. A non-fatal check is used because the fatal
    // kind can only return from a void function.
    Texture2D* makeTexture(int w, int h) {
        // Four bytes per pixel; converting the width first makes the whole product a size_t.
        std::vector<unsigned char> pixels(size_t(w) * h * 4, 1);
        Image image;
        EXPECT_TRUE(image.initWithRawData(pixels.data(), pixels.size(), w, h, 8));
        auto* texture = new Texture2D();
        EXPECT_TRUE(texture->initWithImage(&image));
        texture->autorelease();
        return texture;
    }
};

TEST_F(GLProgramTest, StandardProgramsByName) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* ptc = cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    GLProgram* noMvp = cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    ASSERT_NE(ptc, nullptr);
    ASSERT_NE(noMvp, nullptr);
    EXPECT_NE(ptc, noMvp);
    // Both variants must put position, colour and texture coordinates at the same fixed indices,
    // so that one vertex layout serves either program.
    for (GLProgram* p : {ptc, noMvp}) {
        EXPECT_EQ(p->getAttribLocation(GLProgram::ATTRIBUTE_NAME_POSITION),
                  GLProgram::VERTEX_ATTRIB_POSITION);
        EXPECT_EQ(p->getAttribLocation(GLProgram::ATTRIBUTE_NAME_COLOR), GLProgram::VERTEX_ATTRIB_COLOR);
        EXPECT_EQ(p->getAttribLocation(GLProgram::ATTRIBUTE_NAME_TEX_COORD),
                  GLProgram::VERTEX_ATTRIB_TEX_COORD);
        EXPECT_GE(p->getBuiltinUniformLocation(GLProgram::UNIFORM_SAMPLER0), 0);
        std::vector<float> unit;
        // Read back before any state was applied: the sampler already points at unit 0 once the
        // program is built.
        ASSERT_TRUE(p->getUniformValue(GLProgram::UNIFORM_NAME_SAMPLER0, &unit));
        EXPECT_EQ(unit, std::vector<float>{0.f});
    }
    // The full variant transforms by the model-view-projection, the other by the projection only.
    EXPECT_GE(ptc->getBuiltinUniformLocation(GLProgram::UNIFORM_MVP_MATRIX), 0);
    // A location of -1 means the program does not use that built-in, so each variant is shown to
    // have one matrix and to lack the other.
    EXPECT_EQ(ptc->getBuiltinUniformLocation(GLProgram::UNIFORM_P_MATRIX), -1);
    EXPECT_EQ(noMvp->getBuiltinUniformLocation(GLProgram::UNIFORM_MVP_MATRIX), -1);
    EXPECT_GE(noMvp->getBuiltinUniformLocation(GLProgram::UNIFORM_P_MATRIX), 0);

    const char* names[] = {
        GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST, GLProgram::SHADER_NAME_POSITION_COLOR,
        GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP,       GLProgram::SHADER_NAME_POSITION_TEXTURE,
        GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR,   GLProgram::SHADER_NAME_POSITION_U_COLOR};
    for (const char* name : names) EXPECT_NE(cache->getGLProgram(name), nullptr) << name;
    EXPECT_GE(cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST)
                  ->getBuiltinUniformLocation(GLProgram::UNIFORM_ALPHA_TEST_VALUE),
              0);
    // An unknown name gives null, and no program is made for it.
    EXPECT_EQ(cache->getGLProgram("no such program"), nullptr);

    // Applying a state sets the model-view-projection: model-view first, then the projection.
    GLProgram::setProjectionMatrix(Mat4::createScale(2, 3, 1));
    GLProgramState::getOrCreateWithGLProgram(ptc)->apply(Mat4::createTranslation(5, 0, 0));
    // The projection is static, so it is put back for the tests that follow. The matrix read below
    // was already written by apply and does not change.
    GLProgram::setProjectionMatrix(Mat4::IDENTITY);
    std::vector<float> mvp;
    ASSERT_TRUE(ptc->getUniformValue(GLProgram::UNIFORM_NAME_MVP_MATRIX, &mvp));
    // A fatal check, because the copy below fills exactly 16 floats.
    ASSERT_EQ(mvp.size(), 16u);
    Mat4 m;
    std::copy(mvp.begin(), mvp.end(), m.m);
    EXPECT_EQ(m.transformPoint(Vec2(1, 1)), Vec2(12, 3));
}

TEST_F(GLProgramTest, DeclarationsGetIndicesAndLocations) {
    GLProgram* program = GLProgram::createWithByteArrays(kVert, kFrag);
    ASSERT_NE(program, nullptr);
    // A name from the standard set gets its fixed index, while an unfamiliar one is placed from
    // VERTEX_ATTRIB_MAX upwards, where it cannot collide with the fixed ones. A varying is not an
    // attribute and gives -1.
    EXPECT_EQ(program->getAttribLocation("a_normal1"), GLProgram::VERTEX_ATTRIB_EXPAND);
    EXPECT_GE(program->getAttribLocation("a_custom"), GLProgram::VERTEX_ATTRIB_MAX);
    EXPECT_EQ(program->getAttribLocation("v_texCoord"), -1);

    struct Case {
        const char* name;
        GLenum type;
        int size;
    } cases[] = {
        {"v_idPix", GL_FLOAT_VEC4, 128},    {"weights", GL_FLOAT, 512},
        {"sampler_info", GL_SAMPLER_2D, 1}, {"textureSize", GL_FLOAT_VEC2, 1},
        {"outlineSize", GL_FLOAT, 1},       {"u_highlight", GL_FLOAT, 1},
        {"u_extra", GL_FLOAT_MAT4, 1},      {"u_PMatrix", GL_FLOAT_MAT4, 1},
        {"u_Texture0", GL_SAMPLER_2D, 1},
    };
    std::set<GLint> locations;
    // The list includes u_PMatrix and u_Texture0, which the texts only use, next to uniforms they
    // declare. For an array the type is that of one element and the size is the element count.
    for (const auto& c : cases) {
        const Uniform* u = program->getUniform(c.name);
        ASSERT_NE(u, nullptr) << c.name;
        EXPECT_EQ(u->type, c.type) << c.name;
        EXPECT_EQ(u->size, c.size) << c.name;
        EXPECT_EQ(program->getUniformLocation(c.name), u->location) << c.name;
        locations.insert(u->location);
    }
    // The set drops repeats, so equal counts prove that no two uniforms share a location.
    EXPECT_EQ(locations.size(), std::size(cases));
    EXPECT_EQ(program->getUniform("commented_out"), nullptr);
    EXPECT_EQ(program->getUniform("also_commented"), nullptr);
    EXPECT_EQ(program->getUniform("u_MVPMatrix"), nullptr);  // a built-in the texts never use
    // Array elements have consecutive locations.
    GLint base = program->getUniformLocation("v_idPix");
    // An index is added to the array's base location. 128 is one past the last element and "x" is
    // not a number, so both give -1.
    EXPECT_EQ(program->getUniformLocation("v_idPix[5]"), base + 5);
    EXPECT_EQ(program->getUniformLocation("v_idPix[128]"), -1);
    EXPECT_EQ(program->getUniformLocation("v_idPix[x]"), -1);
}

TEST_F(GLProgramTest, ProgramsFromFilesAndBadTexts) {
    // Declared before the programs are loaded because the file names are looked up in its package
    // folder.
    resource_test::FileSandbox sandbox;
    sandbox.assets.write("shaders/split.vert", kVert);
    sandbox.assets.write("shaders/gray.fsh", kFrag);
    GLProgram* fromFiles = GLProgram::createWithFilenames("shaders/split.vert", "shaders/gray.fsh");
    ASSERT_NE(fromFiles, nullptr);
    // The stored source is the text as passed in, without anything added for the built-ins.
    EXPECT_EQ(fromFiles->getVertexShaderSource(), kVert);
    EXPECT_NE(fromFiles->getUniform("v_idPix"), nullptr);

    // The uniform is a float here and a vec2 in the fragment text. Either shader is acceptable
    // alone; the conflict exists only between the two, because a program has one set of uniforms
    // for both stages.
    const std::string clash = std::string(positionTextureColor_noMVP_vert) + "uniform float u_highlight;\n";
    struct Case {
        const char* what;
        std::string vertex, fragment;
    } bad[] = {
        {"empty vertex text", "", kFrag},
        {"empty fragment text", kVert, ""},
        {"no main", "attribute vec4 a_position;", kFrag},
        {"uniform declared with two types", clash, "uniform vec2 u_highlight; void main() {}"},
    };
    // A failure gives null and not a half-built program, so callers have to test the result.
    for (const auto& c : bad)
        EXPECT_EQ(GLProgram::createWithByteArrays(c.vertex.c_str(), c.fragment.c_str()), nullptr) << c.what;
    // One missing file is enough to fail, even though the other one exists.
    EXPECT_EQ(GLProgram::createWithFilenames("shaders/missing.vert", "shaders/gray.fsh"), nullptr);
}

TEST_F(GLProgramTest, StateKeepsUniformValuesIncludingLargeArrays) {
    GLProgram* program = GLProgram::createWithByteArrays(kVert, kFrag);
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    ASSERT_NE(state, nullptr);

    std::vector<Vec4> regions(128);
    // The first component repeats the index and the second adds a quarter, so a value read from
    // the wrong element or component is noticed.
    for (int i = 0; i < 128; ++i) regions[size_t(i)] = Vec4(float(i), float(i) + 0.25f, 0.f, 3.f);
    std::vector<float> weights(600);  // longer than the array: the rest is dropped
    for (size_t i = 0; i < weights.size(); ++i) weights[i] = float(i) * 0.5f;
    // The count is in elements and not in floats: 128 vectors become the 512 floats checked below.
    state->setUniformVec4v("v_idPix", 128, regions.data());
    state->setUniformFloatv("weights", ssize_t(weights.size()), weights.data());
    state->setUniformFloat("outlineSize", 2.f);
    state->setUniformVec2("textureSize", Vec2(1512, 2016));
    state->setUniformFloat("not_a_uniform", 1.f);
    regions[7] = Vec4(-1, -1, -1, -1);  // the state holds its own copy

    const UniformValue* v = state->getUniformValue("v_idPix");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->getType(), UniformValue::Type::VEC4S);
    EXPECT_EQ(v->getCount(), 128);
    ASSERT_EQ(v->getFloats().size(), 512u);
    // Floats lie four to an element, so index 29 is the second component of element 7, that is 7 +
    // 0.25. The overwritten local copy would give -1. Index 511 below is the last float of all.
    EXPECT_FLOAT_EQ(v->getFloats()[7 * 4 + 1], 7.25f);
    EXPECT_FLOAT_EQ(v->getFloats()[127 * 4 + 3], 3.f);
    const UniformValue* w = state->getUniformValue("weights");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getCount(), 512);
    // The last value kept is element 511, and 511 * 0.5 = 255.5. Had all 600 been stored, it would
    // be 299.5.
    EXPECT_FLOAT_EQ(w->getFloats().back(), 255.5f);
    EXPECT_FLOAT_EQ(state->getUniformValue("outlineSize")->getFloats()[0], 2.f);
    EXPECT_EQ(state->getUniformValue("textureSize")->getFloats(), (std::vector<float>{1512.f, 2016.f}));
    // Setting a name the program does not have is ignored without storing anything, so it reads
    // back as null, just like a uniform that was never set.
    EXPECT_EQ(state->getUniformValue("not_a_uniform"), nullptr);
    EXPECT_EQ(state->getUniformValue("u_highlight"), nullptr);  // never set

    // Applying writes the values to the program, with the built-in matrices for the model-view.
    Mat4 modelView = Mat4::createTranslation(10, 20, 0);
    state->apply(modelView);
    // Applying also makes the program current.
    EXPECT_EQ(GLProgram::getCurrentProgram(), program->getProgram());
    std::vector<float> readBack;
    // Naming one element returns only its four floats, while naming the array below returns all
    // 512.
    ASSERT_TRUE(program->getUniformValue("v_idPix[7]", &readBack));
    EXPECT_EQ(readBack, (std::vector<float>{7.f, 7.25f, 0.f, 3.f}));
    ASSERT_TRUE(program->getUniformValue("weights", &readBack));
    EXPECT_EQ(readBack.size(), 512u);
    ASSERT_TRUE(program->getUniformValue("u_PMatrix", &readBack));
    EXPECT_EQ(readBack, std::vector<float>(GLProgram::getProjectionMatrix().m,
                                           GLProgram::getProjectionMatrix().m + 16));
}

TEST_F(GLProgramTest, TexturesTakeUnitsAndAreHeldByTheState) {
    GLProgram* program = GLProgram::createWithByteArrays(kVert, kFrag);
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    Texture2D* picture = makeTexture(4, 4);
    Texture2D* ids = makeTexture(2, 2);
    state->setUniformTexture(GLProgram::UNIFORM_NAME_SAMPLER0, picture);
    state->setUniformTexture("sampler_info", ids);
    // Counted after the texture was handed to the state, so it must exceed the pool's single
    // reference. The end of the test compares against this number.
    unsigned int before = ids->getReferenceCount();
    EXPECT_GT(before, 1u);

    const UniformValue* main = state->getUniformValue(GLProgram::UNIFORM_NAME_SAMPLER0);
    const UniformValue* extra = state->getUniformValue("sampler_info");
    ASSERT_TRUE(main && extra);
    // The two textures sit on different units, so both can stay bound while the program draws.
    EXPECT_EQ(main->getTextureUnit(), 0);
    EXPECT_EQ(extra->getTextureUnit(), 1);
    EXPECT_EQ(extra->getTexture(), ids);
    EXPECT_EQ(extra->getTextureId(), ids->getName());

    state->apply(Mat4::IDENTITY);
    EXPECT_EQ(gl::getBoundTexture2D(0), picture->getName());
    EXPECT_EQ(gl::getBoundTexture2D(1), ids->getName());
    std::vector<float> unit;
    // The sampler uniform receives the unit number, 1, and not the texture's own id, which goes to
    // the binding checked above.
    ASSERT_TRUE(program->getUniformValue("sampler_info", &unit));
    EXPECT_EQ(unit, std::vector<float>{1.f});

    // A uniform has one value at a time, so a float under the same name drops the texture value
    // together with its reference. The count falls by exactly one.
    state->setUniformFloat("sampler_info", 0.f);  // replacing the value lets the texture go
    EXPECT_EQ(ids->getReferenceCount(), before - 1);
}

TEST_F(GLProgramTest, SharedStatesPerProgramAndNewProgramsKeepCommonValues) {
    GLProgram* first = GLProgram::createWithByteArrays(kVert, kFrag);
    GLProgram* second = GLProgram::createWithByteArrays(positionTextureColor_noMVP_vert,
                                                        "uniform float u_highlight; uniform vec2 textureSize;"
                                                        "void main() { gl_FragColor = vec4(u_highlight); }");
    ASSERT_TRUE(first && second);
    // Asking for a program's shared state again returns the same object, so a value set on it is
    // seen by everyone using it. Calling create always gives a separate state, which is what a
    // node with its own values needs.
    GLProgramState* shared = GLProgramState::getOrCreateWithGLProgram(first);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(first), shared);
    EXPECT_NE(GLProgramState::getOrCreateWithGLProgram(second), shared);
    EXPECT_NE(GLProgramState::create(first), shared);

    GLProgramState* own = GLProgramState::create(first);
    own->setUniformFloat("u_highlight", 0.5f);
    own->setUniformFloat("outlineSize", 2.f);
    // Switching programs keeps values whose uniforms the new program also has. "u_highlight" is
    // declared in both and survives; "outlineSize" is missing from the second and is dropped.
    own->setGLProgram(second);
    EXPECT_EQ(own->getGLProgram(), second);
    ASSERT_NE(own->getUniformValue("u_highlight"), nullptr);
    EXPECT_FLOAT_EQ(own->getUniformValue("u_highlight")->getFloats()[0], 0.5f);
    EXPECT_EQ(own->getUniformValue("outlineSize"), nullptr);
    // The same uniform can have another location in the new program, so the value is read back
    // from the program itself to show that it was written to the right place.
    own->apply(Mat4::IDENTITY);
    std::vector<float> value;
    ASSERT_TRUE(second->getUniformValue("u_highlight", &value));
    EXPECT_EQ(value, std::vector<float>{0.5f});

    // Named cache states for a texture bind it to the default sampler.
    Texture2D* texture = makeTexture(2, 2);
    GLProgramState* forTexture = GLProgramState::getOrCreateWithGLProgramName(
        GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, texture);
    ASSERT_NE(forTexture, nullptr);
    EXPECT_EQ(forTexture->getUniformValue(GLProgram::UNIFORM_NAME_SAMPLER0)->getTexture(), texture);
    // The same program name and texture lead to the same state, so repeated calls do not pile up
    // new ones.
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName(
                  GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, texture),
              forTexture);
    // An unknown program name gives null, so the result needs a check before use.
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("unknown"), nullptr);
}

TEST_F(GLProgramTest, ProgramCacheAddsAndReplacesByKey) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* gray = GLProgram::createWithByteArrays(positionTextureColor_noMVP_vert, kFrag);
    GLProgram* other = GLProgram::createWithByteArrays(positionTextureColor_noMVP_vert, kFrag);
    // Two references afterwards: the pool's from creation and the cache's own.
    cache->addGLProgram(gray, "gray");
    EXPECT_EQ(cache->getGLProgram("gray"), gray);
    EXPECT_EQ(gray->getReferenceCount(), 2u);  // the cache holds one reference
    // The extra reference brings the count to 3. Replacing the entry makes the cache let go of the
    // old program, which leaves the 2 checked below; the release at the end gives back ours.
    gray->retain();
    cache->addGLProgram(other, "gray");
    EXPECT_EQ(cache->getGLProgram("gray"), other);
    EXPECT_EQ(gray->getReferenceCount(), 2u);  // ours and the autorelease pool's
    gray->release();
}

// A node that sets state before its children are drawn and restores it after them.
class WrappingNode : public Node {
public:
    // The log is borrowed and written to when the commands run, so it must outlive the rendering
    // and not just the visit.
    static WrappingNode* create(std::vector<std::string>* log) {
        auto* node = new WrappingNode();
        node->init();
        node->_log = log;
        node->autorelease();
        return node;
    }
    // The two commands bracket the base class visit, which queues whatever the children draw. With
    // equal global order the renderer keeps the order of adding, so the base call has to stay
    // between them. A child with a different global order could be sorted out of the bracket.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override {
        _before.init(getGlobalZOrder());
        _before.func = [this] { _log->push_back("before"); };
        renderer->addCommand(&_before);
        Node::visit(renderer, parentTransform, parentFlags);
        _after.init(getGlobalZOrder());
        _after.func = [this] { _log->push_back("after"); };
        renderer->addCommand(&_after);
    }

private:
    // Members and not locals, because the renderer is given pointers and runs the commands after
    // visit has returned. There are two because both are in the queue at the same time.
    CustomCommand _before, _after;
    std::vector<std::string>* _log = nullptr;
};

class LoggingNode : public Node {
public:
    static LoggingNode* create(std::vector<std::string>* log, const std::string& name) {
        auto* node = new LoggingNode();
        node->init();
        node->_log = log;
        node->_name = name;
        node->autorelease();
        return node;
    }
    // Reached through the visit of the parent. Only a command is queued here; the name enters the
    // log when the renderer runs it, so the log shows the order of execution and not the order of
    // visiting.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
        _command.init(getGlobalZOrder(), transform, flags);
        _command.func = [this] { _log->push_back(_name); };
        renderer->addCommand(&_command);
    }

private:
    CustomCommand _command;
    std::vector<std::string>* _log = nullptr;
    std::string _name;
};

TEST_F(GLProgramTest, CustomCommandsRunBeforeAndAfterTheChildren) {
    std::vector<std::string> log;
    WrappingNode* wrapper = WrappingNode::create(&log);
    // Children are added out of order, with local orders 1, 0 and -1, so the expected log shows
    // that they are sorted first. The child at -1 is drawn behind its parent yet still comes after
    // "before", since that command is queued ahead of the whole base visit.
    wrapper->addChild(LoggingNode::create(&log, "child 1"), 1);
    wrapper->addChild(LoggingNode::create(&log, "child 0"), 0);
    wrapper->addChild(LoggingNode::create(&log, "behind"), -1);
    Renderer renderer;
    wrapper->visit(&renderer, Mat4::IDENTITY, 0);
    EXPECT_TRUE(log.empty());  // queued, not yet run
    // Runs the queue while the nodes and the log are still alive, as the commands point into both.
    renderer.render();
    EXPECT_EQ(log, (std::vector<std::string>{"before", "behind", "child 0", "child 1", "after"}));
}

}  // namespace
