#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Types.h"

namespace engine {

// A unit of drawing work handed to the Renderer during a visit; executed when the frame is
// rendered, ordered by global z-order (stable).
class RenderCommand {
public:
    enum class Type { UNKNOWN, CUSTOM, QUAD, TRIANGLES, GROUP };

    virtual ~RenderCommand() = default;
    virtual void execute() {}

    Type getType() const { return _type; }
    float getGlobalOrder() const { return _globalOrder; }
    void setGlobalOrder(float order) { _globalOrder = order; }
    const Mat4& getModelView() const { return _modelView; }
    void setModelView(const Mat4& mv) { _modelView = mv; }

protected:
    explicit RenderCommand(Type type = Type::UNKNOWN) : _type(type) {}

    Type _type;
    float _globalOrder = 0.f;
    Mat4 _modelView;
};

// Headless renderer: collects the commands of a frame and executes them in order. Commands
// are not owned; their issuer keeps them alive until the frame is rendered.
class Renderer {
public:
    void addCommand(RenderCommand* command);
    // Executes and forgets the collected commands.
    void render();
    void clear() { _commands.clear(); }
    size_t getCommandCount() const { return _commands.size(); }
    // Number of commands executed by the last render().
    size_t getDrawnCommandCount() const { return _drawn; }

private:
    std::vector<RenderCommand*> _commands;
    size_t _drawn = 0;
};

}  // namespace engine
