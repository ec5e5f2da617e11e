#pragma once

#include <vector>

#include "engine/2d/Node.h"
#include "engine/2d/NodeDrawCommand.h"
#include "engine/2d/QuadTypes.h"

namespace engine {

class Sprite;
class SpriteFrame;

// Shows a part of a sprite according to a percentage (0 to 100).
//
// Radial: a sector around the midpoint, starting at the top (12 o'clock) and sweeping clockwise
// (counter-clockwise when reversed) through 3.6 degrees per percent; drawn as a triangle fan of
// the midpoint, the top, the corners passed and the end point.
// Bar: a rectangle that grows from the midpoint along the axes whose bar change rate is 1 (an
// axis of rate 0 is always shown whole), pushed back inside the sprite at its edges; midpoint
// (0, 0) with rate (1, 0) fills from the left. Reversed, the rectangle is mirrored through the
// sprite's centre. Drawn as a strip of four vertices.
//
// Points are taken in the sprite's untrimmed box, (0, 0) bottom-left to (1, 1) top-right, and
// mapped onto the sprite's quad for positions and texture coordinates. The inner sprite is not a
// child; it takes the timer's colour and opacity and its quad colour colours the vertices.
class ProgressTimer : public Node {
public:
    enum class Type { RADIAL, BAR };

    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);

    Type getType() const { return _type; }
    void setType(Type type);
    float getPercentage() const { return _percentage; }
    // Clamped to 0..100.
    void setPercentage(float percentage);
    bool isReverseDirection() const { return _reverseDirection; }
    void setReverseDirection(bool reverse);
    void setReverseProgress(bool reverse) { setReverseDirection(reverse); }
    // Clamped to 0..1 per component; (0.5, 0.5) by default.
    const Vec2& getMidpoint() const { return _midpoint; }
    void setMidpoint(const Vec2& midpoint);
    // Clamped to 0..1 per component; (1, 1) by default.
    const Vec2& getBarChangeRate() const { return _barChangeRate; }
    void setBarChangeRate(const Vec2& rate);

    // Retained; the timer takes its content size.
    Sprite* getSprite() const { return _sprite; }
    void setSprite(Sprite* sprite);
    // Shows the frame in the inner sprite (nothing without one).
    virtual void setSpriteFrame(SpriteFrame* frame);

    // Applied to the inner sprite first, then to the timer.
    void setCascadeOpacityEnabled(bool enabled) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    // Colour and opacity are the inner sprite's.
    void setColor(const Color3B& color) override;
    const Color3B& getColor() const override;
    void setOpacity(uint8_t opacity) override;
    uint8_t getOpacity() const override;

    // The vertices as drawn (a fan for RADIAL, a strip for BAR); empty when nothing shows.
    const std::vector<V2F_C4B_T2F>& getVertexData() const { return _vertexData; }
    int getVertexCount() const { return static_cast<int>(_vertexData.size()); }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    ProgressTimer() = default;
    ~ProgressTimer() override;

    void updateProgress();
    void updateRadial();
    void updateBar();
    void updateColor();
    V2F_C4B_T2F vertexAt(const Vec2& alpha) const;

    Type _type = Type::RADIAL;
    float _percentage = 0.f;
    Vec2 _midpoint{0.5f, 0.5f};
    Vec2 _barChangeRate{1.f, 1.f};
    bool _reverseDirection = false;
    Sprite* _sprite = nullptr;
    std::vector<V2F_C4B_T2F> _vertexData;
    NodeDrawCommand _command{RenderCommand::Type::TRIANGLES};
};

}  // namespace engine
