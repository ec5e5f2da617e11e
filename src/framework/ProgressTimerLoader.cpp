/*
 * Builds progress timers from scene files and applies their properties. createNode makes the
 * timer, then each handler deals with the property names special to timers and passes the others
 * to NodeLoader, so the common node properties keep working. The handlers cast the node without a
 * check, so they rely on receiving one made by createNode.
 */
#include "framework/ProgressTimerLoader.h"

#include "engine/2d/ProgressTimer.h"
#include "engine/2d/Sprite.h"
#include "engine/reader/NodeLoaderLibrary.h"

using namespace engine;

ProgressTimerLoader* ProgressTimerLoader::create() {
    auto* loader = new ProgressTimerLoader();
    loader->autorelease();
    return loader;
}

Node* ProgressTimerLoader::createNode(Node*, SceneReader*) {
    // The timer starts on an empty sprite; its picture arrives later through "displayFrame".
    return ProgressTimer::create(Sprite::create());
}

void ProgressTimerLoader::handleSpriteFrameProperty(Node* node, Node* parent, const std::string& name,
                                                    SpriteFrame* frame, SceneReader* reader) {
    if (name != "displayFrame")
        return NodeLoader::handleSpriteFrameProperty(node, parent, name, frame, reader);
    // A null frame is dropped here without reaching the base handler, and the timer keeps the
    // picture it has.
    if (frame) static_cast<ProgressTimer*>(node)->setSpriteFrame(frame);
}

void ProgressTimerLoader::handleIntegerProperty(Node* node, Node* parent, const std::string& name, int value,
                                                SceneReader* reader) {
    if (name != "barType") return NodeLoader::handleIntegerProperty(node, parent, name, value, reader);
    // Only 1 selects the bar; 0 and also unexpected values such as 2 or -1 give the radial type.
    static_cast<ProgressTimer*>(node)->setType(value == 1 ? ProgressTimer::Type::BAR
                                                          : ProgressTimer::Type::RADIAL);
}

void ProgressTimerLoader::handlePointProperty(Node* node, Node* parent, const std::string& name,
                                              const Vec2& point, SceneReader* reader) {
    auto* timer = static_cast<ProgressTimer*>(node);
    if (name == "midpoint") {
        timer->setMidpoint(point);
    } else if (name == "barChangeRate") {
        timer->setBarChangeRate(point);
    } else {
        NodeLoader::handlePointProperty(node, parent, name, point, reader);
    }
}

void ProgressTimerLoader::handleFloatProperty(Node* node, Node* parent, const std::string& name, float value,
                                              SceneReader* reader) {
    if (name != "percentage") return NodeLoader::handleFloatProperty(node, parent, name, value, reader);
    static_cast<ProgressTimer*>(node)->setPercentage(value);
}

void ProgressTimerLoader::handleCheckProperty(Node* node, Node* parent, const std::string& name, bool value,
                                              SceneReader* reader) {
    if (name != "reverseDirection") return NodeLoader::handleCheckProperty(node, parent, name, value, reader);
    static_cast<ProgressTimer*>(node)->setReverseDirection(value);
}

void registerFrameworkNodeLoaders() {
    // Must run before the loader libraries that are to know "ProgressTimer" are made.
    NodeLoaderLibrary::addDefaultNodeLoader("ProgressTimer", ProgressTimerLoader::create());
}
