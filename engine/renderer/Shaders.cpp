/*
 * Holds GLSL sources as constant strings, meant to be linked as vertex and fragment pairs whose
 * varyings agree in name and type. Vertex texts multiply a_position by one matrix and pass on
 * colour or texture coordinates; fragment texts combine those with a texture or a uniform colour.
 * Uniforms such as u_MVPMatrix and u_Texture0 are used without a declaration, so the code that
 * compiles a text has to supply them. Several names are plain copies of another pointer, so
 * editing the source text changes each name that shares it.
 */
#include "engine/renderer/Shaders.h"

namespace engine {

// Vertex shader of textured, coloured vertices; `matrix` takes positions to clip space.
#define ENGINE_TEXTURE_COLOR_VERT(matrix)  \
    "\n"                                   \
    "attribute vec4 a_position;\n"         \
    "attribute vec2 a_texCoord;\n"         \
    "attribute vec4 a_color;\n"            \
    "#ifdef GL_ES\n"                       \
    "varying lowp vec4 v_fragmentColor;\n" \
    "varying mediump vec2 v_texCoord;\n"   \
    "#else\n"                              \
    "varying vec4 v_fragmentColor;\n"      \
    "varying vec2 v_texCoord;\n"           \
    "#endif\n"                             \
    "void main() {\n"                      \
    "    gl_Position = " matrix            \
    " * a_position;\n"                     \
    "    v_fragmentColor = a_color;\n"     \
    "    v_texCoord = a_texCoord;\n"       \
    "}\n"

// Vertex shader of coloured vertices; `matrix` takes positions to clip space.
#define ENGINE_COLOR_VERT(matrix)          \
    "\n"                                   \
    "attribute vec4 a_position;\n"         \
    "attribute vec4 a_color;\n"            \
    "#ifdef GL_ES\n"                       \
    "varying lowp vec4 v_fragmentColor;\n" \
    "#else\n"                              \
    "varying vec4 v_fragmentColor;\n"      \
    "#endif\n"                             \
    "void main() {\n"                      \
    "    gl_Position = " matrix            \
    " * a_position;\n"                     \
    "    v_fragmentColor = a_color;\n"     \
    "}\n"

// The macro joins adjacent string literals, so its argument must itself be a literal; here the
// line becomes "gl_Position = u_MVPMatrix * a_position;".
const char* const positionTextureColor_vert = ENGINE_TEXTURE_COLOR_VERT("u_MVPMatrix");

// GLSL ES gives fragment shaders no default float precision, hence the guarded precision line;
// without it the varyings would not compile there.
const char* const positionTextureColor_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = v_fragmentColor * texture2D(u_Texture0, v_texCoord);
}
)";

const char* const positionTextureColor_noMVP_vert = ENGINE_TEXTURE_COLOR_VERT("u_PMatrix");

const char* const positionTextureColor_noMVP_frag = positionTextureColor_frag;

// The test reads the texture's alpha before the vertex colour is applied, so fading a sprite
// through its colour does not change which fragments survive. The comparison includes equality:
// with u_alpha_value 0.5, a texel alpha of 0.5 is discarded and 0.6 is kept.
const char* const positionTextureColorAlphaTest_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main() {
    vec4 texColor = texture2D(u_Texture0, v_texCoord);
    if (texColor.a <= u_alpha_value) discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)";

const char* const positionColor_vert = ENGINE_COLOR_VERT("u_MVPMatrix");

const char* const positionColor_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
void main() {
    gl_FragColor = v_fragmentColor;
}
)";

const char* const positionColor_noMVP_vert = ENGINE_COLOR_VERT("u_PMatrix");

const char* const positionTexture_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
#ifdef GL_ES
varying mediump vec2 v_texCoord;
#else
varying vec2 v_texCoord;
#endif
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

const char* const positionTexture_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_Texture0, v_texCoord);
}
)";

// The tint is applied in the fragment stage, so the untinted vertex text serves both pairs.
const char* const positionTexture_uColor_vert = positionTexture_vert;

const char* const positionTexture_uColor_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif
uniform vec4 u_color;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_Texture0, v_texCoord) * u_color;
}
)";

const char* const positionTextureA8Color_vert = positionTextureColor_vert;

// Takes only coverage from the texture: a vertex alpha of 0.8 and a texel alpha of 0.5 give 0.4,
// while the RGB comes unchanged from the vertex.
const char* const positionTextureA8Color_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(u_Texture0, v_texCoord).a);
}
)";

// Copies the uniform into v_fragmentColor, which lets the plain colour fragment text be reused.
// gl_PointSize matters only when points are drawn.
const char* const position_uColor_vert = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif
void main() {
    gl_Position = u_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

const char* const position_uColor_frag = positionColor_frag;

// Premultiplies the colour per vertex: (1, 0.5, 0, 0.5) becomes (0.5, 0.25, 0, 0.5). The varyings
// are spelled v_color and v_texcoord, unlike in the other texts, so this links only with the
// fragment text below.
const char* const positionColorLengthTexture_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
#ifdef GL_ES
varying lowp vec4 v_color;
varying lowp vec2 v_texcoord;
#else
varying vec4 v_color;
varying vec2 v_texcoord;
#endif
void main() {
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_texcoord = a_texCoord;
    gl_Position = u_MVPMatrix * a_position;
}
)";

// Draws a disc from the length of the coordinate: (0.3, 0.4) has length 0.5, so step() gives 1 and
// the colour stays; (1, 1) has length about 1.41, so step() gives 0. Outside fragments become
// transparent black but are not discarded.
const char* const positionColorLengthTexture_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_color;
varying vec2 v_texcoord;
void main() {
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";

#undef ENGINE_TEXTURE_COLOR_VERT
#undef ENGINE_COLOR_VERT

}  // namespace engine
