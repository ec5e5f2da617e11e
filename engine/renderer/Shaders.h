#pragma once

namespace engine {

// Texts of the engine's standard shaders (the built-in uniforms are implicit, see GLProgram).
// "noMVP" vertex shaders take positions already in world space and apply only the projection.
extern const char* const positionTextureColor_vert;
extern const char* const positionTextureColor_frag;
extern const char* const positionTextureColor_noMVP_vert;
extern const char* const positionTextureColor_noMVP_frag;
extern const char* const positionTextureColorAlphaTest_frag;
extern const char* const positionColor_vert;
extern const char* const positionColor_frag;
extern const char* const positionColor_noMVP_vert;
extern const char* const positionTexture_vert;
extern const char* const positionTexture_frag;
extern const char* const positionTexture_uColor_vert;
extern const char* const positionTexture_uColor_frag;
extern const char* const positionTextureA8Color_vert;
extern const char* const positionTextureA8Color_frag;
extern const char* const position_uColor_vert;
extern const char* const position_uColor_frag;
extern const char* const positionColorLengthTexture_vert;
extern const char* const positionColorLengthTexture_frag;

}  // namespace engine
