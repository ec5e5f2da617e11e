#pragma once

#include <vector>

#include "engine/2d/Node.h"
#include "engine/2d/NodeDrawCommand.h"

namespace engine {

// A node that draws dots, lines, rectangles, polygons and circles in its own space. Nothing is
// rasterised: every call appends one primitive that stays readable until clear().
class DrawNode : public Node {
public:
    static constexpr float DEFAULT_LINE_WIDTH = 2.f;

    struct Primitive {
        enum class Kind { DOT, SEGMENT, LINE, POLYGON, RECT, SOLID_RECT, CIRCLE };
        Kind kind = Kind::DOT;
        // DOT: the centre. SEGMENT, LINE: from, to. POLYGON: its vertices in order. RECT and
        // SOLID_RECT: the four corners (origin, (dest.x, origin.y), dest, (origin.x, dest.y)).
        // CIRCLE: the outline points (segments + 1 of them, the last repeating the first) and,
        // with a line to the centre, the centre after them.
        std::vector<Vec2> points;
        // DOT: its radius; SEGMENT: half its thickness; CIRCLE: the radius.
        float radius = 0.f;
        // The node's line width when the primitive was added (outlines).
        float lineWidth = 0.f;
        // POLYGON: the border width.
        float borderWidth = 0.f;
        Color4F fillColor;    // dots, segments, polygons and solid rectangles
        Color4F borderColor;  // lines, rectangles, circles and polygon borders
    };

    static DrawNode* create(float defaultLineWidth = DEFAULT_LINE_WIDTH);
    bool init() override;

    void drawDot(const Vec2& pos, float radius, const Color4F& color);
    // A thick line with round caps; `radius` is half its thickness.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    // A line of the node's line width.
    void drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // A filled polygon with a border of `borderWidth` (no border when it is 0). Fewer than three
    // vertices draw nothing.
    void drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawPolygon(const std::vector<Vec2>& verts, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    // The outline of the axis-aligned rectangle with opposite corners `origin` and `destination`.
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // The outline of a circle (an ellipse with scaleX/scaleY), starting at `angle` radians;
    // segments below 1 count as 1.
    void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                    bool drawLineToCenter, float scaleX, float scaleY, const Color4F& color);
    void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                    bool drawLineToCenter, const Color4F& color);

    // Removes every primitive.
    void clear();

    void setLineWidth(float lineWidth) { _lineWidth = lineWidth; }
    float getLineWidth() const { return _lineWidth; }

    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }

    const std::vector<Primitive>& getPrimitives() const { return _primitives; }
    bool isEmpty() const { return _primitives.empty(); }
    // The smallest rectangle holding every point of every primitive (dots and segments widened
    // by their radius); Rect::ZERO when empty.
    Rect getPrimitivesBounds() const;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    DrawNode() = default;
    ~DrawNode() override = default;

    std::vector<Primitive> _primitives;
    float _lineWidth = DEFAULT_LINE_WIDTH;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    NodeDrawCommand _command{RenderCommand::Type::TRIANGLES};
};

}  // namespace engine
