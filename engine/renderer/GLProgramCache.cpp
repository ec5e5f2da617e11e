/*
 * Keeps programs by name, holding one reference to each, and builds the standard ones from a table
 * of names and shader texts. The first getInstance() call creates the cache and its constructor
 * fills it, so lookups need no separate setup call. A lookup lends its pointer: a caller that must
 * outlast the cache's entry has to retain the program.
 */
#include "engine/renderer/GLProgramCache.h"

#include "engine/renderer/Shaders.h"

namespace engine {

namespace {

GLProgramCache* s_instance = nullptr;

// Holds the addresses of the string pointers, so the strings are read when a program is built, not
// when the table is initialised.
struct StandardProgram {
    const char* const* name;
    const char* const* vertex;
    const char* const* fragment;
};

const StandardProgram kStandardPrograms[] = {
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, &positionTextureColor_vert, &positionTextureColor_frag},
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, &positionTextureColor_noMVP_vert,
     &positionTextureColor_noMVP_frag},
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST, &positionTextureColor_vert,
     &positionTextureColorAlphaTest_frag},
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV, &positionTextureColor_noMVP_vert,
     &positionTextureColorAlphaTest_frag},
    {&GLProgram::SHADER_NAME_POSITION_COLOR, &positionColor_vert, &positionColor_frag},
    {&GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP, &positionColor_noMVP_vert, &positionColor_frag},
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE, &positionTexture_vert, &positionTexture_frag},
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR, &positionTexture_uColor_vert,
     &positionTexture_uColor_frag},
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR, &positionTextureA8Color_vert,
     &positionTextureA8Color_frag},
    {&GLProgram::SHADER_NAME_POSITION_U_COLOR, &position_uColor_vert, &position_uColor_frag},
    {&GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR, &positionColorLengthTexture_vert,
     &positionColorLengthTexture_frag},
};

}  // namespace

GLProgramCache* GLProgramCache::getInstance() {
    if (!s_instance) s_instance = new GLProgramCache();
    return s_instance;
}

void GLProgramCache::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

// Runs while s_instance is still null, so nothing called from here may use getInstance(): that
// would construct another cache and recurse.
GLProgramCache::GLProgramCache() {
    loadDefaultGLPrograms();
}

GLProgramCache::~GLProgramCache() {
    for (auto& kv : _programs) kv.second->release();
}

GLProgram* GLProgramCache::getGLProgram(const std::string& key) const {
    auto it = _programs.find(key);
    return it == _programs.end() ? nullptr : it->second;
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key) {
    if (!program) return;
    // Retained before the old entry is released, so adding the program already stored under this
    // key cannot destroy it.
    program->retain();
    auto it = _programs.find(key);
    if (it != _programs.end()) {
        it->second->release();
        it->second = program;
    } else {
        _programs[key] = program;
    }
}

void GLProgramCache::loadDefaultGLPrograms() {
    for (const auto& standard : kStandardPrograms) {
        if (getGLProgram(*standard.name)) continue;
        auto* program = new GLProgram();
        if (program->initWithByteArrays(*standard.vertex, *standard.fragment))
            addGLProgram(program, *standard.name);
        // Drops the reference from new: a stored program stays alive through the cache's own, one
        // that failed to initialise goes away.
        program->release();
    }
}

void GLProgramCache::reloadDefaultGLPrograms() {
    for (const auto& standard : kStandardPrograms) {
        if (GLProgram* program = getGLProgram(*standard.name))
            program->initWithByteArrays(*standard.vertex, *standard.fragment);
    }
    // Fills in standard names that had no entry to rebuild.
    loadDefaultGLPrograms();
}

}  // namespace engine
