#pragma once

#include <string>

#include "engine/base/Types.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

// Sprite and outline helpers of the boards.
namespace board_detail {

// A new sprite of the cached frame `name`, else of the image file `name`; null when neither exists.
engine::Sprite* spriteNamed(const std::string& name);
// Sets the cached frame `name` (else the whole image file `name`) on the sprite; false, leaving the
// sprite unchanged, when neither exists.
bool setSpriteNamed(engine::Sprite* sprite, const std::string& name);
// Replaces the node's outline child (tag -887): its content rectangle and a dot at its anchor.
void outlineNode(engine::Node* node, const engine::Color4F& color);

}  // namespace board_detail
