/*
 * Remembers the latest texture id per unit and the latest blend factors in file-level variables
 * for later readback, without issuing any GL call.
 */
#include "engine/renderer/GLStateCache.h"

namespace engine {
namespace gl {

namespace {
constexpr GLuint kMaxTextureUnits = 16;
GLuint s_boundTextures[kMaxTextureUnits] = {};
BlendFunc s_blend{GL_ONE, GL_ZERO};
}  // namespace

void bindTexture2DN(GLuint textureUnit, GLuint textureId) {
    // A unit of 16 or more is dropped here and reads back as 0, which keeps the index inside the
    // array.
    if (textureUnit < kMaxTextureUnits) s_boundTextures[textureUnit] = textureId;
}

void bindTexture2D(GLuint textureId) {
    bindTexture2DN(0, textureId);
}

GLuint getBoundTexture2D(GLuint textureUnit) {
    return textureUnit < kMaxTextureUnits ? s_boundTextures[textureUnit] : 0;
}

void blendFunc(GLenum sfactor, GLenum dfactor) {
    s_blend = BlendFunc{sfactor, dfactor};
}

BlendFunc getBlendFunc() {
    return s_blend;
}

void invalidateStateCache() {
    for (auto& id : s_boundTextures) id = 0;
    s_blend = BlendFunc{GL_ONE, GL_ZERO};
}

}  // namespace gl
}  // namespace engine
