/*
 * Records shapes as primitives and submits them to the renderer as one command. Each draw method
 * appends a Primitive with its points and colours, and the list stays until clear, so a shape
 * drawn once is there again in every frame. Filled shapes carry their colour in fillColor, lines
 * and outlines in borderColor, and polygons use both. getPrimitivesBounds reads the same list,
 * while draw passes on a command that refers back to this node.
 */
#include "engine/2d/DrawNode.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

namespace engine {

DrawNode* DrawNode::create(float defaultLineWidth) {
    auto* node = new (std::nothrow) DrawNode();
    if (node && node->init()) {
        node->_lineWidth = defaultLineWidth;
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool DrawNode::init() {
    if (!Node::init()) return false;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    return true;
}

void DrawNode::drawDot(const Vec2& pos, float radius, const Color4F& color) {
    Primitive p;
    p.kind = Primitive::Kind::DOT;
    p.points = {pos};
    p.radius = radius;
    // The width is copied into the primitive, so a later change of _lineWidth affects only shapes
    // added after it.
    p.lineWidth = _lineWidth;
    p.fillColor = color;
    _primitives.push_back(std::move(p));
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    Primitive p;
    p.kind = Primitive::Kind::SEGMENT;
    p.points = {from, to};
    p.radius = radius;
    p.lineWidth = _lineWidth;
    p.fillColor = color;
    _primitives.push_back(std::move(p));
}

void DrawNode::drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    Primitive p;
    p.kind = Primitive::Kind::LINE;
    p.points = {origin, destination};
    p.lineWidth = _lineWidth;
    p.borderColor = color;
    _primitives.push_back(std::move(p));
}

void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    // Fewer than three points enclose no area. The vector overload relies on this check too, as an
    // empty vector may give a null pointer.
    if (!verts || count < 3) return;
    Primitive p;
    p.kind = Primitive::Kind::POLYGON;
    p.points.assign(verts, verts + count);
    p.lineWidth = _lineWidth;
    p.borderWidth = borderWidth;
    p.fillColor = fillColor;
    p.borderColor = borderColor;
    _primitives.push_back(std::move(p));
}

void DrawNode::drawPolygon(const std::vector<Vec2>& verts, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    drawPolygon(verts.data(), static_cast<int>(verts.size()), fillColor, borderWidth, borderColor);
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    Primitive p;
    p.kind = Primitive::Kind::RECT;
    // The two arguments are opposite corners, and the points go round the outline: (0, 0) and (4,
    // 2) give (0, 0), (4, 0), (4, 2), (0, 2).
    p.points = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    p.lineWidth = _lineWidth;
    p.borderColor = color;
    _primitives.push_back(std::move(p));
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    Primitive p;
    p.kind = Primitive::Kind::SOLID_RECT;
    p.points = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    p.lineWidth = _lineWidth;
    p.fillColor = color;
    _primitives.push_back(std::move(p));
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                          bool drawLineToCenter, float scaleX, float scaleY, const Color4F& color) {
    // Zero segments would break both the division for the step and the modulo in the loop.
    if (segments < 1) segments = 1;
    Primitive p;
    p.kind = Primitive::Kind::CIRCLE;
    p.radius = radius;
    p.lineWidth = _lineWidth;
    p.borderColor = color;
    const double step = 2.0 * M_PI / segments;
    // Room for segments + 1 outline points and the optional centre.
    p.points.reserve(segments + 2);
    for (unsigned int i = 0; i <= segments; ++i) {
        // The modulo sends the last point back to index 0, so the outline closes on exactly the
        // first point and not on one that differs by rounding. Four segments with a start angle of
        // 0 give five points, at 0, 90, 180, 270 and again 0 degrees; the angle itself is in
        // radians.
        const double a = angle + step * (i % segments);
        // Scaling comes after the start angle is applied, so an ellipse keeps its axes along x and
        // y whatever the angle.
        p.points.emplace_back(static_cast<float>(radius * std::cos(a) * scaleX + center.x),
                              static_cast<float>(radius * std::sin(a) * scaleY + center.y));
    }
    if (drawLineToCenter) p.points.push_back(center);
    _primitives.push_back(std::move(p));
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                          bool drawLineToCenter, const Color4F& color) {
    drawCircle(center, radius, angle, segments, drawLineToCenter, 1.f, 1.f, color);
}

void DrawNode::clear() {
    _primitives.clear();
}

Rect DrawNode::getPrimitivesBounds() const {
    // Without points the limits below would keep their extreme starting values and give a
    // meaningless rectangle.
    if (_primitives.empty()) return Rect::ZERO;
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (const auto& p : _primitives) {
        // Dots and segments store only their centre points, so their radius is added on each side:
        // a dot at (10, 10) with radius 3 covers (7, 7) with size 6 x 6. A circle has a radius as
        // well, but its points already lie on the outline. Line and border widths are not counted.
        const bool widened = p.kind == Primitive::Kind::DOT || p.kind == Primitive::Kind::SEGMENT;
        const float r = widened ? p.radius : 0.f;
        for (const auto& v : p.points) {
            minX = std::min(minX, v.x - r);
            minY = std::min(minY, v.y - r);
            maxX = std::max(maxX, v.x + r);
            maxY = std::max(maxY, v.y + r);
        }
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    (void)flags;
    if (!renderer || _primitives.empty()) return;
    // The command is a member refilled on every draw, and the renderer is handed its address, so z
    // order and transform are those of the latest call.
    _command.init(this, _globalZOrder, transform);
    renderer->addCommand(&_command);
}

}  // namespace engine
