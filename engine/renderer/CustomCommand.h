#pragma once

#include <cstdint>
#include <functional>

#include "engine/renderer/Renderer.h"

namespace engine {

// A render command that runs a function when the frame is rendered. Nodes queue one before and
// one after their children (in an overridden visit) to set and restore state around them.
class CustomCommand : public RenderCommand {
public:
    CustomCommand() : RenderCommand(Type::CUSTOM) {}

    void init(float globalZOrder) { setGlobalOrder(globalZOrder); }
    void init(float globalZOrder, const Mat4& modelView, uint32_t flags) {
        setGlobalOrder(globalZOrder);
        setModelView(modelView);
        _flags = flags;
    }
    uint32_t getFlags() const { return _flags; }

    void execute() override {
        if (func) func();
    }

    std::function<void()> func;

private:
    uint32_t _flags = 0;
};

}  // namespace engine
