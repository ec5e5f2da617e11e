#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/EventKeyboard.h"
#include "engine/base/Types.h"

namespace engine {
class Event;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class Node;
class Sprite;
class SpriteFrame;
class Touch;
}  // namespace engine

// --- sprites and frames ------------------------------------------------------------------------

// The cached frame of that name; otherwise a frame covering the whole picture of that file
// (autoreleased, not cached); null when neither exists.
engine::SpriteFrame* getSpriteFrameU(const std::string& name);
// A new sprite of the cached frame of that name, else of the picture file; null when neither.
engine::Sprite* getSpriteU(const std::string& name);
// False (sprite unchanged) when no frame could be had.
bool setSpriteU(engine::Sprite* sprite, const std::string& name);

// --- node geometry -----------------------------------------------------------------------------

// Bounding box in the parent's space; with `world` its origin becomes the world position of the
// node's local (0, 0), the size staying the parent-space size.
engine::Rect boundingBox(engine::Node* node, bool world);
// The point at `relative` fractions of boundingBox(node, world).
engine::Vec2 posAtNode(engine::Node* node, const engine::Vec2& relative, bool world);
// (x, y), (x + w, y), (x + w, y + h), (x, y + h).
std::vector<engine::Vec2> vertsFromRect(const engine::Rect& rect);
// The corners of the content box, in world space.
std::vector<engine::Vec2> contentVerts(engine::Node* node);
// The world point as fractions of the node's content size.
engine::Vec2 worldPos2NodeAnchor(engine::Node* node, const engine::Vec2& worldPos);
// Changes the anchor point without moving the node on screen.
void adjustNodeAnchor(engine::Node* node, const engine::Vec2& anchor);
void addNode2Center(engine::Node* parent, engine::Node* child, int z);
void adjustNode2Center(engine::Node* node);
// Re-parents without stopping actions; the position values are kept as they are.
void changeParentNode(engine::Node* node, engine::Node* newParent);
engine::Vec2 nodePos2WorldPos(engine::Node* node);
// True when some ancestor is invisible (the node's own visibility is not looked at).
bool hasHiddenParents(engine::Node* node);
int indexFromLoc(const engine::Vec2& location, int width);
float hexH2W(float height);
// Outline of the content box and a dot at the anchor, as the child tagged kDebugDrawTag.
void debugDrawLayer(engine::Node* node, const engine::Color4F& colour);

constexpr int kDebugDrawTag = -887;
constexpr int kUserDisableTag = 8989;

// --- touch and keys ----------------------------------------------------------------------------

using TouchBeganFunc = std::function<bool(engine::Touch*, engine::Event*)>;
using TouchFunc = std::function<void(engine::Touch*, engine::Event*)>;

// The touch location inside the node's (unscaled) content box, edges included.
bool isTouchedInNode(engine::Node* node, engine::Touch* touch);
// A one-by-one listener with the node's scene-graph priority.
engine::EventListenerTouchOneByOne* addSingleTouchListener(engine::Node* node, const TouchBeganFunc& began,
                                                           const TouchFunc& moved, const TouchFunc& ended,
                                                           const TouchFunc& cancelled, bool swallow);
// A swallowing listener that takes every touch, or with `insideOnly` only those inside the node.
// `began`'s result is ignored.
engine::EventListenerTouchOneByOne* addSwallowTouchToNode(engine::Node* node, const TouchBeganFunc& began,
                                                          const TouchFunc& ended, bool insideOnly,
                                                          const TouchFunc& cancelled);
// Off: a touch-eating child (tag kUserDisableTag) swallows the touches inside the node's box.
// On: removes it. Calls do not nest.
void setNodeUserEnable(engine::Node* node, bool enabled);

using KeyFunc = std::function<void(engine::EventKeyboard::KeyCode, engine::Event*)>;
engine::EventListenerKeyboard* addKeyboardListener(engine::Node* node, const KeyFunc& pressed,
                                                   const KeyFunc& released);
