#pragma once

#include <functional>
#include <string>

#include "engine/2d/Node.h"

namespace engine {
class Event;
class Label;
class Sprite;
class Touch;
}  // namespace engine

// Turns a sprite that stands in a screen into a touch button: the button takes the sprite's
// place in its parent, the sprite moves inside it, and a one-by-one touch listener (not
// swallowing) gives press feedback and calls the configured callbacks.
class QuibButton : public engine::Node {
public:
    struct sQuibBtnCfg {
        // A press ended with the finger inside the sprite.
        std::function<void(QuibButton*)> onClick;
        // A finger moving farther than moveTolerance from where it went down ends the press.
        bool cancelOnMove = false;
        // The sprite scales to pressScale on press and back to normalScale on release.
        bool scaleOnPress = true;
        // Frame names set on release and on press; empty leaves the frame alone.
        std::string normalFrame;
        std::string pressedFrame;
        std::string extraFrame;
        float pressScale = 1.1f;
        float normalScale = 1.0f;
        float moveTolerance = 10.0f;
        // The press test uses the frame's picture rectangle instead of the whole content box.
        bool hitFrameRect = false;
        std::function<void(QuibButton*)> onPress;
        // Every end of a press: release, cancel or a move beyond the tolerance.
        std::function<void(QuibButton*)> onRelease;
    };

    // Wraps a sprite that has a parent; the button is added to that parent. Null without one.
    static QuibButton* create(engine::Sprite* sprite, const sQuibBtnCfg& cfg);

    virtual engine::Sprite* getSp();
    // The sprite's label child (tag labelTag) found at set-up, or null.
    virtual engine::Label* getLabel();

    int labelTag = 10;
    bool pressed = false;
    // Gates new presses only.
    bool enabled = true;
    engine::Vec2 touchStart;

    engine::Sprite* sprite = nullptr;
    engine::Label* label = nullptr;

    std::function<void(QuibButton*)> onClick;
    bool cancelOnMove = false;
    bool scaleOnPress = true;
    std::string normalFrame;
    std::string pressedFrame;
    std::string extraFrame;
    float pressScale = 1.1f;
    float normalScale = 1.0f;
    float moveTolerance = 10.0f;
    bool hitFrameRect = false;
    std::function<void(QuibButton*)> onPress;
    std::function<void(QuibButton*)> onRelease;

protected:
    QuibButton() = default;
    bool init(engine::Sprite* sprite, const sQuibBtnCfg& cfg);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);

private:
    bool hitTest(engine::Touch* touch);
    void releaseSteps();
    // Calls a copy, so that the callback may replace the member it came from.
    void call(const std::function<void(QuibButton*)>& callback);
};
