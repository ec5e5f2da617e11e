/*
 * Supplies the small value types that 2D drawing code passes around: vectors, sizes, rectangles,
 * colours, transforms and blend factors. Short arithmetic is inline, while longer operations are
 * declared here and defined elsewhere. The types are plain structs of numbers that own no memory,
 * so a copy is independent of its source. Data moves between them by conversion: a Size turns into
 * a Vec2 implicitly, colours convert through explicit constructors, and an AffineTransform becomes
 * a Mat4 by constructor and comes back through toAffine(). Vector, size, rectangle and colour
 * equality is exact, so values that went through rounding need a tolerance test such as
 * fuzzyEquals.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

// Blend factors, spelled as GL spells them so a GL header may be included alongside.
#ifndef GL_ZERO
#define GL_ZERO 0
#endif
#ifndef GL_ONE
#define GL_ONE 1
#endif
#ifndef GL_SRC_COLOR
// The guard handles a GL header included earlier. One included later repeats the definition, which
// the preprocessor accepts only when the tokens are identical, so 0x0300 must not be rewritten as
// 768.
#define GL_SRC_COLOR 0x0300
#endif
#ifndef GL_ONE_MINUS_SRC_COLOR
#define GL_ONE_MINUS_SRC_COLOR 0x0301
#endif
#ifndef GL_SRC_ALPHA
#define GL_SRC_ALPHA 0x0302
#endif
#ifndef GL_ONE_MINUS_SRC_ALPHA
#define GL_ONE_MINUS_SRC_ALPHA 0x0303
#endif
#ifndef GL_DST_ALPHA
#define GL_DST_ALPHA 0x0304
#endif
#ifndef GL_ONE_MINUS_DST_ALPHA
#define GL_ONE_MINUS_DST_ALPHA 0x0305
#endif
#ifndef GL_DST_COLOR
#define GL_DST_COLOR 0x0306
#endif
#ifndef GL_ONE_MINUS_DST_COLOR
#define GL_ONE_MINUS_DST_COLOR 0x0307
#endif

namespace engine {

constexpr float kPi = 3.14159265358979323846f;
// The factor is pi / 180 rounded for float, so 180 degrees gives about 3.14159.
inline float degreesToRadians(float d) {
    return d * 0.01745329252f;
}
inline float radiansToDegrees(float r) {
    return r * 57.29577951f;
}
// Tests the lower bound first, so if lo is greater than hi, a v below lo yields lo: clampf(5, 10,
// 0) is 10. A NaN fails both comparisons and is returned unchanged.
inline float clampf(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// ---------------------------------------------------------------------------------------------
struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}

    void set(float xx, float yy) { x = xx, y = yy; }
    // Exact test: a tiny remainder such as 1e-20 is not zero, while -0 is.
    bool isZero() const { return x == 0.f && y == 0.f; }
    bool equals(const Vec2& o) const { return x == o.x && y == o.y; }
    // The tolerance applies to each axis separately and is inclusive, so it describes a square and
    // not a circle. With a variance of 1, (0, 0) and (1, 1) match although they are about 1.41
    // apart.
    bool fuzzyEquals(const Vec2& o, float variance) const {
        return std::fabs(x - o.x) <= variance && std::fabs(y - o.y) <= variance;
    }

    float length() const { return std::sqrt(x * x + y * y); }
    // Skips the square root, which is enough for comparing distances as long as the other side is
    // squared too: test against 25 for a radius of 5.
    float lengthSquared() const { return x * x + y * y; }
    float getLength() const { return length(); }
    float getLengthSq() const { return lengthSquared(); }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    float distanceSquared(const Vec2& o) const { return (*this - o).lengthSquared(); }
    float getDistance(const Vec2& o) const { return distance(o); }
    float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    // The z component of the 3D cross product. It is positive when o lies counter-clockwise from
    // this vector, negative when clockwise and zero when they are parallel: (1, 0) cross (0, 1) is
    // 1.
    float cross(const Vec2& o) const { return x * o.y - y * o.x; }
    void normalize();
    Vec2 getNormalized() const;
    // Angle of the vector in radians, counter-clockwise from the x axis.
    float getAngle() const { return std::atan2(y, x); }
    // Vector rotated counter-clockwise by `radians` around `pivot`.
    Vec2 rotateByAngle(const Vec2& pivot, float radians) const;
    // A quarter turn counter-clockwise that keeps the length: (3, 1) becomes (-1, 3).
    Vec2 getPerp() const { return Vec2(-y, x); }
    Vec2 getMidpoint(const Vec2& o) const { return Vec2((x + o.x) * 0.5f, (y + o.y) * 0.5f); }
    // alpha is not clamped, so values outside 0 to 1 extrapolate. From (0, 0) to (10, 20), 0.25
    // gives (2.5, 5) and 1.5 gives (15, 30).
    Vec2 lerp(const Vec2& to, float alpha) const { return *this * (1.f - alpha) + to * alpha; }

    Vec2 operator+(const Vec2& o) const { return Vec2(x + o.x, y + o.y); }
    Vec2 operator-(const Vec2& o) const { return Vec2(x - o.x, y - o.y); }
    Vec2 operator-() const { return Vec2(-x, -y); }
    Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    Vec2 operator/(float s) const { return Vec2(x / s, y / s); }
    Vec2& operator+=(const Vec2& o) { return x += o.x, y += o.y, *this; }
    Vec2& operator-=(const Vec2& o) { return x -= o.x, y -= o.y, *this; }
    Vec2& operator*=(float s) { return x *= s, y *= s, *this; }
    Vec2& operator/=(float s) { return x /= s, y /= s, *this; }
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }
    // Orders by x and uses y to break ties, which lets points serve as keys in sorted containers:
    // (1, 9) comes before (2, 0), and (1, 2) before (1, 3). A NaN coordinate would break the
    // strict ordering such containers rely on.
    bool operator<(const Vec2& o) const { return x < o.x || (x == o.x && y < o.y); }

    // These can only be declared here, because Vec2 is still incomplete inside its own body. Each
    // needs a definition outside the class.
    static const Vec2 ZERO;
    static const Vec2 ONE;
    static const Vec2 UNIT_X;
    static const Vec2 UNIT_Y;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
    static const Vec2 ANCHOR_TOP_LEFT;
    static const Vec2 ANCHOR_BOTTOM_RIGHT;
    static const Vec2 ANCHOR_TOP_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_LEFT;
    static const Vec2 ANCHOR_MIDDLE_TOP;
    static const Vec2 ANCHOR_MIDDLE_BOTTOM;
};
// Lets the scalar stand on the left, which a member operator cannot do.
inline Vec2 operator*(float s, const Vec2& v) {
    return v * s;
}
using Point = Vec2;

struct Vec3 {
    float x = 0.f, y = 0.f, z = 0.f;
    constexpr Vec3() = default;
    constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}
    bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct Vec4 {
    float x = 0.f, y = 0.f, z = 0.f, w = 0.f;
    constexpr Vec4() = default;
    constexpr Vec4(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
    bool operator==(const Vec4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const Vec4& o) const { return !(*this == o); }
};

// ---------------------------------------------------------------------------------------------
struct Size {
    float width = 0.f;
    float height = 0.f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    // Explicit, while the conversion back is implicit. Keeping one direction explicit prevents a
    // position from silently becoming a size.
    explicit Size(const Vec2& v) : width(v.x), height(v.y) {}
    // Lets a Size be used where a Vec2 is expected, for example to add a size to an origin and
    // reach the opposite corner.
    operator Vec2() const { return Vec2(width, height); }

    void setSize(float w, float h) { width = w, height = h; }
    bool equals(const Size& o) const { return width == o.width && height == o.height; }
    Size operator+(const Size& o) const { return Size(width + o.width, height + o.height); }
    Size operator-(const Size& o) const { return Size(width - o.width, height - o.height); }
    Size operator*(float s) const { return Size(width * s, height * s); }
    Size operator/(float s) const { return Size(width / s, height / s); }
    bool operator==(const Size& o) const { return equals(o); }
    bool operator!=(const Size& o) const { return !equals(o); }

    static const Size ZERO;
};

// ---------------------------------------------------------------------------------------------
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    void setRect(float x, float y, float w, float h) { origin.set(x, y), size.setSize(w, h); }
    // The minimum getters return the origin and the maximum getters add the size, with no
    // reordering. They are true minimum and maximum only when the size is not negative: x 10 with
    // width -4 reports a minimum of 10 and a maximum of 6.
    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height * 0.5f; }
    float getMaxY() const { return origin.y + size.height; }
    bool equals(const Rect& o) const { return origin == o.origin && size == o.size; }
    // Edges count as inside.
    bool containsPoint(const Vec2& p) const;
    bool intersectsRect(const Rect& o) const;
    bool intersectsCircle(const Vec2& center, float radius) const;
    Rect unionWithRect(const Rect& o) const;
    // unionWithRect returns a new Rect before the assignment starts, so passing this same
    // rectangle as o is fine.
    void merge(const Rect& o) { *this = unionWithRect(o); }
    bool operator==(const Rect& o) const { return equals(o); }
    bool operator!=(const Rect& o) const { return !equals(o); }

    static const Rect ZERO;
};

// ---------------------------------------------------------------------------------------------
struct Color4B;
// Color3B has constructors that take both four-channel types by reference, so their names must be
// known before their definitions.
struct Color4F;

struct Color3B {
    uint8_t r = 0, g = 0, b = 0;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t rr, uint8_t gg, uint8_t bb) : r(rr), g(gg), b(bb) {}
    // Narrowing to three channels loses the alpha, so it has to be requested explicitly. The body
    // cannot be inline at this point because Color4B is still incomplete.
    explicit Color3B(const Color4B& c);
    explicit Color3B(const Color4F& c);
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }
    bool equals(const Color3B& o) const { return *this == o; }

    static const Color3B WHITE, YELLOW, BLUE, GREEN, RED, MAGENTA, BLACK, ORANGE, GRAY;
};

struct Color4B {
    // The default is transparent black, since alpha starts at 0 as well. Converting from a Color3B
    // instead defaults to an alpha of 255, fully opaque.
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t rr, uint8_t gg, uint8_t bb, uint8_t aa) : r(rr), g(gg), b(bb), a(aa) {}
    explicit Color4B(const Color3B& c, uint8_t aa = 255) : r(c.r), g(c.g), b(c.b), a(aa) {}
    explicit Color4B(const Color4F& c);
    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4B& o) const { return !(*this == o); }

    static const Color4B WHITE, YELLOW, BLUE, GREEN, RED, MAGENTA, BLACK, ORANGE, GRAY;
};

struct Color4F {
    float r = 0.f, g = 0.f, b = 0.f, a = 0.f;
    constexpr Color4F() = default;
    constexpr Color4F(float rr, float gg, float bb, float aa) : r(rr), g(gg), b(bb), a(aa) {}
    // Maps bytes 0 to 255 onto 0.0 to 1.0, so 255 becomes exactly 1 and 51 becomes 0.2. The
    // separate alpha is already a float and is not divided.
    explicit Color4F(const Color3B& c, float aa = 1.f)
        : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(aa) {}
    explicit Color4F(const Color4B& c) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
    bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4F& o) const { return !(*this == o); }

    static const Color4F WHITE, YELLOW, BLUE, GREEN, RED, MAGENTA, BLACK, ORANGE, GRAY;
};

// ---------------------------------------------------------------------------------------------
// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    // With these defaults the formula above reduces to x' = x and y' = y, so a default-constructed
    // transform changes nothing.
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f;
    float tx = 0.f, ty = 0.f;

    static const AffineTransform IDENTITY;
};

AffineTransform AffineTransformMake(float a, float b, float c, float d, float tx, float ty);
Vec2 PointApplyAffineTransform(const Vec2& point, const AffineTransform& t);
Size SizeApplyAffineTransform(const Size& size, const AffineTransform& t);
// Axis-aligned box enclosing the transformed rectangle.
Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t);
AffineTransform AffineTransformMakeIdentity();
AffineTransform AffineTransformTranslate(const AffineTransform& t, float tx, float ty);
AffineTransform AffineTransformRotate(const AffineTransform& t, float radians);
AffineTransform AffineTransformScale(const AffineTransform& t, float sx, float sy);
// t1 applied first, then t2.
AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);
bool AffineTransformEqualToTransform(const AffineTransform& t1, const AffineTransform& t2);
AffineTransform AffineTransformInvert(const AffineTransform& t);

// ---------------------------------------------------------------------------------------------
// 4x4 matrix, column-major (m[col * 4 + row]) as GL expects.
struct Mat4 {
    // Columns are contiguous: m[1] is row 1 of column 0, m[4] is row 0 of column 1, and the last
    // column starts at m[12]. Swapping the two indices transposes the matrix.
    float m[16];

    Mat4();  // identity
    explicit Mat4(const AffineTransform& t);
    void setIdentity();
    bool isIdentity() const;
    AffineTransform toAffine() const;
    Mat4 operator*(const Mat4& o) const;
    bool operator==(const Mat4& o) const;
    bool operator!=(const Mat4& o) const { return !(*this == o); }
    Vec2 transformPoint(const Vec2& p) const;
    Vec3 transformPoint(const Vec3& p) const;
    Vec4 transformVector(const Vec4& v) const;
    Mat4 getInversed() const;

    static Mat4 createTranslation(float x, float y, float z);
    static Mat4 createScale(float x, float y, float z);
    static Mat4 createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear,
                                            float zFar);
    static const Mat4 IDENTITY;
};

// ---------------------------------------------------------------------------------------------
struct BlendFunc {
    // The default pair computes source + destination * (1 - source alpha), which expects colour
    // already multiplied by alpha. A half-transparent white stored as 0.5 over a destination of
    // 0.2 gives 0.5 + 0.2 * 0.5 = 0.6.
    unsigned int src = GL_ONE;
    unsigned int dst = GL_ONE_MINUS_SRC_ALPHA;

    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }
    // Compares src first and dst on a tie, a total order that allows sorting or keying by blend
    // mode.
    bool operator<(const BlendFunc& o) const { return src < o.src || (src == o.src && dst < o.dst); }

    static const BlendFunc DISABLE;                  // ONE, ZERO
    static const BlendFunc ALPHA_PREMULTIPLIED;      // ONE, ONE_MINUS_SRC_ALPHA
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;  // SRC_ALPHA, ONE_MINUS_SRC_ALPHA
    static const BlendFunc ADDITIVE;                 // SRC_ALPHA, ONE
};

}  // namespace engine
