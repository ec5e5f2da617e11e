/*
 * Draws a chosen percentage of a sprite, either as a clockwise pie slice or as a bar. Setters that
 * change the shape rebuild the vertex list through updateProgress(), which works in unit
 * coordinates over the sprite and maps each point onto the sprite's quad with vertexAt(). Colour
 * and opacity are forwarded to the retained sprite first and then copied from its quad into the
 * existing vertices, so a colour change needs no new geometry. draw() only queues a command, and
 * an empty vertex list means there is nothing to show.
 */
#include "engine/2d/ProgressTimer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "engine/2d/Sprite.h"

namespace engine {

namespace {

Vec2 clamp01(const Vec2& v) {
    return Vec2(clampf(v.x, 0.f, 1.f), clampf(v.y, 0.f, 1.f));
}

// Angle from straight up to `p` seen from `center`, clockwise, in [0, 2 pi).
double clockwiseAngle(const Vec2& center, const Vec2& p) {
    // The arguments are swapped from the usual atan2(y, x), so zero points up and angles grow
    // clockwise. From (0.5, 0.5), corner (1, 1) gives pi/4, while (0, 0) gives -3pi/4, which wraps
    // to 5pi/4.
    double a = std::atan2(static_cast<double>(p.x - center.x), static_cast<double>(p.y - center.y));
    if (a < 0) a += 2.0 * M_PI;
    return a;
}

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new (std::nothrow) ProgressTimer();
    if (timer && timer->initWithSprite(sprite)) {
        timer->autorelease();
        return timer;
    }
    delete timer;
    return nullptr;
}

ProgressTimer::~ProgressTimer() {
    safeRelease(_sprite);
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!Node::init()) return false;
    // The fields are set directly, not through their setters, so the geometry is built just once,
    // by setSprite() at the end. A null sprite is accepted and leaves the timer with zero size and
    // no vertices.
    _percentage = 0.f;
    _midpoint = Vec2(0.5f, 0.5f);
    _barChangeRate = Vec2(1.f, 1.f);
    _type = Type::RADIAL;
    _reverseDirection = false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setSprite(sprite);
    return true;
}

void ProgressTimer::setType(Type type) {
    if (_type == type) return;
    _type = type;
    updateProgress();
}

void ProgressTimer::setPercentage(float percentage) {
    const float clamped = clampf(percentage, 0.f, 100.f);
    // An unchanged value skips the rebuild only when vertices exist; an empty list is always tried
    // again.
    if (_percentage == clamped && !_vertexData.empty()) return;
    _percentage = clamped;
    updateProgress();
}

void ProgressTimer::setReverseDirection(bool reverse) {
    if (_reverseDirection == reverse) return;
    _reverseDirection = reverse;
    updateProgress();
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    _midpoint = clamp01(midpoint);
    updateProgress();
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    _barChangeRate = clamp01(rate);
    updateProgress();
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (_sprite != sprite) {
        // Retain before release, so that dropping the old sprite cannot destroy the new one.
        safeRetain(sprite);
        safeRelease(_sprite);
        _sprite = sprite;
    }
    // Runs even when the same sprite is set again, which picks up changes to its size or quad.
    setContentSize(_sprite ? _sprite->getContentSize() : Size::ZERO);
    updateProgress();
}

void ProgressTimer::setSpriteFrame(SpriteFrame* frame) {
    if (!_sprite) return;
    _sprite->setSpriteFrame(frame);
    setContentSize(_sprite->getContentSize());
    updateProgress();
}

void ProgressTimer::setCascadeOpacityEnabled(bool enabled) {
    if (_sprite) _sprite->setCascadeOpacityEnabled(enabled);
    Node::setCascadeOpacityEnabled(enabled);
}

void ProgressTimer::updateDisplayedOpacity(uint8_t parentOpacity) {
    if (_sprite) _sprite->updateDisplayedOpacity(parentOpacity);
    Node::updateDisplayedOpacity(parentOpacity);
    // Must follow the sprite's own update, because the colour is read back from its quad.
    updateColor();
}

void ProgressTimer::setColor(const Color3B& color) {
    if (_sprite) _sprite->setColor(color);
    Node::setColor(color);
    updateColor();
}

const Color3B& ProgressTimer::getColor() const {
    return _sprite ? _sprite->getColor() : Node::getColor();
}

void ProgressTimer::setOpacity(uint8_t opacity) {
    if (_sprite) _sprite->setOpacity(opacity);
    // Hands the parent's displayed opacity to the sprite again, through updateDisplayedOpacity.
    Node::setOpacity(opacity);
    updateColor();
}

uint8_t ProgressTimer::getOpacity() const {
    return _sprite ? _sprite->getOpacity() : Node::getOpacity();
}

void ProgressTimer::updateColor() {
    if (!_sprite) return;
    // One corner's colour is used for the whole shape, matching what vertexAt() gives new
    // vertices.
    const Color4B color = _sprite->getQuad().tl.colors;
    for (auto& v : _vertexData) v.colors = color;
}

// Maps a unit-square point, (0, 0) being bottom left and (1, 1) top right, to a position and
// texture coordinate on the sprite's quad. The four weights add up to 1. Callers must make sure
// _sprite is set.
V2F_C4B_T2F ProgressTimer::vertexAt(const Vec2& alpha) const {
    // The quad is a parallelogram, so bilinear weights interpolate it exactly (rotation and
    // flipping included).
    const auto& q = _sprite->getQuad();
    const float wbl = (1.f - alpha.x) * (1.f - alpha.y);
    const float wbr = alpha.x * (1.f - alpha.y);
    const float wtl = (1.f - alpha.x) * alpha.y;
    const float wtr = alpha.x * alpha.y;
    V2F_C4B_T2F v;
    v.vertices =
        Vec2(q.bl.vertices.x * wbl + q.br.vertices.x * wbr + q.tl.vertices.x * wtl + q.tr.vertices.x * wtr,
             q.bl.vertices.y * wbl + q.br.vertices.y * wbr + q.tl.vertices.y * wtl + q.tr.vertices.y * wtr);
    v.texCoords = Tex2F(
        q.bl.texCoords.u * wbl + q.br.texCoords.u * wbr + q.tl.texCoords.u * wtl + q.tr.texCoords.u * wtr,
        q.bl.texCoords.v * wbl + q.br.texCoords.v * wbr + q.tl.texCoords.v * wtl + q.tr.texCoords.v * wtr);
    v.colors = q.tl.colors;
    return v;
}

void ProgressTimer::updateProgress() {
    // The shape builders only append and may return early, so the old vertices have to go first.
    _vertexData.clear();
    if (!_sprite) return;
    if (_type == Type::RADIAL)
        updateRadial();
    else
        updateBar();
}

void ProgressTimer::updateRadial() {
    const double fraction = _percentage / 100.0;
    if (fraction <= 0.0) return;
    const double sweep = 2.0 * M_PI * fraction;
    // A reversed timer is the mirror image through the vertical line x = mid.x.
    const Vec2 mid = _midpoint;
    // The sweep starts straight above the midpoint, on the top edge; at 100% it also ends there,
    // which closes the outline.
    const Vec2 top(mid.x, 1.f);

    Vec2 end = top;
    if (fraction < 1.0) {
        const double dx = std::sin(sweep) * (_reverseDirection ? -1.0 : 1.0);
        const double dy = std::cos(sweep);
        // Finds the smallest step t along the sweep direction that reaches an edge of the unit
        // square. Near-zero components are skipped to avoid dividing by them. At 25% from the
        // centre, dx is 1 and dy is practically 0, so t = 0.5 and the end point is (1, 0.5).
        double t = DBL_MAX;
        if (dx > 1e-12) t = std::min(t, (1.0 - mid.x) / dx);
        if (dx < -1e-12) t = std::min(t, (0.0 - mid.x) / dx);
        if (dy > 1e-12) t = std::min(t, (1.0 - mid.y) / dy);
        if (dy < -1e-12) t = std::min(t, (0.0 - mid.y) / dy);
        if (t == DBL_MAX) t = 0.0;
        end = Vec2(static_cast<float>(mid.x + dx * t), static_cast<float>(mid.y + dy * t));
    }

    // Corners reached before the end of the sweep, in sweep order.
    struct Corner {
        double angle;
        Vec2 point;
    };
    std::vector<Corner> corners;
    for (const Vec2& c : {Vec2(1.f, 1.f), Vec2(1.f, 0.f), Vec2(0.f, 0.f), Vec2(0.f, 1.f)}) {
        // When reversed, the angle is measured on the mirrored corner but the real corner is
        // stored. With a centred midpoint, (0, 1) is seen as (1, 1), so it gets pi/4 and comes
        // first.
        const Vec2 seen = _reverseDirection ? Vec2(2.f * mid.x - c.x, c.y) : c;
        const double a = clockwiseAngle(mid, seen);
        if (a < sweep) corners.push_back({a, c});
    }
    // The corners are listed clockwise, which is the wrong order for a reversed sweep.
    std::sort(corners.begin(), corners.end(),
              [](const Corner& a, const Corner& b) { return a.angle < b.angle; });

    // Fan order: the midpoint as hub, then the outline from top to end. At 25% from the centre
    // this gives (0.5, 0.5), (0.5, 1), (1, 1), (1, 0.5).
    _vertexData.push_back(vertexAt(mid));
    _vertexData.push_back(vertexAt(top));
    for (const auto& c : corners) _vertexData.push_back(vertexAt(c.point));
    _vertexData.push_back(vertexAt(end));
}

void ProgressTimer::updateBar() {
    const float fraction = _percentage / 100.f;
    // An axis with change rate 0 keeps its full extent, and one with rate 1 grows from 0 to 1 with
    // the percentage. Both extents stay within 0 to 1.
    const Vec2 extent((1.f - _barChangeRate.x) + _barChangeRate.x * fraction,
                      (1.f - _barChangeRate.y) + _barChangeRate.y * fraction);
    if (extent.x <= 0.f || extent.y <= 0.f) return;
    Vec2 min = _midpoint - extent * 0.5f;
    Vec2 max = _midpoint + extent * 0.5f;
    // A bar that sticks out past an edge is shifted back inside with its size kept. With midpoint
    // (0, 0.5), rate (1, 0) and 25%, x runs from -0.125 to 0.125 and becomes 0 to 0.25; reversing
    // then turns it into 0.75 to 1.
    if (min.x < 0.f) max.x -= min.x, min.x = 0.f;
    if (max.x > 1.f) min.x -= max.x - 1.f, max.x = 1.f;
    if (min.y < 0.f) max.y -= min.y, min.y = 0.f;
    if (max.y > 1.f) min.y -= max.y - 1.f, max.y = 1.f;
    if (_reverseDirection) {
        const Vec2 oldMin = min;
        min = Vec2(1.f - max.x, 1.f - max.y);
        max = Vec2(1.f - oldMin.x, 1.f - oldMin.y);
    }
    // Strip order: top left, bottom left, top right, bottom right, so each three consecutive
    // vertices form a triangle.
    _vertexData.push_back(vertexAt(Vec2(min.x, max.y)));
    _vertexData.push_back(vertexAt(Vec2(min.x, min.y)));
    _vertexData.push_back(vertexAt(Vec2(max.x, max.y)));
    _vertexData.push_back(vertexAt(Vec2(max.x, min.y)));
}

void ProgressTimer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    (void)flags;
    if (!renderer || _vertexData.empty() || !_sprite) return;
    // The command is a member passed by address, so a further draw() overwrites the one queued
    // before.
    _command.init(this, _globalZOrder, transform);
    renderer->addCommand(&_command);
}

}  // namespace engine
