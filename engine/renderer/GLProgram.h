#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/renderer/GLConstants.h"

namespace engine {

struct VertexAttrib {
    GLuint index = 0;
    GLint size = 1;  // array length
    GLenum type = GL_FLOAT;
    std::string name;
};

struct Uniform {
    GLint location = -1;
    GLint size = 1;  // array length
    GLenum type = GL_FLOAT;
    std::string name;
};

// A GL program made of a vertex and a fragment shader text. Nothing is compiled on a GPU: the
// texts are scanned for their `attribute` and `uniform` declarations, which get indices and
// locations as a GL driver would hand them out, and the uniform values set on the program are
// recorded so they can be read back.
//
// Every program may use the built-in uniforms (UNIFORM_NAME_*) without declaring them; a built-in
// is part of the program when its name occurs in one of the texts.
class GLProgram : public Ref {
public:
    enum {
        VERTEX_ATTRIB_POSITION,
        VERTEX_ATTRIB_COLOR,
        VERTEX_ATTRIB_TEX_COORD,
        VERTEX_ATTRIB_TEX_COORD1,
        VERTEX_ATTRIB_TEX_COORD2,
        VERTEX_ATTRIB_TEX_COORD3,
        VERTEX_ATTRIB_NORMAL,
        // The sprite's extra four-component vector per corner.
        VERTEX_ATTRIB_EXPAND,
        VERTEX_ATTRIB_MAX,
    };

    enum {
        UNIFORM_P_MATRIX,
        UNIFORM_MV_MATRIX,
        UNIFORM_MVP_MATRIX,
        UNIFORM_TIME,
        UNIFORM_SIN_TIME,
        UNIFORM_COS_TIME,
        UNIFORM_RANDOM01,
        UNIFORM_SAMPLER0,
        UNIFORM_SAMPLER1,
        UNIFORM_SAMPLER2,
        UNIFORM_SAMPLER3,
        UNIFORM_ALPHA_TEST_VALUE,
        UNIFORM_MAX,
    };

    // Names of the standard programs of the program cache.
    static const char* SHADER_NAME_POSITION_TEXTURE_COLOR;
    static const char* SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
    static const char* SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST;
    static const char* SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV;
    static const char* SHADER_NAME_POSITION_COLOR;
    static const char* SHADER_NAME_POSITION_COLOR_NO_MVP;
    static const char* SHADER_NAME_POSITION_TEXTURE;
    static const char* SHADER_NAME_POSITION_TEXTURE_U_COLOR;
    static const char* SHADER_NAME_POSITION_TEXTURE_A8_COLOR;
    static const char* SHADER_NAME_POSITION_U_COLOR;
    static const char* SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR;

    // Built-in uniforms.
    static const char* UNIFORM_NAME_P_MATRIX;
    static const char* UNIFORM_NAME_MV_MATRIX;
    static const char* UNIFORM_NAME_MVP_MATRIX;
    static const char* UNIFORM_NAME_TIME;
    static const char* UNIFORM_NAME_SIN_TIME;
    static const char* UNIFORM_NAME_COS_TIME;
    static const char* UNIFORM_NAME_RANDOM01;
    static const char* UNIFORM_NAME_SAMPLER0;  // the default texture sampler
    static const char* UNIFORM_NAME_SAMPLER1;
    static const char* UNIFORM_NAME_SAMPLER2;
    static const char* UNIFORM_NAME_SAMPLER3;
    static const char* UNIFORM_NAME_ALPHA_TEST_VALUE;

    // Standard attributes.
    static const char* ATTRIBUTE_NAME_POSITION;
    static const char* ATTRIBUTE_NAME_COLOR;
    static const char* ATTRIBUTE_NAME_TEX_COORD;
    static const char* ATTRIBUTE_NAME_TEX_COORD1;
    static const char* ATTRIBUTE_NAME_TEX_COORD2;
    static const char* ATTRIBUTE_NAME_TEX_COORD3;
    static const char* ATTRIBUTE_NAME_NORMAL;
    static const char* ATTRIBUTE_NAME_EXPAND;

    GLProgram();
    ~GLProgram() override;

    // Autoreleased, linked program; nullptr when a text is empty or has no main function.
    static GLProgram* createWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray);
    // The texts are read through the file utilities.
    static GLProgram* createWithFilenames(const std::string& vShaderFilename,
                                          const std::string& fShaderFilename);

    // Scans, links and sets the built-in sampler uniforms; false as for the create functions.
    bool initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray);
    bool initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename);

    // Attributes bound before link() keep their index.
    void bindAttribLocation(const std::string& attributeName, GLuint index);
    // Hands out attribute indices and uniform locations; true once linked.
    bool link();
    // Sets the sampler built-ins to their texture units.
    void updateUniforms();
    // Makes this the current program.
    void use();
    bool isLinked() const { return _linked; }

    GLint getAttribLocation(const std::string& attributeName) const;
    // "name[i]" gives the location of element i of an array.
    GLint getUniformLocation(const std::string& uniformName) const;
    GLint getUniformLocationForName(const char* name) const { return getUniformLocation(name ? name : ""); }
    // Location of a built-in uniform (UNIFORM_*), -1 when the program does not use it.
    GLint getBuiltinUniformLocation(int builtin) const;
    const Uniform* getUniform(const std::string& name) const;
    const VertexAttrib* getVertexAttrib(const std::string& name) const;
    const std::unordered_map<std::string, Uniform>& getUniforms() const { return _userUniforms; }
    const std::unordered_map<std::string, VertexAttrib>& getVertexAttribs() const { return _vertexAttribs; }

    // Uniform setters (values are recorded per location; an unknown location is ignored).
    void setUniformLocationWith1i(GLint location, GLint i1);
    void setUniformLocationWith2i(GLint location, GLint i1, GLint i2);
    void setUniformLocationWith3i(GLint location, GLint i1, GLint i2, GLint i3);
    void setUniformLocationWith4i(GLint location, GLint i1, GLint i2, GLint i3, GLint i4);
    void setUniformLocationWith1iv(GLint location, const GLint* ints, unsigned int numberOfArrays);
    void setUniformLocationWith1f(GLint location, GLfloat f1);
    void setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith1fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWith2fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWith3fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWithMatrix2fv(GLint location, const GLfloat* matrix,
                                         unsigned int numberOfMatrices);
    void setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrix,
                                         unsigned int numberOfMatrices);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrix,
                                         unsigned int numberOfMatrices);

    // Sets the matrices (projection from getProjectionMatrix()), time and random built-ins.
    void setUniformsForBuiltins();
    void setUniformsForBuiltins(const Mat4& modelView);

    // The values last set at `location` (components in order); false when none were set.
    bool getUniformValue(GLint location, std::vector<float>* values) const;
    bool getUniformValue(const std::string& name, std::vector<float>* values) const;

    const std::string& getVertexShaderSource() const { return _vertexSource; }
    const std::string& getFragmentShaderSource() const { return _fragmentSource; }
    // The program's id (unique per program).
    GLuint getProgram() const { return _program; }

    // Projection used by setUniformsForBuiltins (identity by default).
    static void setProjectionMatrix(const Mat4& projection);
    static const Mat4& getProjectionMatrix();
    // The program last made current with use(), or 0.
    static GLuint getCurrentProgram();
    // Components of one element of a uniform type (e.g. 4 for vec4, 16 for mat4).
    static int componentsOfType(GLenum type);

private:
    struct Declaration {
        bool attribute = false;
        GLenum type = GL_FLOAT;
        GLint size = 1;
        std::string name;
    };

    static std::vector<Declaration> scan(const std::string& source);
    void setValues(GLint location, const float* values, size_t count);
    const Uniform* uniformAt(GLint location, GLint* element) const;

    GLuint _program = 0;
    std::string _vertexSource;
    std::string _fragmentSource;
    bool _linked = false;
    std::unordered_map<std::string, GLuint> _boundAttribs;
    std::unordered_map<std::string, VertexAttrib> _vertexAttribs;
    std::unordered_map<std::string, Uniform> _userUniforms;  // every active uniform, built-ins included
    std::vector<std::string> _locationNames;                 // uniform name of each location
    GLint _builtInUniforms[UNIFORM_MAX];
    std::unordered_map<GLint, std::vector<float>> _values;
};

}  // namespace engine
