#pragma once

#include "engine/base/Types.h"
#include "engine/renderer/GLConstants.h"

namespace engine {
namespace gl {

// The GL state the engine would set, recorded for readback (engine thread only).
void bindTexture2DN(GLuint textureUnit, GLuint textureId);
void bindTexture2D(GLuint textureId);
// Texture last bound to the unit, 0 when none.
GLuint getBoundTexture2D(GLuint textureUnit);
void blendFunc(GLenum sfactor, GLenum dfactor);
BlendFunc getBlendFunc();
// Forgets everything recorded.
void invalidateStateCache();

}  // namespace gl
}  // namespace engine
