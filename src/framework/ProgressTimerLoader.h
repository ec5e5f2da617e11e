#pragma once

#include "engine/reader/NodeLoader.h"

// Scene-file loader of progress timers (class name "ProgressTimer"): "displayFrame" (the picture
// shown), "barType" (integer: 0 radial, 1 bar), "midpoint", "barChangeRate" (points),
// "percentage" (float) and "reverseDirection" (check).
class ProgressTimerLoader : public engine::NodeLoader {
public:
    static ProgressTimerLoader* create();
    engine::Node* createNode(engine::Node* parent, engine::SceneReader* reader) override;
    void handleSpriteFrameProperty(engine::Node* node, engine::Node* parent, const std::string& name,
                                   engine::SpriteFrame* frame, engine::SceneReader* reader) override;
    void handleIntegerProperty(engine::Node* node, engine::Node* parent, const std::string& name, int value,
                               engine::SceneReader* reader) override;
    void handlePointProperty(engine::Node* node, engine::Node* parent, const std::string& name,
                             const engine::Vec2& point, engine::SceneReader* reader) override;
    void handleFloatProperty(engine::Node* node, engine::Node* parent, const std::string& name, float value,
                             engine::SceneReader* reader) override;
    void handleCheckProperty(engine::Node* node, engine::Node* parent, const std::string& name, bool value,
                             engine::SceneReader* reader) override;

protected:
    ProgressTimerLoader() = default;
};

// Adds the program's node kinds to every default loader library made from now on.
void registerFrameworkNodeLoaders();
