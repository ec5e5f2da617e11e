#pragma once

#include "engine/2d/QuadTypes.h"
#include "engine/base/Types.h"

namespace engine {
class Texture2D;
}

// How one picture (a texture rectangle, maybe rotated and trimmed) is laid on a particle's box:
// corner factors that shrink the box to the trimmed part (1 for an untrimmed picture) and the
// texture coordinates of its corners.
struct LumoParticlePicture {
    float left = 0.f, right = 0.f, bottom = 0.f, top = 0.f;
    engine::Tex2F bl, br, tl, tr;
};

// `rect` in points in the texture (y down); a rotated rectangle is stored turned 90 degrees
// clockwise. `offset` is the trimmed part's centre relative to the untrimmed picture's centre.
// Degenerate sizes give zero coordinates or factors instead of dividing by zero.
LumoParticlePicture makeLumoParticlePicture(engine::Texture2D* texture, const engine::Rect& rect,
                                            bool rotated, const engine::Vec2& offset,
                                            const engine::Size& untrimmedSize);

// Gives the quad's corners the picture's texture coordinates.
inline void setQuadTexCoords(engine::V3F_C4B_T2F_Quad& quad, const LumoParticlePicture& picture) {
    quad.bl.texCoords = picture.bl;
    quad.br.texCoords = picture.br;
    quad.tl.texCoords = picture.tl;
    quad.tr.texCoords = picture.tr;
}
