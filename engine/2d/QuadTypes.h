#pragma once

#include "engine/base/Types.h"

namespace engine {

// Texture coordinates, (0, 0) at the texture's top-left corner.
struct Tex2F {
    float u = 0.f;
    float v = 0.f;
    constexpr Tex2F() = default;
    constexpr Tex2F(float uu, float vv) : u(uu), v(vv) {}
    bool operator==(const Tex2F& o) const { return u == o.u && v == o.v; }
    bool operator!=(const Tex2F& o) const { return !(*this == o); }
};

// The vertex of a textured quad: position, colour, texture coordinates.
struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};

// A 2D vertex of the same kind (progress timers).
struct V2F_C4B_T2F {
    Vec2 vertices;
    Color4B colors;
    Tex2F texCoords;
};

// The four corners of a quad, in the order the renderer takes them.
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};

// One extra four-component vector per corner of a sprite's quad, handed to its program beside the
// vertex (a second texture coordinate and a parameter for effects). Zero unless set.
struct ExpandQuad {
    Vec4 tl;
    Vec4 bl;
    Vec4 tr;
    Vec4 br;
};

}  // namespace engine
