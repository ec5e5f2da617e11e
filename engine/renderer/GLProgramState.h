#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/renderer/GLProgram.h"

namespace engine {

class Texture2D;

// The value a program state keeps for one uniform; applied to the program by GLProgramState::apply.
class UniformValue {
public:
    enum class Type {
        NONE,
        INT,
        FLOAT,
        VEC2,
        VEC3,
        VEC4,
        MAT4,
        FLOATS,
        VEC2S,
        VEC3S,
        VEC4S,
        TEXTURE,
        CALLBACK
    };

    UniformValue() = default;
    explicit UniformValue(const Uniform& uniform) : _uniform(uniform) {}
    UniformValue(const UniformValue& other);
    UniformValue& operator=(const UniformValue& other);
    ~UniformValue();

    const Uniform& getUniform() const { return _uniform; }
    Type getType() const { return _type; }
    // Components of the value in order (an int as a float; arrays element after element).
    const std::vector<float>& getFloats() const { return _floats; }
    int getInt() const { return _floats.empty() ? 0 : int(_floats[0]); }
    Vec4 getVec4() const;
    // Number of array elements given (1 for single values).
    int getCount() const { return _count; }
    Texture2D* getTexture() const { return _texture; }
    GLuint getTextureId() const { return _textureId; }
    GLint getTextureUnit() const { return _textureUnit; }

    void setInt(int value);
    void setFloat(float value);
    void setVec2(const Vec2& value);
    void setVec3(const Vec3& value);
    void setVec4(const Vec4& value);
    void setMat4(const Mat4& value);
    void setFloats(Type type, const float* values, int count, int componentsPerElement);
    // Retains the texture.
    void setTexture(Texture2D* texture, GLuint textureId, GLint unit);
    void setCallback(const std::function<void(GLProgram*, Uniform*)>& callback);

    void apply(GLProgram* program);
    // Points the value at the same uniform of another program.
    void rebind(const Uniform& uniform) { _uniform = uniform; }

private:
    void setType(Type type);

    Uniform _uniform;
    Type _type = Type::NONE;
    std::vector<float> _floats;
    int _count = 0;
    Texture2D* _texture = nullptr;
    GLuint _textureId = 0;
    GLint _textureUnit = -1;
    std::function<void(GLProgram*, Uniform*)> _callback;
};

// A program with the uniform values of one user (a node, or every node that shares it). Values
// are kept, readable and written to the program by apply(). Setting a uniform the program does
// not have does nothing.
class GLProgramState : public Ref {
public:
    // A new state of its own for the program.
    static GLProgramState* create(GLProgram* glprogram);
    // The state shared by every user of the program (from the program-state cache).
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* glprogram);
    // The shared state of a program of the program cache; nullptr when there is no such program.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& glProgramName);
    // The shared state of a cached program for a texture, with the default sampler bound to it.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& glProgramName, Texture2D* texture);

    GLProgramState();
    ~GLProgramState() override;

    bool init(GLProgram* glprogram);
    GLProgramState* clone() const;

    GLProgram* getGLProgram() const { return _glprogram; }
    // Keeps the values of the uniforms the new program also has.
    void setGLProgram(GLProgram* glprogram);

    // Makes the program current, sets its built-ins for `modelView` and writes every value.
    void apply(const Mat4& modelView);
    void applyGLProgram(const Mat4& modelView);
    void applyUniforms();

    void setUniformInt(const std::string& name, int value);
    void setUniformFloat(const std::string& name, float value);
    void setUniformVec2(const std::string& name, const Vec2& value);
    void setUniformVec3(const std::string& name, const Vec3& value);
    void setUniformVec4(const std::string& name, const Vec4& value);
    void setUniformMat4(const std::string& name, const Mat4& value);
    // Arrays: `size` elements are copied (at most the uniform's array length).
    void setUniformFloatv(const std::string& name, ssize_t size, const float* pointer);
    void setUniformVec2v(const std::string& name, ssize_t size, const Vec2* pointer);
    void setUniformVec3v(const std::string& name, ssize_t size, const Vec3* pointer);
    void setUniformVec4v(const std::string& name, ssize_t size, const Vec4* pointer);
    // Binds the texture to a texture unit (the default sampler uses unit 0, others the next free one).
    void setUniformTexture(const std::string& name, Texture2D* texture);
    void setUniformTexture(const std::string& name, GLuint textureId);
    void setUniformCallback(const std::string& name,
                            const std::function<void(GLProgram*, Uniform*)>& callback);

    void setUniformInt(GLint location, int value);
    void setUniformFloat(GLint location, float value);
    void setUniformVec4(GLint location, const Vec4& value);
    void setUniformTexture(GLint location, Texture2D* texture);

    // The value kept for a uniform, nullptr when none was set or the program has no such uniform.
    const UniformValue* getUniformValue(const std::string& name) const;
    const UniformValue* getUniformValue(GLint location) const;
    size_t getUniformCount() const { return _uniforms.size(); }

private:
    UniformValue* valueFor(const std::string& name);
    UniformValue* valueFor(GLint location);
    GLint unitFor(const std::string& name);

    GLProgram* _glprogram = nullptr;
    std::unordered_map<GLint, UniformValue> _uniforms;  // by location
    std::unordered_map<std::string, GLint> _textureUnits;
    GLint _nextTextureUnit = 1;
};

// Shared program states, one per program (and per program and texture).
class GLProgramStateCache {
public:
    static GLProgramStateCache* getInstance();
    static void destroyInstance();

    GLProgramState* getGLProgramState(GLProgram* program);
    GLProgramState* getGLProgramState(GLProgram* program, Texture2D* texture);
    // Drops the states nothing but the cache holds.
    void removeUnusedGLProgramState();
    void removeAllGLProgramState();

private:
    GLProgramStateCache() = default;
    ~GLProgramStateCache();

    struct Key {
        GLProgram* program;
        Texture2D* texture;
        bool operator==(const Key& o) const { return program == o.program && texture == o.texture; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.program) ^ (std::hash<const void*>()(k.texture) << 1);
        }
    };
    std::unordered_map<Key, GLProgramState*, KeyHash> _states;
};

}  // namespace engine
