/*
 * Builds the GL programs for sprite effects and feeds them their inputs. Greyscale and clipping
 * get a new program per call, while the split-shadow and linear-burn programs are built once and
 * shared through `s_programs`. Because sprites share those programs, what differs per sprite (a
 * second texture window and a scalar) travels in the sprite's corner vector and not in uniforms.
 * updateSplitShadow picks a mask from the neighbours, and dealTileSplitShadow turns mask, tile and
 * board offset into that window.
 */
#include "framework/SpriteShaders.h"

#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Shaders.h"
#include "engine/renderer/Texture2D.h"
#include "foundation/NodeHelpers.h"

using engine::GLProgram;
using engine::GLProgramState;
using engine::Sprite;
using engine::SpriteFrame;
using engine::Vec2;

namespace {

// The three weights add up to 1, so white stays white; the vertex colour is multiplied in before
// the conversion.
const char* const kGreyFrag = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main() {
    vec4 col = v_fragmentColor * texture2D(u_Texture0, v_texCoord);
    float grey = 0.7126 * col.r + 0.0152 * col.g + 0.2722 * col.b;
    gl_FragColor = vec4(grey, grey, grey, col.a);
}
)";

// Both textures are sampled at the same coordinate, so the mask has to share the layout of the
// sprite's texture.
const char* const kClipFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    vec4 s = texture2D(u_Texture0, v_texCoord);
    vec4 m = texture2D(u_texture, v_texCoord);
    gl_FragColor = vec4(s.rgb, m.a);
}
)";

// Colours are divided by their alpha before the burn and multiplied again after it; the tests keep
// a zero alpha from dividing. With s = 0.8, d = 0.5, an opaque burn frame and strength 0.5, the
// burn gives 0.8 - 0.5 = 0.3 and the mix lands halfway, at 0.55.
const char* const kLinearBurnFrag = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
varying vec4 v_normal1;
void main() {
    vec4 s = texture2D(u_Texture0, v_texCoord);
    vec4 d = texture2D(u_Texture0, v_normal1.xy);
    if (s.a > 0.0) s.rgb /= s.a;
    if (d.a > 0.0) d.rgb /= d.a;
    d.a *= v_normal1.z;
    s.rgb = mix(s.rgb, max(s.rgb - (1.0 - d.rgb), 0.0), d.a);
    s.rgb *= s.a;
    gl_FragColor = v_fragmentColor * s;
}
)";

const char* const kSplitVert = "splitShader.vert";
const char* const kSplitFrags[2] = {"splitShaderNormal.frag", "splitShaderNormal2.frag"};

// Split shadow 0 and 1, linear burn; retained for the process.
GLProgram* s_programs[3] = {nullptr, nullptr, nullptr};

// Offsets in pixels: by column 0..7 and by row + 2 for rows -2..9.
const int kColumnOffsets[8] = {-11, -8, -5, -1, 2, 4, 8, 11};
const int kRowOffsets[12] = {18, 14, 11, 8, 4, 1, -2, -5, -8, -11, -15, -18};

// The retain keeps the cached pointer valid beyond the autorelease pool, so callers only borrow
// the program. A failed build leaves the slot null, and the next request tries again.
GLProgram* buildProgram(int slot, const std::string& fragmentSource) {
    const std::string vertexSource = engine::FileUtils::getInstance()->getStringFromFile(kSplitVert);
    GLProgram* program = GLProgram::createWithByteArrays(vertexSource.c_str(), fragmentSource.c_str());
    if (!program) {
        engine::log("SpriteShaders: cannot build program %d", slot);
        return nullptr;
    }
    program->retain();
    s_programs[slot] = program;
    return program;
}

// A fresh program per call gives each state its own uniforms, so the mask set for one clipped
// sprite does not reach another.
GLProgramState* newProgramState(const char* fragmentSource) {
    GLProgram* program =
        GLProgram::createWithByteArrays(engine::positionTextureColor_noMVP_vert, fragmentSource);
    return program ? GLProgramState::getOrCreateWithGLProgram(program) : nullptr;
}

}  // namespace

GLProgramState* createGreyGLProgramState() {
    return newProgramState(kGreyFrag);
}

GLProgramState* createClipGLProgramState(const std::string& maskName) {
    Sprite* mask = getSpriteU(maskName);
    if (!mask || !mask->getTexture()) return nullptr;
    GLProgramState* state = newProgramState(kClipFrag);
    if (state) state->setUniformTexture("u_texture", mask->getTexture());
    return state;
}

// Fractions are cut toward zero before the range test. Tile (0, 0) gives (-11, 11) and tile (7, 9)
// gives (11, -18); the limits must match the sizes of both tables.
Vec2 getSplitShdaowOffset(const Vec2& tilePos) {
    const int column = static_cast<int>(tilePos.x);
    const int row = static_cast<int>(tilePos.y);
    if (column < 0 || column > 7 || row < -2 || row > 9) return Vec2::ZERO;
    return Vec2(static_cast<float>(kColumnOffsets[column]), static_cast<float>(kRowOffsets[row + 2]));
}

GLProgram* getSplitShadowProgram(int index) {
    if (index < 0 || index > 1) return nullptr;
    if (s_programs[index]) return s_programs[index];
    const std::string fragment = engine::FileUtils::getInstance()->getStringFromFile(kSplitFrags[index]);
    return buildProgram(index, fragment);
}

GLProgram* getLinearBurnProgram() {
    if (s_programs[2]) return s_programs[2];
    return buildProgram(2, kLinearBurnFrag);
}

void dealTileSplitShadow(Sprite* sprite, const std::string& tileFrame, const Vec2& tilePos,
                         const std::string& maskFrame, bool flipX, bool flipY, int mode) {
    if (!sprite) return;
    SpriteFrame* mask = getSpriteFrameU(maskFrame);
    SpriteFrame* tile = getSpriteFrameU(tileFrame);
    if (!mask || !tile || !mask->getTexture()) return;
    GLProgram* program = getSplitShadowProgram(0);
    if (!program) return;

    const Vec2 offset = getSplitShdaowOffset(tilePos);
    const engine::Rect& m = mask->getRectInPixels();
    const Vec2& mo = mask->getOffsetInPixels();
    const engine::Size tileSize = tile->getRectInPixels().size;
    const Vec2& to = tile->getOffsetInPixels();
    const float textureW = static_cast<float>(mask->getTexture()->getPixelsWide());
    const float textureH = static_cast<float>(mask->getTexture()->getPixelsHigh());
    if (textureW <= 0.f || textureH <= 0.f) return;

    // Untrimmed tile centre on the untrimmed mask centre (texture y downward), moved by the offset.
    float x0 = (m.origin.x + m.size.width / 2 - mo.x) - (tileSize.width / 2 - to.x) - offset.x;
    // The signs differ from x because frame offsets grow upward and texture rows downward. For an
    // untrimmed 200 x 200 mask at (100, 50), an untrimmed 60 x 60 tile and offset (-11, 11), the
    // window starts at x0 = 181, y0 = 131.
    float y0 = (m.origin.y + m.size.height / 2 + mo.y) - (tileSize.height / 2 + to.y) + offset.y;
    // Mirrors the window inside the mask: its distance from the left edge becomes that from the
    // right edge. In the example above, 81 pixels from the left turn x0 into 100 + 140 - 81 = 159.
    if (flipX) x0 = m.origin.x + (m.size.width - tileSize.width) - (x0 - m.origin.x);
    if (flipY) y0 = m.origin.y + (m.size.height - tileSize.height) - (y0 - m.origin.y);

    sprite->setGLProgramState(GLProgramState::getOrCreateWithGLProgram(program));
    sprite->updateExpandVecWithRect(Vec2(x0 / textureW, y0 / textureH),
                                    Vec2((x0 + tileSize.width) / textureW, (y0 + tileSize.height) / textureH),
                                    flipX, flipY, static_cast<float>(mode));
}

// The board is treated as four quadrants that mirror each other, so one set of masks serves them
// all. Tile (5, 2) lies right and not lower: it asks left, down and down-left, and its mask is
// flipped in x only.
void updateSplitShadow(Sprite* sprite, const std::string& tileFrame, const Vec2& tilePos,
                       const TileFilledFunc& isFilled, int mode) {
    if (!isFilled) return;
    const bool right = tilePos.x > 3;  // in the right half: the centre lies to the left
    const bool lower = tilePos.y > 3;  // in the lower half: the centre lies above
    const eDir horizontal = right ? DIR_LEFT : DIR_RIGHT;
    const eDir vertical = lower ? DIR_UP : DIR_DOWN;
    const eDir diagonal =
        lower ? (right ? DIR_UP_LEFT : DIR_UP_RIGHT) : (right ? DIR_DOWN_LEFT : DIR_DOWN_RIGHT);
    const bool h = isFilled(tilePos, horizontal);
    const bool v = isFilled(tilePos, vertical);
    const bool g = isFilled(tilePos, diagonal);

    // The diagonal counts only when both straight neighbours are filled; filled alone, it leaves
    // the white mask.
    const char* mask = "mask_white.png";
    if (v && h) {
        mask = g ? "mask_all.png" : "mask_ver_hor.png";
    } else if (h) {
        mask = "mask_ver.png";
    } else if (v) {
        mask = "mask_hor.png";
    }
    dealTileSplitShadow(sprite, tileFrame, tilePos, mask, right, lower, mode);
}

void dealSpriteLinearBurn(Sprite* sprite, const std::string& frameName, float strength) {
    if (!sprite) return;
    SpriteFrame* frame = getSpriteFrameU(frameName);
    if (!frame || !frame->getTexture()) return;
    GLProgram* program = getLinearBurnProgram();
    if (!program) return;
    const engine::Rect& r = frame->getRectInPixels();
    const float textureW = static_cast<float>(frame->getTexture()->getPixelsWide());
    const float textureH = static_cast<float>(frame->getTexture()->getPixelsHigh());
    if (textureW <= 0.f || textureH <= 0.f) return;
    sprite->setGLProgramState(GLProgramState::getOrCreateWithGLProgram(program));
    // Pixel corners become fractions of the whole texture: a 128 x 64 frame at (64, 0) in a 512 x
    // 256 texture gives (0.125, 0) to (0.375, 0.25).
    sprite->updateExpandVecWithRect(
        Vec2(r.origin.x / textureW, r.origin.y / textureH),
        Vec2((r.origin.x + r.size.width) / textureW, (r.origin.y + r.size.height) / textureH), false, false,
        strength);
}
