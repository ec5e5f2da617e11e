/*
 * Stores uniform values apart from the program they belong to, so several states can use one
 * program with different values. A setter looks the uniform up in the program, finds or creates
 * the entry for its location and replaces the value there. apply() later makes the program
 * current, sets the built-ins and writes the stored entries. The state cache hands out shared
 * states by program and texture, so a value set on one of them is seen by everyone who uses it.
 */
#include "engine/renderer/GLProgramState.h"

#include <algorithm>

#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

// --- UniformValue ------------------------------------------------------------------------------

UniformValue::UniformValue(const UniformValue& other)
    : _uniform(other._uniform),
      _type(other._type),
      _floats(other._floats),
      _count(other._count),
      _texture(other._texture),
      _textureId(other._textureId),
      _textureUnit(other._textureUnit),
      _callback(other._callback) {
    // The copy becomes another owner of the texture, as each value releases its texture once in
    // the destructor.
    if (_texture) _texture->retain();
}

UniformValue& UniformValue::operator=(const UniformValue& other) {
    if (this == &other) return *this;
    // Retaining comes first: if both values hold the same texture, releasing first could destroy
    // it before it is taken over.
    if (other._texture) other._texture->retain();
    if (_texture) _texture->release();
    _uniform = other._uniform;
    _type = other._type;
    _floats = other._floats;
    _count = other._count;
    _texture = other._texture;
    _textureId = other._textureId;
    _textureUnit = other._textureUnit;
    _callback = other._callback;
    return *this;
}

UniformValue::~UniformValue() {
    if (_texture) _texture->release();
}

// The setters start here. It drops what belongs to a texture or callback value, so a uniform
// switched from a texture to a float no longer keeps the texture alive. _floats is left as it was
// and must be filled by the caller. The count of 1 suits single values; setFloats() overwrites it
// afterwards.
void UniformValue::setType(Type type) {
    if (_texture) {
        _texture->release();
        _texture = nullptr;
    }
    _textureId = 0;
    _textureUnit = -1;
    _callback = nullptr;
    _type = type;
    _count = 1;
}

// Components that were not set read as 0: after setVec2() with (3, 4) this returns (3, 4, 0, 0).
Vec4 UniformValue::getVec4() const {
    float v[4] = {0.f, 0.f, 0.f, 0.f};
    for (size_t i = 0; i < 4 && i < _floats.size(); ++i) v[i] = _floats[i];
    return Vec4(v[0], v[1], v[2], v[3]);
}

void UniformValue::setInt(int value) {
    setType(Type::INT);
    // Kept as a float like the other values, which is exact for whole numbers up to 16777216 in
    // magnitude.
    _floats.assign(1, float(value));
}

void UniformValue::setFloat(float value) {
    setType(Type::FLOAT);
    _floats.assign(1, value);
}

void UniformValue::setVec2(const Vec2& value) {
    setType(Type::VEC2);
    _floats = {value.x, value.y};
}

void UniformValue::setVec3(const Vec3& value) {
    setType(Type::VEC3);
    _floats = {value.x, value.y, value.z};
}

void UniformValue::setVec4(const Vec4& value) {
    setType(Type::VEC4);
    _floats = {value.x, value.y, value.z, value.w};
}

void UniformValue::setMat4(const Mat4& value) {
    setType(Type::MAT4);
    _floats.assign(value.m, value.m + 16);
}

// The element count is limited to the array length of the uniform, and _count must be set after
// setType(), which resets it to 1. For example, six Vec2 given to an array of length 4 leave a
// count of 4, and 4 * 2 = 8 floats are copied.
void UniformValue::setFloats(Type type, const float* values, int count, int componentsPerElement) {
    setType(type);
    count = std::max(0, std::min(count, int(_uniform.size)));
    _count = count;
    _floats.assign(values, values + size_t(count) * size_t(componentsPerElement));
}

void UniformValue::setTexture(Texture2D* texture, GLuint textureId, GLint unit) {
    // Must precede setType(), which releases the texture held so far: setting the same texture
    // again could otherwise destroy it.
    if (texture) texture->retain();
    setType(Type::TEXTURE);
    _texture = texture;
    // A texture object takes precedence over the id argument. Its name is read here, and apply()
    // binds this stored name.
    _textureId = texture ? texture->getName() : textureId;
    _textureUnit = unit;
    // A GL sampler uniform holds a unit number, so getInt() and getFloats() report the unit for a
    // texture value.
    _floats.assign(1, float(unit));
}

void UniformValue::setCallback(const std::function<void(GLProgram*, Uniform*)>& callback) {
    setType(Type::CALLBACK);
    _floats.clear();
    _callback = callback;
}

// Depends on the setters keeping _type and _floats in step, since each case reads a fixed number
// of components: four for VEC4, 16 for MAT4. A new type needs a setter that fills _floats to
// match, and a case here.
void UniformValue::apply(GLProgram* program) {
    if (!program) return;
    GLint location = _uniform.location;
    const float* f = _floats.data();
    switch (_type) {
        case Type::INT:
            program->setUniformLocationWith1i(location, getInt());
            break;
        case Type::FLOAT:
            program->setUniformLocationWith1f(location, f[0]);
            break;
        case Type::VEC2:
            program->setUniformLocationWith2f(location, f[0], f[1]);
            break;
        case Type::VEC3:
            program->setUniformLocationWith3f(location, f[0], f[1], f[2]);
            break;
        case Type::VEC4:
            program->setUniformLocationWith4f(location, f[0], f[1], f[2], f[3]);
            break;
        case Type::MAT4:
            program->setUniformLocationWithMatrix4fv(location, f, 1);
            break;
        case Type::FLOATS:
            program->setUniformLocationWith1fv(location, f, unsigned(_count));
            break;
        case Type::VEC2S:
            program->setUniformLocationWith2fv(location, f, unsigned(_count));
            break;
        case Type::VEC3S:
            program->setUniformLocationWith3fv(location, f, unsigned(_count));
            break;
        case Type::VEC4S:
            program->setUniformLocationWith4fv(location, f, unsigned(_count));
            break;
        case Type::TEXTURE:
            // The texture is bound to the same unit that the sampler is then given; the two have
            // to agree for the shader to read this texture.
            gl::bindTexture2DN(GLuint(_textureUnit), _textureId);
            program->setUniformLocationWith1i(location, _textureUnit);
            break;
        case Type::CALLBACK:
            // The callback receives this value's own copy of the uniform description, and nothing
            // else is written for the uniform.
            if (_callback) _callback(program, &_uniform);
            break;
        case Type::NONE:
            break;
    }
}

// --- GLProgramState ------------------------------------------------------------------------------

GLProgramState* GLProgramState::create(GLProgram* glprogram) {
    auto* state = new GLProgramState();
    // init() fails only for a null program.
    if (!state->init(glprogram)) {
        state->release();
        return nullptr;
    }
    state->autorelease();
    return state;
}

// The result is borrowed from the state cache. A user that keeps it must retain it, or
// removeUnusedGLProgramState() may drop it.
GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* glprogram) {
    return GLProgramStateCache::getInstance()->getGLProgramState(glprogram);
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& glProgramName) {
    // An unknown name gives a null program here, which the state cache answers with nullptr.
    return getOrCreateWithGLProgram(GLProgramCache::getInstance()->getGLProgram(glProgramName));
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& glProgramName,
                                                             Texture2D* texture) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(glProgramName);
    return GLProgramStateCache::getInstance()->getGLProgramState(program, texture);
}

GLProgramState::GLProgramState() = default;

GLProgramState::~GLProgramState() {
    if (_glprogram) _glprogram->release();
}

bool GLProgramState::init(GLProgram* glprogram) {
    if (!glprogram) return false;
    // Retained before the release below, so calling init() again with the current program cannot
    // destroy it.
    glprogram->retain();
    if (_glprogram) _glprogram->release();
    _glprogram = glprogram;
    _uniforms.clear();
    _textureUnits.clear();
    // Unit 0 is reserved for the default sampler, see unitFor().
    _nextTextureUnit = 1;
    return true;
}

// Later changes to either state do not reach the other, but both use the same program and
// textures, each with its own references. The unit map and counter are copied too, because the
// copied texture values already carry unit numbers and a counter restarted at 1 could hand out one
// of them again.
GLProgramState* GLProgramState::clone() const {
    auto* copy = new GLProgramState();
    copy->init(_glprogram);
    copy->_uniforms = _uniforms;
    copy->_textureUnits = _textureUnits;
    copy->_nextTextureUnit = _nextTextureUnit;
    copy->autorelease();
    return copy;
}

// Locations belong to one program, so the stored values are taken out and filed again under the
// new program's locations. A value survives only if the new program has a uniform of the same
// name, type and array length. For example, a vec4 stored at location 3 moves to 5 if its name has
// location 5 there; if it is a vec3 there, the value is dropped. Setting the current program again
// changes nothing.
void GLProgramState::setGLProgram(GLProgram* glprogram) {
    if (!glprogram || glprogram == _glprogram) return;
    std::unordered_map<GLint, UniformValue> old;
    old.swap(_uniforms);
    glprogram->retain();
    if (_glprogram) _glprogram->release();
    _glprogram = glprogram;
    for (auto& kv : old) {
        const Uniform* uniform = glprogram->getUniform(kv.second.getUniform().name);
        if (!uniform || uniform->type != kv.second.getUniform().type ||
            uniform->size != kv.second.getUniform().size)
            continue;
        UniformValue value = kv.second;
        // Without this the value would still write to its location in the old program.
        value.rebind(*uniform);
        _uniforms[uniform->location] = value;
    }
}

// The order matters: a value stored for a built-in uniform is written after
// setUniformsForBuiltins() and so replaces the built-in one.
void GLProgramState::apply(const Mat4& modelView) {
    applyGLProgram(modelView);
    applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& modelView) {
    if (!_glprogram) return;
    _glprogram->use();
    _glprogram->setUniformsForBuiltins(modelView);
}

void GLProgramState::applyUniforms() {
    for (auto& kv : _uniforms) kv.second.apply(_glprogram);
}

// Creates an entry of type NONE on first use, so callers check their arguments beforehand and fill
// the entry at once. The pointer stays valid when the map grows, since unordered_map does not move
// its elements, but not once the entry is removed by init() or setGLProgram().
UniformValue* GLProgramState::valueFor(const std::string& name) {
    const Uniform* uniform = _glprogram ? _glprogram->getUniform(name) : nullptr;
    if (!uniform) return nullptr;
    auto it = _uniforms.find(uniform->location);
    if (it == _uniforms.end()) it = _uniforms.emplace(uniform->location, UniformValue(*uniform)).first;
    return &it->second;
}

// Searches the program's uniforms for one that starts at this location, then continues by name.
// The location of a later element of an array matches nothing and gives nullptr, as does -1.
UniformValue* GLProgramState::valueFor(GLint location) {
    if (!_glprogram || location < 0) return nullptr;
    for (const auto& kv : _glprogram->getUniforms())
        if (kv.second.location == location) return valueFor(kv.first);
    return nullptr;
}

// A sampler name keeps its unit until init(), so replacing its texture reuses the unit. Other
// names than the default sampler are numbered in order of first use: the first gets 1, the second
// 2, and asking for the first again still gives 1.
GLint GLProgramState::unitFor(const std::string& name) {
    if (name == GLProgram::UNIFORM_NAME_SAMPLER0) return 0;
    auto it = _textureUnits.find(name);
    if (it != _textureUnits.end()) return it->second;
    GLint unit = _nextTextureUnit++;
    _textureUnits[name] = unit;
    return unit;
}

void GLProgramState::setUniformInt(const std::string& name, int value) {
    if (UniformValue* v = valueFor(name)) v->setInt(value);
}
void GLProgramState::setUniformFloat(const std::string& name, float value) {
    if (UniformValue* v = valueFor(name)) v->setFloat(value);
}
void GLProgramState::setUniformVec2(const std::string& name, const Vec2& value) {
    if (UniformValue* v = valueFor(name)) v->setVec2(value);
}
void GLProgramState::setUniformVec3(const std::string& name, const Vec3& value) {
    if (UniformValue* v = valueFor(name)) v->setVec3(value);
}
void GLProgramState::setUniformVec4(const std::string& name, const Vec4& value) {
    if (UniformValue* v = valueFor(name)) v->setVec4(value);
}
void GLProgramState::setUniformMat4(const std::string& name, const Mat4& value) {
    if (UniformValue* v = valueFor(name)) v->setMat4(value);
}
void GLProgramState::setUniformFloatv(const std::string& name, ssize_t size, const float* pointer) {
    // Checked before valueFor(), so a rejected call leaves no empty entry behind.
    if (!pointer || size <= 0) return;
    if (UniformValue* v = valueFor(name)) v->setFloats(UniformValue::Type::FLOATS, pointer, int(size), 1);
}
void GLProgramState::setUniformVec2v(const std::string& name, ssize_t size, const Vec2* pointer) {
    if (!pointer || size <= 0) return;
    if (UniformValue* v = valueFor(name))
        v->setFloats(UniformValue::Type::VEC2S, &pointer[0].x, int(size), 2);
}
// The elements are read as one run of floats starting at the first x, three per element, so Vec3
// must consist of just its three floats. The Vec2 and Vec4 versions rely on the same layout.
void GLProgramState::setUniformVec3v(const std::string& name, ssize_t size, const Vec3* pointer) {
    if (!pointer || size <= 0) return;
    if (UniformValue* v = valueFor(name))
        v->setFloats(UniformValue::Type::VEC3S, &pointer[0].x, int(size), 3);
}
void GLProgramState::setUniformVec4v(const std::string& name, ssize_t size, const Vec4* pointer) {
    if (!pointer || size <= 0) return;
    if (UniformValue* v = valueFor(name))
        v->setFloats(UniformValue::Type::VEC4S, &pointer[0].x, int(size), 4);
}
void GLProgramState::setUniformTexture(const std::string& name, Texture2D* texture) {
    if (!texture) return;
    // unitFor() runs only when the uniform exists, so unknown names use up no texture unit.
    if (UniformValue* v = valueFor(name)) v->setTexture(texture, 0, unitFor(name));
}
// No texture object is involved, so nothing is retained: the caller has to keep the GL texture
// alive while this value is in use.
void GLProgramState::setUniformTexture(const std::string& name, GLuint textureId) {
    if (UniformValue* v = valueFor(name)) v->setTexture(nullptr, textureId, unitFor(name));
}
void GLProgramState::setUniformCallback(const std::string& name,
                                        const std::function<void(GLProgram*, Uniform*)>& callback) {
    if (UniformValue* v = valueFor(name)) v->setCallback(callback);
}

void GLProgramState::setUniformInt(GLint location, int value) {
    if (UniformValue* v = valueFor(location)) v->setInt(value);
}
void GLProgramState::setUniformFloat(GLint location, float value) {
    if (UniformValue* v = valueFor(location)) v->setFloat(value);
}
void GLProgramState::setUniformVec4(GLint location, const Vec4& value) {
    if (UniformValue* v = valueFor(location)) v->setVec4(value);
}
void GLProgramState::setUniformTexture(GLint location, Texture2D* texture) {
    if (!texture) return;
    if (UniformValue* v = valueFor(location)) v->setTexture(texture, 0, unitFor(v->getUniform().name));
}

const UniformValue* GLProgramState::getUniformValue(const std::string& name) const {
    const Uniform* uniform = _glprogram ? _glprogram->getUniform(name) : nullptr;
    return uniform ? getUniformValue(uniform->location) : nullptr;
}

// An entry that was created but never given a value counts as not set.
const UniformValue* GLProgramState::getUniformValue(GLint location) const {
    auto it = _uniforms.find(location);
    return (it == _uniforms.end() || it->second.getType() == UniformValue::Type::NONE) ? nullptr
                                                                                       : &it->second;
}

// --- GLProgramStateCache ------------------------------------------------------------------------

namespace {
GLProgramStateCache* s_stateCache = nullptr;
}

GLProgramStateCache* GLProgramStateCache::getInstance() {
    if (!s_stateCache) s_stateCache = new GLProgramStateCache();
    return s_stateCache;
}

// States retained elsewhere outlive the cache, but a later getInstance() starts empty and makes
// new ones for the same programs.
void GLProgramStateCache::destroyInstance() {
    delete s_stateCache;
    s_stateCache = nullptr;
}

GLProgramStateCache::~GLProgramStateCache() {
    removeAllGLProgramState();
}

GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program) {
    return getGLProgramState(program, nullptr);
}

// A null texture in the key stands for the state shared by program alone, separate from its
// per-texture states. The sampler is set only on creation; later calls return the state with
// whatever values its users have set since.
GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program, Texture2D* texture) {
    if (!program) return nullptr;
    Key key{program, texture};
    auto it = _states.find(key);
    if (it != _states.end()) return it->second;
    auto* state = new GLProgramState();
    state->init(program);
    if (texture) state->setUniformTexture(GLProgram::UNIFORM_NAME_SAMPLER0, texture);
    // The reference from new passes to the map, so it is neither autoreleased nor retained again.
    _states[key] = state;
    return state;
}

void GLProgramStateCache::removeUnusedGLProgramState() {
    for (auto it = _states.begin(); it != _states.end();) {
        // A count of 1 is the cache's own reference. Releasing it destroys the state, which in
        // turn releases its program and textures.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            // erase() returns the next entry, so the iterator is advanced only in the other
            // branch.
            it = _states.erase(it);
        } else {
            ++it;
        }
    }
}

void GLProgramStateCache::removeAllGLProgramState() {
    for (auto& kv : _states) kv.second->release();
    _states.clear();
}

}  // namespace engine
