#pragma once

#include <functional>
#include <string>

#include "engine/ui/Control.h"

namespace engine {
class Ref;
namespace extension {
class ControlButton;
}
}  // namespace engine

class QCoreLayer;

namespace kolv {
namespace button {

using Callback = std::function<void()>;
using EventType = engine::extension::Control::EventType;

// One title (background frame) for the disabled, highlighted, normal and selected states.
void unifyTitle(engine::extension::ControlButton* button, const std::string& title);
void unifyBackground(engine::extension::ControlButton* button, const std::string& frameName);
// The mask of all nine control events (511).
int getAllControlEvent();
// A button titled `title` over "debug_button.png".
engine::extension::ControlButton* createDebugButton(const std::string& title, float fontSize);

// Press-and-hold: a tap calls `callback` on release; a hold longer than `holdThreshold` calls it
// every `repeatInterval` seconds until released inside.
void press(engine::Ref* sender, EventType event, const Callback& callback, float repeatInterval,
           float holdThreshold, const std::string& text);

// Press / release timelines and a click delivered after the release timeline (never sooner than
// 0.1 s), keyed by the current second, while the screen swallows touches.
void click(EventType event, const Callback& callback, QCoreLayer* screen, const std::string& pressTimeline,
           const std::string& releaseTimeline, const std::string& sound);
// The same delivered after the release timeline under `key`, with hooks for a release outside
// and a cancel.
void click(QCoreLayer* screen, EventType event, const Callback& callback, const std::string& key,
           engine::extension::ControlButton* button, const std::string& pressTimeline,
           const std::string& releaseTimeline, const Callback& onCancel, const Callback& onUpOutside,
           const std::string& sound);
void click(const Callback& callback, QCoreLayer* screen, EventType event, const std::string& key,
           const std::string& pressTimeline, const std::string& releaseTimeline, const std::string& sound);

}  // namespace button
}  // namespace kolv
