/*
 * Models a GL shader program in memory: it reads the vertex and fragment texts, works out which
 * attributes and uniforms they declare, numbers them, and records the values set on them. Text
 * flows from tokenize() through scan() into link(), which rebuilds the lookup tables. The setters
 * then funnel into setValues(), which, like getUniformValue(), finds the uniform behind a location
 * with uniformAt(). Initialise a program before asking for locations, and ask again after a
 * relink, because the tables start afresh. The current program id and the projection matrix are
 * shared by all programs.
 */
#include "engine/renderer/GLProgram.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP = "ShaderPositionTextureColor_noMVP";
// The alpha test strings contain "Color" although their constants do not, so refer to these names
// through the constants rather than retyping them.
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST = "ShaderPositionTextureColorAlphaTest";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV =
    "ShaderPositionTextureColorAlphaTest_NoMV";
const char* GLProgram::SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";
const char* GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP = "ShaderPositionColor_noMVP";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE = "ShaderPositionTexture";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR = "ShaderPositionTexture_uColor";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR = "ShaderPositionTextureA8Color";
const char* GLProgram::SHADER_NAME_POSITION_U_COLOR = "ShaderPosition_uColor";
const char* GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR = "ShaderPositionLengthTextureColor";

// A shader text has to use exactly these spellings for link() to treat a uniform as built-in and
// fill its slot in _builtInUniforms.
const char* GLProgram::UNIFORM_NAME_P_MATRIX = "u_PMatrix";
const char* GLProgram::UNIFORM_NAME_MV_MATRIX = "u_MVMatrix";
const char* GLProgram::UNIFORM_NAME_MVP_MATRIX = "u_MVPMatrix";
const char* GLProgram::UNIFORM_NAME_TIME = "u_Time";
const char* GLProgram::UNIFORM_NAME_SIN_TIME = "u_SinTime";
const char* GLProgram::UNIFORM_NAME_COS_TIME = "u_CosTime";
const char* GLProgram::UNIFORM_NAME_RANDOM01 = "u_Random01";
const char* GLProgram::UNIFORM_NAME_SAMPLER0 = "u_Texture0";
const char* GLProgram::UNIFORM_NAME_SAMPLER1 = "u_Texture1";
const char* GLProgram::UNIFORM_NAME_SAMPLER2 = "u_Texture2";
const char* GLProgram::UNIFORM_NAME_SAMPLER3 = "u_Texture3";
const char* GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE = "u_alpha_value";

// An attribute declared under one of these names gets its fixed index from kStandardAttribs,
// unless bindAttribLocation() has chosen another for it.
const char* GLProgram::ATTRIBUTE_NAME_POSITION = "a_position";
const char* GLProgram::ATTRIBUTE_NAME_COLOR = "a_color";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD1 = "a_texCoord1";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD2 = "a_texCoord2";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD3 = "a_texCoord3";
const char* GLProgram::ATTRIBUTE_NAME_NORMAL = "a_normal";
// The string does not resemble the constant: a shader must declare a_normal1 to receive
// VERTEX_ATTRIB_EXPAND.
const char* GLProgram::ATTRIBUTE_NAME_EXPAND = "a_normal1";

namespace {

// Ids start at 1 because 0 stands for "not linked yet" in _program and for "no program in use" in
// s_currentProgram.
std::atomic<GLuint> s_nextProgram{1};
GLuint s_currentProgram = 0;

// A function-local static is built on first call, so the matrix can be used even while other
// static objects are still being initialised.
Mat4& projection() {
    static Mat4 matrix;
    return matrix;
}

// Holds the address of the name constant rather than the string, so the name is read when link()
// runs and not when the table is built.
struct BuiltinUniform {
    const char* const* name;
    GLenum type;
};

// Rows must follow the order of the UNIFORM_ enumerators, since link() stores the location of row
// b in _builtInUniforms[b]. Each index below UNIFORM_MAX needs a row: a missing one would have a
// null name, which link() dereferences.
const BuiltinUniform kBuiltins[GLProgram::UNIFORM_MAX] = {
    {&GLProgram::UNIFORM_NAME_P_MATRIX, GL_FLOAT_MAT4},
    {&GLProgram::UNIFORM_NAME_MV_MATRIX, GL_FLOAT_MAT4},
    {&GLProgram::UNIFORM_NAME_MVP_MATRIX, GL_FLOAT_MAT4},
    {&GLProgram::UNIFORM_NAME_TIME, GL_FLOAT_VEC4},
    {&GLProgram::UNIFORM_NAME_SIN_TIME, GL_FLOAT_VEC4},
    {&GLProgram::UNIFORM_NAME_COS_TIME, GL_FLOAT_VEC4},
    {&GLProgram::UNIFORM_NAME_RANDOM01, GL_FLOAT_VEC4},
    {&GLProgram::UNIFORM_NAME_SAMPLER0, GL_SAMPLER_2D},
    {&GLProgram::UNIFORM_NAME_SAMPLER1, GL_SAMPLER_2D},
    {&GLProgram::UNIFORM_NAME_SAMPLER2, GL_SAMPLER_2D},
    {&GLProgram::UNIFORM_NAME_SAMPLER3, GL_SAMPLER_2D},
    {&GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE, GL_FLOAT},
};

struct StandardAttrib {
    const char* const* name;
    GLuint index;
};

const StandardAttrib kStandardAttribs[] = {
    {&GLProgram::ATTRIBUTE_NAME_POSITION, GLProgram::VERTEX_ATTRIB_POSITION},
    {&GLProgram::ATTRIBUTE_NAME_COLOR, GLProgram::VERTEX_ATTRIB_COLOR},
    {&GLProgram::ATTRIBUTE_NAME_TEX_COORD, GLProgram::VERTEX_ATTRIB_TEX_COORD},
    {&GLProgram::ATTRIBUTE_NAME_TEX_COORD1, GLProgram::VERTEX_ATTRIB_TEX_COORD1},
    {&GLProgram::ATTRIBUTE_NAME_TEX_COORD2, GLProgram::VERTEX_ATTRIB_TEX_COORD2},
    {&GLProgram::ATTRIBUTE_NAME_TEX_COORD3, GLProgram::VERTEX_ATTRIB_TEX_COORD3},
    {&GLProgram::ATTRIBUTE_NAME_NORMAL, GLProgram::VERTEX_ATTRIB_NORMAL},
    {&GLProgram::ATTRIBUTE_NAME_EXPAND, GLProgram::VERTEX_ATTRIB_EXPAND},
};

// Writes *type only when the name matches, so callers must test the result before they read it.
// Matching is exact and case-sensitive.
bool typeOfName(const std::string& name, GLenum* type) {
    static const struct {
        const char* name;
        GLenum type;
    } kTypes[] = {
        {"float", GL_FLOAT},
        {"vec2", GL_FLOAT_VEC2},
        {"vec3", GL_FLOAT_VEC3},
        {"vec4", GL_FLOAT_VEC4},
        {"int", GL_INT},
        {"ivec2", GL_INT_VEC2},
        {"ivec3", GL_INT_VEC3},
        {"ivec4", GL_INT_VEC4},
        {"bool", GL_BOOL},
        {"bvec2", GL_BOOL_VEC2},
        {"bvec3", GL_BOOL_VEC3},
        {"bvec4", GL_BOOL_VEC4},
        {"mat2", GL_FLOAT_MAT2},
        {"mat3", GL_FLOAT_MAT3},
        {"mat4", GL_FLOAT_MAT4},
        {"sampler2D", GL_SAMPLER_2D},
        {"samplerCube", GL_SAMPLER_CUBE},
    };
    for (const auto& t : kTypes)
        if (name == t.name) {
            *type = t.type;
            return true;
        }
    return false;
}

// Tells scan() which words to step over between the "uniform" or "attribute" keyword and the type,
// as in "uniform lowp vec4 tint". It accepts "const" as well as the precision words.
bool isPrecision(const std::string& token) {
    return token == "lowp" || token == "mediump" || token == "highp" || token == "const";
}

// Identifiers, numbers and single punctuation characters of the text, without comments and
// preprocessor lines.
std::vector<std::string> tokenize(const std::string& source) {
    std::vector<std::string> tokens;
    size_t i = 0, n = source.size();
    // True until a token is found on the current line. Whitespace and comments leave it set, so an
    // indented "#define" still counts as a preprocessor line.
    bool lineStart = true;
    while (i < n) {
        char c = source[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && source[i + 1] == '/') {
            while (i < n && source[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && source[i + 1] == '*') {
            size_t end = source.find("*/", i + 2);
            // An unclosed block comment swallows the rest of the text.
            i = end == std::string::npos ? n : end + 2;
            continue;
        }
        if (c == '#' && lineStart) {
            while (i < n && source[i] != '\n') {
                // A backslash right before the newline continues the directive, so both characters
                // are skipped and the next line is dropped too.
                if (source[i] == '\\' && i + 1 < n && source[i + 1] == '\n') ++i;
                ++i;
            }
            continue;
        }
        lineStart = false;
        // Letters, digits and underscores join into one token, and all else is split: "vec4 c[2];"
        // gives vec4, c, [, 2, ], ;. A number such as 1.0 becomes three tokens.
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            size_t start = i;
            while (i < n && (std::isalnum(static_cast<unsigned char>(source[i])) || source[i] == '_')) ++i;
            tokens.push_back(source.substr(start, i - start));
        } else {
            tokens.push_back(std::string(1, c));
            ++i;
        }
    }
    return tokens;
}

// Compares whole tokens, so u_Time is not found inside a longer name such as u_TimeScale, nor in a
// comment, which tokenize() has already removed.
bool containsIdentifier(const std::vector<std::string>& tokens, const char* name) {
    for (const auto& t : tokens)
        if (t == name) return true;
    return false;
}

}  // namespace

// Gives the number of floats stored per array element. Matrices count all their cells, so a mat3
// takes 9. Scalars, samplers and unlisted types fall to the default of 1.
int GLProgram::componentsOfType(GLenum type) {
    switch (type) {
        case GL_FLOAT_VEC2:
        case GL_INT_VEC2:
        case GL_BOOL_VEC2:
            return 2;
        case GL_FLOAT_VEC3:
        case GL_INT_VEC3:
        case GL_BOOL_VEC3:
            return 3;
        case GL_FLOAT_VEC4:
        case GL_INT_VEC4:
        case GL_BOOL_VEC4:
        case GL_FLOAT_MAT2:
            return 4;
        case GL_FLOAT_MAT3:
            return 9;
        case GL_FLOAT_MAT4:
            return 16;
        default:
            return 1;
    }
}

// Finds declarations by keyword instead of parsing GLSL: after "uniform" or "attribute" it expects
// optional qualifiers, a known type, then names separated by commas. "uniform vec4 a, b[2];"
// yields a with its default size and b with size 2, both GL_FLOAT_VEC4. The results keep the order
// of the text, which link() relies on for numbering.
std::vector<GLProgram::Declaration> GLProgram::scan(const std::string& source) {
    std::vector<Declaration> result;
    std::vector<std::string> tokens = tokenize(source);
    for (size_t i = 0; i < tokens.size(); ++i) {
        bool attribute = tokens[i] == "attribute";
        if (!attribute && tokens[i] != "uniform") continue;
        size_t j = i + 1;
        while (j < tokens.size() && isPrecision(tokens[j])) ++j;
        GLenum type;
        // A type missing from typeOfName() drops the declaration, and the search goes on from the
        // next token.
        if (j >= tokens.size() || !typeOfName(tokens[j], &type)) continue;
        ++j;
        while (j < tokens.size()) {
            Declaration d;
            d.attribute = attribute;
            d.type = type;
            d.name = tokens[j++];
            if (j + 2 < tokens.size() && tokens[j] == "[") {
                // atoi gives 0 for text that does not begin with a number, so the lower bound
                // keeps the size at one element or more. setValues() and the location list in
                // link() depend on that.
                d.size = std::max(1, std::atoi(tokens[j + 1].c_str()));
                j += 3;  // "[", size, "]"
            }
            result.push_back(d);
            if (j < tokens.size() && tokens[j] == ",") {
                ++j;
                continue;
            }
            break;
        }
        // j now rests on the token that ended the declaration, normally ";", and the loop's ++i
        // steps past it.
        i = j;
    }
    return result;
}

// -1 marks a built-in that the program does not use; setters ignore that location.
GLProgram::GLProgram() {
    for (auto& location : _builtInUniforms) location = -1;
}

// Stops getCurrentProgram() from reporting the id of a destroyed program.
GLProgram::~GLProgram() {
    if (s_currentProgram == _program && _program != 0) s_currentProgram = 0;
}

// Returns null when initialisation fails, after releasing the half-made object. On success the
// result is autoreleased, so a caller that keeps it must retain it.
GLProgram* GLProgram::createWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray) {
    auto* program = new GLProgram();
    if (!program->initWithByteArrays(vShaderByteArray, fShaderByteArray)) {
        program->release();
        return nullptr;
    }
    program->autorelease();
    return program;
}

GLProgram* GLProgram::createWithFilenames(const std::string& vShaderFilename,
                                          const std::string& fShaderFilename) {
    auto* program = new GLProgram();
    if (!program->initWithFilenames(vShaderFilename, fShaderFilename)) {
        program->release();
        return nullptr;
    }
    program->autorelease();
    return program;
}

// Null texts are treated as empty and rejected. Both texts are checked before either is stored, so
// a rejected pair leaves the earlier sources and tables as they were.
bool GLProgram::initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray) {
    std::string vertex = vShaderByteArray ? vShaderByteArray : "";
    std::string fragment = fShaderByteArray ? fShaderByteArray : "";
    auto hasMain = [](const std::string& text) {
        // Looking for the token "main" followed by "(" on tokenized text means that a main
        // mentioned in a comment or a #define does not count.
        std::vector<std::string> tokens = tokenize(text);
        for (size_t i = 0; i + 1 < tokens.size(); ++i)
            if (tokens[i] == "main" && tokens[i + 1] == "(") return true;
        return false;
    };
    if (!hasMain(vertex) || !hasMain(fragment)) {
        log("GLProgram: a shader text is empty or has no main function");
        return false;
    }
    _vertexSource = vertex;
    _fragmentSource = fragment;
    _linked = false;
    if (!link()) return false;
    // Must come after link(), which assigns the sampler locations and clears the stored values.
    updateUniforms();
    return true;
}

bool GLProgram::initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename) {
    FileUtils* files = FileUtils::getInstance();
    std::string vertex = files->getStringFromFile(vShaderFilename);
    std::string fragment = files->getStringFromFile(fShaderFilename);
    // The texts pass through c_str(), so a zero byte inside a file would end its text there.
    return initWithByteArrays(vertex.c_str(), fragment.c_str());
}

// Takes effect at the next link(), and is remembered for later ones. Binding the same name again
// replaces the index.
void GLProgram::bindAttribLocation(const std::string& attributeName, GLuint index) {
    _boundAttribs[attributeName] = index;
}

// Turns the stored sources into attribute indices and uniform locations. It returns false if a
// text is missing or if a uniform is declared in conflicting ways. A relink keeps the program id
// but discards all values, including the sampler units, so updateUniforms() has to be called again
// after a direct call.
bool GLProgram::link() {
    if (_vertexSource.empty() || _fragmentSource.empty()) return false;
    std::vector<Declaration> vertexDecls = scan(_vertexSource);
    std::vector<Declaration> fragmentDecls = scan(_fragmentSource);
    std::vector<std::string> vertexTokens = tokenize(_vertexSource);
    std::vector<std::string> fragmentTokens = tokenize(_fragmentSource);

    _vertexAttribs.clear();
    _userUniforms.clear();
    _locationNames.clear();
    _values.clear();
    for (auto& location : _builtInUniforms) location = -1;

    // Attributes: bound indices first, then the standard ones, then the next free index.
    std::vector<bool> used;
    auto take = [&used](GLuint index) {
        if (used.size() <= index) used.resize(index + 1, false);
        used[index] = true;
    };
    // Only the vertex text supplies attributes, and a repeated name keeps its first declaration.
    // This pass settles the bound and standard indices before any free one is given out, so the
    // order of declarations cannot let a free attribute take a bound index.
    for (const auto& d : vertexDecls) {
        if (!d.attribute || _vertexAttribs.count(d.name)) continue;
        VertexAttrib attrib;
        attrib.name = d.name;
        attrib.type = d.type;
        attrib.size = d.size;
        // GLuint(-1) marks an attribute that still has no index; the second pass picks those up.
        attrib.index = GLuint(-1);
        auto bound = _boundAttribs.find(d.name);
        if (bound != _boundAttribs.end()) {
            attrib.index = bound->second;
        } else {
            for (const auto& standard : kStandardAttribs)
                if (d.name == *standard.name) attrib.index = standard.index;
        }
        if (attrib.index != GLuint(-1)) take(attrib.index);
        _vertexAttribs[d.name] = attrib;
    }
    // Free indices start above the standard range. With two custom attributes and nothing bound
    // they get VERTEX_ATTRIB_MAX and VERTEX_ATTRIB_MAX + 1; if another attribute is bound to the
    // first of these, they move up by one.
    GLuint next = VERTEX_ATTRIB_MAX;
    for (const auto& d : vertexDecls) {
        auto it = _vertexAttribs.find(d.name);
        if (!d.attribute || it == _vertexAttribs.end() || it->second.index != GLuint(-1)) continue;
        while (next < used.size() && used[next]) ++next;
        it->second.index = next;
        take(next);
    }

    // Uniforms: the built-ins a text mentions, then the declared ones in order of appearance.
    GLint location = 0;
    // Adds a uniform once, however many times the two texts declare it, provided that type and
    // size agree; otherwise the link fails. An array takes one location per element: u_MVPMatrix,
    // then vec4 c[3], then float k get locations 0, 1 to 3, and 4.
    auto addUniform = [&](const std::string& name, GLenum type, GLint size) -> bool {
        auto it = _userUniforms.find(name);
        if (it != _userUniforms.end()) {
            if (it->second.type != type || it->second.size != size) {
                log("GLProgram: uniform %s is declared with two types", name.c_str());
                return false;
            }
            return true;
        }
        Uniform uniform;
        uniform.name = name;
        uniform.type = type;
        uniform.size = size;
        uniform.location = location;
        _userUniforms[name] = uniform;
        // Repeating the name per element keeps _locationNames indexable by location, which
        // uniformAt() needs.
        for (GLint e = 0; e < size; ++e) _locationNames.push_back(name);
        location += size;
        return true;
    };
    for (int b = 0; b < UNIFORM_MAX; ++b) {
        const char* name = *kBuiltins[b].name;
        // A mention in either text is enough, even without a declaration. Because built-ins are
        // added first with size 1 and the table's type, a text that declares one differently makes
        // the link fail.
        if (!containsIdentifier(vertexTokens, name) && !containsIdentifier(fragmentTokens, name)) continue;
        if (!addUniform(name, kBuiltins[b].type, 1)) return false;
        _builtInUniforms[b] = _userUniforms[name].location;
    }
    for (const auto* decls : {&vertexDecls, &fragmentDecls})
        for (const auto& d : *decls)
            if (!d.attribute && !addUniform(d.name, d.type, d.size)) return false;

    // The id is assigned once, so a relinked program that is in use stays the current one.
    if (_program == 0) _program = s_nextProgram++;
    _linked = true;
    return true;
}

// Points sampler i at texture unit i, for those the shader uses. The loop needs the four
// UNIFORM_SAMPLER enumerators to be consecutive.
void GLProgram::updateUniforms() {
    for (int i = 0; i < 4; ++i) {
        GLint location = _builtInUniforms[UNIFORM_SAMPLER0 + i];
        if (location >= 0) setUniformLocationWith1i(location, i);
    }
}

void GLProgram::use() {
    s_currentProgram = _program;
}

GLuint GLProgram::getCurrentProgram() {
    return s_currentProgram;
}

// Returns -1 for a name the vertex text does not declare.
GLint GLProgram::getAttribLocation(const std::string& attributeName) const {
    auto it = _vertexAttribs.find(attributeName);
    return it == _vertexAttribs.end() ? -1 : GLint(it->second.index);
}

// Accepts a plain name, which gives the first element, or "name[n]". With c at location 1 and size
// 3, "c[2]" gives 3 and "c[3]" gives -1.
GLint GLProgram::getUniformLocation(const std::string& uniformName) const {
    auto it = _userUniforms.find(uniformName);
    if (it != _userUniforms.end()) return it->second.location;
    size_t open = uniformName.find('[');
    if (open == std::string::npos || uniformName.back() != ']') return -1;
    it = _userUniforms.find(uniformName.substr(0, open));
    if (it == _userUniforms.end()) return -1;
    std::string digits = uniformName.substr(open + 1, uniformName.size() - open - 2);
    // Rejects empty brackets, signs and expressions, so that atol sees digits only.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    long element = std::atol(digits.c_str());
    return element < it->second.size ? it->second.location + GLint(element) : -1;
}

GLint GLProgram::getBuiltinUniformLocation(int builtin) const {
    return (builtin >= 0 && builtin < UNIFORM_MAX) ? _builtInUniforms[builtin] : -1;
}

// The pointer leads into a table that link() clears, so do not keep it across a relink. The same
// holds for getVertexAttrib().
const Uniform* GLProgram::getUniform(const std::string& name) const {
    auto it = _userUniforms.find(name);
    return it == _userUniforms.end() ? nullptr : &it->second;
}

const VertexAttrib* GLProgram::getVertexAttrib(const std::string& name) const {
    auto it = _vertexAttribs.find(name);
    return it == _vertexAttribs.end() ? nullptr : &it->second;
}

// Maps a location back to its uniform and the array element it names. For c[3] based at location
// 1, location 3 gives element 2. *element is left untouched when the result is null.
const Uniform* GLProgram::uniformAt(GLint location, GLint* element) const {
    if (location < 0 || size_t(location) >= _locationNames.size()) return nullptr;
    const Uniform* uniform = &_userUniforms.at(_locationNames[size_t(location)]);
    *element = location - uniform->location;
    return uniform;
}

// The common path of the setters. Values are kept as floats under the uniform's first location, in
// one block for the whole array, so writing one element leaves the others as they were. Unknown
// locations and null values are ignored, which lets callers pass the -1 of an absent uniform.
void GLProgram::setValues(GLint location, const float* values, size_t count) {
    GLint element = 0;
    const Uniform* uniform = uniformAt(location, &element);
    if (!uniform || !values) return;
    size_t components = size_t(componentsOfType(uniform->type));
    std::vector<float>& storage = _values[uniform->location];
    // The first write fills the block with zeros; later ones find it already at this size.
    storage.resize(components * size_t(uniform->size), 0.f);
    size_t offset = size_t(element) * components;
    // Cuts input that would run past the array. For vec4 c[3] the block holds 12 floats, and
    // writing at element 2 starts at offset 8, so at most 4 are copied.
    count = std::min(count, storage.size() - offset);
    std::copy(values, values + count, storage.begin() + long(offset));
}

// Integers share the float storage, which represents them exactly up to 2^24 in magnitude.
void GLProgram::setUniformLocationWith1i(GLint location, GLint i1) {
    float v = float(i1);
    setValues(location, &v, 1);
}
void GLProgram::setUniformLocationWith2i(GLint location, GLint i1, GLint i2) {
    float v[] = {float(i1), float(i2)};
    setValues(location, v, 2);
}
void GLProgram::setUniformLocationWith3i(GLint location, GLint i1, GLint i2, GLint i3) {
    float v[] = {float(i1), float(i2), float(i3)};
    setValues(location, v, 3);
}
void GLProgram::setUniformLocationWith4i(GLint location, GLint i1, GLint i2, GLint i3, GLint i4) {
    float v[] = {float(i1), float(i2), float(i3), float(i4)};
    setValues(location, v, 4);
}
void GLProgram::setUniformLocationWith1iv(GLint location, const GLint* ints, unsigned int numberOfArrays) {
    // Needed here because the vector would read through the pointer before setValues() could test
    // it for null.
    if (!ints) return;
    std::vector<float> v(ints, ints + numberOfArrays);
    setValues(location, v.data(), v.size());
}
void GLProgram::setUniformLocationWith1f(GLint location, GLfloat f1) {
    setValues(location, &f1, 1);
}
void GLProgram::setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2) {
    float v[] = {f1, f2};
    setValues(location, v, 2);
}
void GLProgram::setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3) {
    float v[] = {f1, f2, f3};
    setValues(location, v, 3);
}
void GLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4) {
    float v[] = {f1, f2, f3, f4};
    setValues(location, v, 4);
}
void GLProgram::setUniformLocationWith1fv(GLint location, const GLfloat* floats,
                                          unsigned int numberOfArrays) {
    setValues(location, floats, size_t(numberOfArrays));
}
void GLProgram::setUniformLocationWith2fv(GLint location, const GLfloat* floats,
                                          unsigned int numberOfArrays) {
    // The count is in vectors, so it is multiplied by the components of each; two vec2 values pass
    // 4 floats.
    setValues(location, floats, size_t(numberOfArrays) * 2);
}
void GLProgram::setUniformLocationWith3fv(GLint location, const GLfloat* floats,
                                          unsigned int numberOfArrays) {
    setValues(location, floats, size_t(numberOfArrays) * 3);
}
void GLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* floats,
                                          unsigned int numberOfArrays) {
    setValues(location, floats, size_t(numberOfArrays) * 4);
}
void GLProgram::setUniformLocationWithMatrix2fv(GLint location, const GLfloat* matrix,
                                                unsigned int numberOfMatrices) {
    setValues(location, matrix, size_t(numberOfMatrices) * 4);
}
void GLProgram::setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrix,
                                                unsigned int numberOfMatrices) {
    setValues(location, matrix, size_t(numberOfMatrices) * 9);
}
void GLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrix,
                                                unsigned int numberOfMatrices) {
    setValues(location, matrix, size_t(numberOfMatrices) * 16);
}

// With an identity model-view, the MVP uniform equals the projection, which suits vertices that
// are already transformed.
void GLProgram::setUniformsForBuiltins() {
    setUniformsForBuiltins(Mat4::IDENTITY);
}

// Stores the matrices the shader uses and skips the rest, which also saves the multiplication when
// no MVP is wanted. The time, random and alpha built-ins are not written here and keep their last
// values.
void GLProgram::setUniformsForBuiltins(const Mat4& modelView) {
    const Mat4& p = projection();
    if (_builtInUniforms[UNIFORM_P_MATRIX] >= 0)
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_P_MATRIX], p.m, 1);
    if (_builtInUniforms[UNIFORM_MV_MATRIX] >= 0)
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MV_MATRIX], modelView.m, 1);
    if (_builtInUniforms[UNIFORM_MVP_MATRIX] >= 0) {
        // The projection stands on the left so that the model-view transform applies to a vertex
        // first.
        Mat4 mvp = p * modelView;
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MVP_MATRIX], mvp.m, 1);
    }
}

// Returns false, leaving *values alone, for a bad location or a uniform not set since the last
// link.
bool GLProgram::getUniformValue(GLint location, std::vector<float>* values) const {
    GLint element = 0;
    const Uniform* uniform = uniformAt(location, &element);
    if (!uniform || !values) return false;
    auto it = _values.find(uniform->location);
    if (it == _values.end()) return false;
    size_t components = size_t(componentsOfType(uniform->type));
    size_t offset = size_t(element) * components;
    // The first location returns the whole array, any other just its own element. For vec4 c[3]
    // that is 12 floats at the base, and floats 8 to 11 at element 2.
    values->assign(it->second.begin() + long(offset),
                   element == 0 ? it->second.end() : it->second.begin() + long(offset + components));
    return true;
}

// An unknown name becomes location -1, which the overload above turns into false.
bool GLProgram::getUniformValue(const std::string& name, std::vector<float>* values) const {
    return getUniformValue(getUniformLocation(name), values);
}

// Changes only the shared matrix. Programs keep their stored projection and MVP values until
// setUniformsForBuiltins() runs on them again.
void GLProgram::setProjectionMatrix(const Mat4& matrix) {
    projection() = matrix;
}

const Mat4& GLProgram::getProjectionMatrix() {
    return projection();
}

}  // namespace engine
