#pragma once

#include <functional>
#include <string>

#include "board/MapTypes.h"
#include "engine/base/Types.h"

namespace engine {
class GLProgram;
class GLProgramState;
class Sprite;
}  // namespace engine

// GL programs for sprites: greyscale, clipping by a mask's alpha, the split shadow of the wooden
// tiles and a linear-burn blend of a second frame. The split-shadow and linear-burn programs read
// the sprite's extra corner vector (Sprite::updateExpandVecWithRect) as `v_normal1`: a second
// texture coordinate in the same texture (x, y) and a scalar (z).

// A state of a new greyscale program.
engine::GLProgramState* createGreyGLProgramState();
// A state of a new program that keeps the sprite's colours and takes the alpha of `maskName`
// (a frame or picture laid out like the sprite's texture); null when the mask cannot be had.
engine::GLProgramState* createClipGLProgramState(const std::string& maskName);

// Shadow offset in pixels of a tile at (column 0..7, row -2..9) of the 8 x 8 board; (0, 0)
// outside that range.
engine::Vec2 getSplitShdaowOffset(const engine::Vec2& tilePos);
// The shared split-shadow program 0 or 1 (built on first use from "splitShader.vert" with
// "splitShaderNormal.frag" or "splitShaderNormal2.frag"); null for another index or when the
// shader files are missing.
engine::GLProgram* getSplitShadowProgram(int index);
// Gives the tile sprite the split-shadow program and a second coordinate set that frames, inside
// the mask frame (mirrored as asked), a window of the tile frame's size moved by the tile's
// offset. `mode` reaches the shader as the scalar. Nothing changes when a frame or the program
// is missing.
void dealTileSplitShadow(engine::Sprite* sprite, const std::string& tileFrame, const engine::Vec2& tilePos,
                         const std::string& maskFrame, bool flipX, bool flipY, int mode);

// Answers whether the neighbour of a tile in a direction counts as occupied.
using TileFilledFunc = std::function<bool(const engine::Vec2& tilePos, eDir dir)>;
// Chooses the mask and mirroring from the neighbours toward the board's centre (horizontal,
// vertical, diagonal: always asked in that order) and applies dealTileSplitShadow.
void updateSplitShadow(engine::Sprite* sprite, const std::string& tileFrame, const engine::Vec2& tilePos,
                       const TileFilledFunc& isFilled, int mode);

// The shared linear-burn program (null when "splitShader.vert" is missing).
engine::GLProgram* getLinearBurnProgram();
// Burns the frame `frameName` (on the sprite's texture) into the sprite with `strength` (0 leaves
// it as it is, 1 burns fully). Nothing changes when the frame or the program is missing.
void dealSpriteLinearBurn(engine::Sprite* sprite, const std::string& frameName, float strength);
