/*
 * Queues borrowed command pointers and runs them once per render() in ascending global order.
 */
#include "engine/renderer/Renderer.h"

#include <algorithm>

namespace engine {

void Renderer::addCommand(RenderCommand* command) {
    if (command) _commands.push_back(command);
}

void Renderer::render() {
    std::vector<RenderCommand*> commands;
    // Swapping first empties the queue, so a command added during execute() waits for the next
    // render() rather than growing the vector being walked.
    commands.swap(_commands);
    std::stable_sort(commands.begin(), commands.end(), [](const RenderCommand* a, const RenderCommand* b) {
        return a->getGlobalOrder() < b->getGlobalOrder();
    });
    for (RenderCommand* c : commands) c->execute();
    _drawn = commands.size();
}

}  // namespace engine
