/*
 * Supplies the arithmetic and constants for 2D points, rectangles, colours, affine transforms, 4x4
 * matrices and blend factors. An affine transform holds the 2D part of a Mat4, and the Mat4
 * constructor and toAffine() convert between them. Points are column vectors and Mat4 stores its
 * elements column by column, with the translation in m[12] to m[14]. The order of composition
 * differs: AffineTransformConcat(t1, t2) applies t1 first, while the Mat4 product a * b applies b
 * first.
 */
#include "engine/base/Types.h"

#include <algorithm>
#include <cstring>

namespace engine {

const Vec2 Vec2::ZERO(0.f, 0.f);
const Vec2 Vec2::ONE(1.f, 1.f);
const Vec2 Vec2::UNIT_X(1.f, 0.f);
const Vec2 Vec2::UNIT_Y(0.f, 1.f);
const Vec2 Vec2::ANCHOR_MIDDLE(0.5f, 0.5f);
const Vec2 Vec2::ANCHOR_BOTTOM_LEFT(0.f, 0.f);
const Vec2 Vec2::ANCHOR_TOP_LEFT(0.f, 1.f);
const Vec2 Vec2::ANCHOR_BOTTOM_RIGHT(1.f, 0.f);
const Vec2 Vec2::ANCHOR_TOP_RIGHT(1.f, 1.f);
const Vec2 Vec2::ANCHOR_MIDDLE_RIGHT(1.f, 0.5f);
const Vec2 Vec2::ANCHOR_MIDDLE_LEFT(0.f, 0.5f);
const Vec2 Vec2::ANCHOR_MIDDLE_TOP(0.5f, 1.f);
const Vec2 Vec2::ANCHOR_MIDDLE_BOTTOM(0.5f, 0.f);

const Size Size::ZERO(0.f, 0.f);
const Rect Rect::ZERO(0.f, 0.f, 0.f, 0.f);

void Vec2::normalize() {
    float n = x * x + y * y;
    // A zero vector stays zero instead of being divided by zero, and a unit vector skips the
    // square root. (3, 4) has n = 25 and becomes (0.6, 0.8).
    if (n == 1.f || n == 0.f) return;
    n = std::sqrt(n);
    x /= n;
    y /= n;
}

Vec2 Vec2::getNormalized() const {
    Vec2 v(*this);
    v.normalize();
    return v;
}

// Turns the offset from the pivot and adds the pivot back. With y up, a positive angle is
// counterclockwise: (2, 1) about (1, 1) by a quarter turn gives (1, 2).
Vec2 Vec2::rotateByAngle(const Vec2& pivot, float radians) const {
    const float c = std::cos(radians), s = std::sin(radians);
    const Vec2 d = *this - pivot;
    return Vec2(pivot.x + d.x * c - d.y * s, pivot.y + d.x * s + d.y * c);
}

// The edges count as inside, so a point on a border shared by two rectangles is in both.
bool Rect::containsPoint(const Vec2& p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
}

// Looks for a gap along either axis and negates the result; rectangles that merely touch do
// intersect.
bool Rect::intersectsRect(const Rect& o) const {
    return !(getMaxX() < o.getMinX() || o.getMaxX() < getMinX() || getMaxY() < o.getMinY() ||
             o.getMaxY() < getMinY());
}

// Clamping the centre gives the nearest point of the rectangle, or the centre itself when it lies
// inside. For a rectangle from (0, 0) to (10, 10), centre (13, 14) and radius 5, that point is
// (10, 10) and 9 + 16 <= 25 holds.
bool Rect::intersectsCircle(const Vec2& center, float radius) const {
    const float cx = clampf(center.x, getMinX(), getMaxX());
    const float cy = clampf(center.y, getMinY(), getMaxY());
    const float dx = center.x - cx, dy = center.y - cy;
    return dx * dx + dy * dy <= radius * radius;
}

// The smallest rectangle around both, including any gap between them. An empty rectangle still
// counts by its position, so a union with Rect::ZERO reaches to the origin.
Rect Rect::unionWithRect(const Rect& o) const {
    const float minX = std::min(getMinX(), o.getMinX());
    const float minY = std::min(getMinY(), o.getMinY());
    const float maxX = std::max(getMaxX(), o.getMaxX());
    const float maxY = std::max(getMaxY(), o.getMaxY());
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// --- colours -----------------------------------------------------------------------------------
const Color3B Color3B::WHITE(255, 255, 255);
const Color3B Color3B::YELLOW(255, 255, 0);
const Color3B Color3B::BLUE(0, 0, 255);
const Color3B Color3B::GREEN(0, 255, 0);
const Color3B Color3B::RED(255, 0, 0);
const Color3B Color3B::MAGENTA(255, 0, 255);
const Color3B Color3B::BLACK(0, 0, 0);
const Color3B Color3B::ORANGE(255, 127, 0);
const Color3B Color3B::GRAY(166, 166, 166);

const Color4B Color4B::WHITE(255, 255, 255, 255);
const Color4B Color4B::YELLOW(255, 255, 0, 255);
const Color4B Color4B::BLUE(0, 0, 255, 255);
const Color4B Color4B::GREEN(0, 255, 0, 255);
const Color4B Color4B::RED(255, 0, 0, 255);
const Color4B Color4B::MAGENTA(255, 0, 255, 255);
const Color4B Color4B::BLACK(0, 0, 0, 255);
const Color4B Color4B::ORANGE(255, 127, 0, 255);
const Color4B Color4B::GRAY(166, 166, 166, 255);

const Color4F Color4F::WHITE(1, 1, 1, 1);
const Color4F Color4F::YELLOW(1, 1, 0, 1);
const Color4F Color4F::BLUE(0, 0, 1, 1);
const Color4F Color4F::GREEN(0, 1, 0, 1);
const Color4F Color4F::RED(1, 0, 0, 1);
const Color4F Color4F::MAGENTA(1, 0, 1, 1);
const Color4F Color4F::BLACK(0, 0, 0, 1);
const Color4F Color4F::ORANGE(1, 0.5f, 0, 1);
// toByte() gives 0.65 * 255 + 0.5 = 166.25, hence 166, the same grey as the byte versions.
const Color4F Color4F::GRAY(0.65f, 0.65f, 0.65f, 1);

// Clamps first, since converting an out-of-range float to uint8_t is undefined, then adds 0.5 to
// round to nearest: 0.5 becomes 128.
static uint8_t toByte(float f) {
    return static_cast<uint8_t>(clampf(f, 0.f, 1.f) * 255.f + 0.5f);
}

// The conversions to Color3B drop alpha without multiplying it into the colour.
Color3B::Color3B(const Color4B& c) : r(c.r), g(c.g), b(c.b) {}
Color3B::Color3B(const Color4F& c) : r(toByte(c.r)), g(toByte(c.g)), b(toByte(c.b)) {}
Color4B::Color4B(const Color4F& c) : r(toByte(c.r)), g(toByte(c.g)), b(toByte(c.b)), a(toByte(c.a)) {}

// --- affine transforms -------------------------------------------------------------------------
const AffineTransform AffineTransform::IDENTITY = {1.f, 0.f, 0.f, 1.f, 0.f, 0.f};

AffineTransform AffineTransformMake(float a, float b, float c, float d, float tx, float ty) {
    return AffineTransform{a, b, c, d, tx, ty};
}

AffineTransform AffineTransformMakeIdentity() {
    return AffineTransformMake(1, 0, 0, 1, 0, 0);
}

Vec2 PointApplyAffineTransform(const Vec2& p, const AffineTransform& t) {
    return Vec2(t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty);
}

// Leaves out tx and ty, as a size has no position. The result can be negative: a quarter turn
// makes (10, 20) into (-20, 10).
Size SizeApplyAffineTransform(const Size& s, const AffineTransform& t) {
    return Size(t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height);
}

// Returns the upright box around the four transformed corners, so a rotation enlarges it: a unit
// square turned by 45 degrees gives sides of about 1.414. Taking the minimum and maximum also
// keeps the sizes from going negative when the transform mirrors.
Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t) {
    const float top = rect.getMinY(), left = rect.getMinX();
    const float right = rect.getMaxX(), bottom = rect.getMaxY();
    const Vec2 p1 = PointApplyAffineTransform(Vec2(left, top), t);
    const Vec2 p2 = PointApplyAffineTransform(Vec2(right, top), t);
    const Vec2 p3 = PointApplyAffineTransform(Vec2(left, bottom), t);
    const Vec2 p4 = PointApplyAffineTransform(Vec2(right, bottom), t);
    const float minX = std::min({p1.x, p2.x, p3.x, p4.x});
    const float maxX = std::max({p1.x, p2.x, p3.x, p4.x});
    const float minY = std::min({p1.y, p2.y, p3.y, p4.y});
    const float maxY = std::max({p1.y, p2.y, p3.y, p4.y});
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// The move happens before t, in its own coordinates: with a scale of 2, moving by 5 changes tx by
// 10.
AffineTransform AffineTransformTranslate(const AffineTransform& t, float tx, float ty) {
    return AffineTransformMake(t.a, t.b, t.c, t.d, t.tx + t.a * tx + t.c * ty, t.ty + t.b * tx + t.d * ty);
}

// Scales points before t applies, which is why the translation stays as it is.
AffineTransform AffineTransformScale(const AffineTransform& t, float sx, float sy) {
    return AffineTransformMake(t.a * sx, t.b * sx, t.c * sy, t.d * sy, t.tx, t.ty);
}

// Rotates points about the origin before t applies, so here too the translation is unchanged.
AffineTransform AffineTransformRotate(const AffineTransform& t, float radians) {
    const float s = std::sin(radians), c = std::cos(radians);
    return AffineTransformMake(t.a * c + t.c * s, t.b * c + t.d * s, t.c * c - t.a * s, t.d * c - t.b * s,
                               t.tx, t.ty);
}

// Order matters: moving by 5 and then scaling by 2 gives tx = 10, while scaling first gives tx =
// 5.
AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2) {
    return AffineTransformMake(t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d,
                               t1.c * t2.a + t1.d * t2.c, t1.c * t2.b + t1.d * t2.d,
                               t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty);
}

// Compares exactly, without a tolerance, so transforms that differ by rounding are unequal.
bool AffineTransformEqualToTransform(const AffineTransform& t1, const AffineTransform& t2) {
    return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx && t1.ty == t2.ty;
}

// With a determinant of 0 there is no inverse and t comes back unchanged. For scale 2 and tx 10
// the determinant is 4, giving scale 0.5 and tx = 0.25 * (-2 * 10) = -5.
AffineTransform AffineTransformInvert(const AffineTransform& t) {
    const float det = t.a * t.d - t.b * t.c;
    if (det == 0.f) return t;
    const float inv = 1.f / det;
    return AffineTransformMake(inv * t.d, -inv * t.b, -inv * t.c, inv * t.a, inv * (t.c * t.ty - t.d * t.tx),
                               inv * (t.b * t.tx - t.a * t.ty));
}

// --- Mat4 --------------------------------------------------------------------------------------
const Mat4 Mat4::IDENTITY;

Mat4::Mat4() {
    setIdentity();
}

// The first column takes a and b, the second c and d; z passes through unchanged.
Mat4::Mat4(const AffineTransform& t) {
    setIdentity();
    m[0] = t.a;
    m[1] = t.b;
    m[4] = t.c;
    m[5] = t.d;
    m[12] = t.tx;
    m[13] = t.ty;
}

void Mat4::setIdentity() {
    std::memset(m, 0, sizeof(m));
    m[0] = m[5] = m[10] = m[15] = 1.f;
}

bool Mat4::isIdentity() const {
    return *this == IDENTITY;
}

// Drops the z and w parts, so the round trip is exact just for matrices that hold nothing beyond a
// 2D transform.
AffineTransform Mat4::toAffine() const {
    return AffineTransformMake(m[0], m[1], m[4], m[5], m[12], m[13]);
}

// Element (row, col) is at col * 4 + row. The sum goes into a separate matrix, so a matrix can be
// multiplied by itself.
Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.f;
            for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * o.m[col * 4 + k];
            r.m[col * 4 + row] = sum;
        }
    }
    return r;
}

bool Mat4::operator==(const Mat4& o) const {
    // Compares bytes, not numbers: 0 and -0 differ here, and isIdentity() inherits this.
    return std::memcmp(m, o.m, sizeof(m)) == 0;
}

// Takes z as 0 and w as 1, and ignores the resulting z and w; no perspective divide is made.
Vec2 Mat4::transformPoint(const Vec2& p) const {
    return Vec2(m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13]);
}

Vec3 Mat4::transformPoint(const Vec3& p) const {
    return Vec3(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
}

// Returns w undivided. An input w of 0 cancels the translation, which suits directions; 1 applies
// it.
Vec4 Mat4::transformVector(const Vec4& v) const {
    return Vec4(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
                m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w);
}

Mat4 Mat4::getInversed() const {
    // General 4x4 inverse by cofactors.
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along a[0] to a[3], reusing four cofactors computed above. The formulas work for row
    // or column storage alike, because the inverse of a transpose is the transpose of the inverse.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 r;
    if (det == 0.f) return r;  // singular: identity
    const float invDet = 1.f / det;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * invDet;
    return r;
}

Mat4 Mat4::createTranslation(float x, float y, float z) {
    Mat4 r;
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

Mat4 Mat4::createScale(float x, float y, float z) {
    Mat4 r;
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}

// Maps the box to -1..1 on each axis. With left 0 and right 800, m[0] is 0.0025 and m[12] is -1,
// so x = 800 gives 1. The view looks down negative z: z = -zNear maps to -1 and z = -zFar to 1.
// The two bounds of an axis must differ, or the divisions fail.
Mat4 Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear,
                                       float zFar) {
    Mat4 r;
    std::memset(r.m, 0, sizeof(r.m));
    r.m[0] = 2.f / (right - left);
    r.m[5] = 2.f / (top - bottom);
    r.m[10] = 2.f / (zNear - zFar);
    r.m[12] = (left + right) / (left - right);
    r.m[13] = (top + bottom) / (bottom - top);
    r.m[14] = (zNear + zFar) / (zNear - zFar);
    r.m[15] = 1.f;
    return r;
}

// --- blend functions ---------------------------------------------------------------------------
const BlendFunc BlendFunc::DISABLE = {GL_ONE, GL_ZERO};
// The source factor of 1 expects colours already multiplied by alpha, such as (0.5, 0.5, 0.5, 0.5)
// for half-transparent white. The next one does that multiplication while blending.
const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
// Keeps the destination whole and adds the source weighted by its alpha, so drawing can brighten
// but not darken.
const BlendFunc BlendFunc::ADDITIVE = {GL_SRC_ALPHA, GL_ONE};

}  // namespace engine
