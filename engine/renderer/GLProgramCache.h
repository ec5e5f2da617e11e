#pragma once

#include <string>
#include <unordered_map>

#include "engine/renderer/GLProgram.h"

namespace engine {

// Programs by name. Holds the engine's standard programs (GLProgram::SHADER_NAME_*) from the start.
class GLProgramCache {
public:
    static GLProgramCache* getInstance();
    static void destroyInstance();

    // nullptr when no program has that name.
    GLProgram* getGLProgram(const std::string& key) const;
    // Retains the program; a program already under the key is released.
    void addGLProgram(GLProgram* program, const std::string& key);
    void loadDefaultGLPrograms();
    // Builds the standard programs again in place (same objects).
    void reloadDefaultGLPrograms();

private:
    GLProgramCache();
    ~GLProgramCache();

    std::unordered_map<std::string, GLProgram*> _programs;
};

}  // namespace engine
