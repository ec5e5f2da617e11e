#pragma once

#include <functional>
#include <string>

#include "engine/base/Types.h"

namespace engine {
class Node;
}

class QCoreLayer;

namespace kolv {
namespace layer {

enum class ShieldPos : int { TOP = 1, BOTTOM = 2 };

extern const char* const kTopShieldName;     // "ControlButton_TopShield_By_Kolv_2021_06_04"
extern const char* const kBottomShieldName;  // "ControlButton_BottomShield_By_Kolv_2021_06_04"

// A blank control button over (TOP) or under (BOTTOM) all children of the node that stops the
// touches there; three times the node's size for a layer. One per position.
void addShield(engine::Node* node, ShieldPos pos);
void removeShield(engine::Node* node, ShieldPos pos);
// Plays the closing timeline, then removes the screen and calls `callback`. `screenRef` is set to
// null at once. Returns the delay of the removal.
float removeQCoreLayer(QCoreLayer*& screenRef, const std::string& timeline,
                       const std::function<void()>& callback);
// Plays the timeline and calls `callback` after its duration (keyed by the current second).
float playAnimation(QCoreLayer* screen, const std::string& timeline, const std::function<void()>& callback);

}  // namespace layer
}  // namespace kolv

// The point at (x, y) fractions of the visible size.
engine::Vec2 _posInVisibleSize(float x, float y);
