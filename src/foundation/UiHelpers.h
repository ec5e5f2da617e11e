#pragma once

#include <functional>
#include <string>

#include "engine/base/Types.h"

namespace engine {
class Action;
class Label;
class Node;
class ProgressTimer;
class Sprite;
class SpriteFrame;
namespace extension {
class ControlButton;
}
namespace ui {
class EditBox;
class EditBoxDelegate;
}  // namespace ui
}  // namespace engine

// Counts the number shown in the label to `target` over `duration` (58 steps a second) after
// `delay`, under the label's timer "labelPulse"; `sound` (when set) and `onTick` run every step.
void labelNumPulseAction(engine::Label* label, int target, float duration, const std::string& prefix,
                         const std::string& suffix, const std::string& sound, bool dotted, float delay,
                         const std::function<void()>& onTick);
// Sets the text and shrinks the label to fit `box` (its current displayed size for width -1).
void setLabelAutoLayout(engine::Label* label, const std::string& text, const engine::Size& box);
// Replaces the placeholder sprite in its parent by a progress timer showing it.
engine::ProgressTimer* createProgressBar(engine::Sprite* sprite, bool vertical);
engine::ProgressTimer* createProgressRad(engine::Sprite* sprite);
// Replaces the placeholder node by an edit box of its size.
engine::ui::EditBox* createEditBox(engine::Node* node, const std::string& background,
                                   engine::ui::EditBoxDelegate* delegate, const std::string& text);
// Background frames of the normal, highlighted and disabled states.
void setControlButtonImg(engine::extension::ControlButton* button, engine::SpriteFrame* normal,
                         engine::SpriteFrame* highlighted, engine::SpriteFrame* disabled);
void setControlButtonImgName(engine::extension::ControlButton* button, const std::string& name);
// Stops every action of the node, then runs `action`.
engine::Action* runActionNew(engine::Node* node, engine::Action* action);
// A one-shot timer of the scheduler itself (it survives scene changes). A pending key is
// restarted with the new delay and keeps its first callback.
void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
