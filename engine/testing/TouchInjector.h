#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Types.h"

namespace engine {

class GLView;

// Test helper: injects touches through the Director's GL view as the device would, at points
// given in design coordinates (the world space of the running scene, y up). Each finger is
// named by a small id. Creates a GL view of the current window size when there is none.
class TouchInjector {
public:
    TouchInjector();

    void begin(const Vec2& point, intptr_t finger = 0);
    void move(const Vec2& point, intptr_t finger = 0);
    void end(const Vec2& point, intptr_t finger = 0);
    void cancel(const Vec2& point, intptr_t finger = 0);
    // begin + end at one point.
    void tap(const Vec2& point, intptr_t finger = 0);
    // begin at `from`, `steps` moves along the line, end at `to`.
    void drag(const Vec2& from, const Vec2& to, int steps = 4, intptr_t finger = 0);

    // The same in screen pixels (origin top-left).
    void beginInView(const Vec2& pixel, intptr_t finger = 0);
    void moveInView(const Vec2& pixel, intptr_t finger = 0);
    void endInView(const Vec2& pixel, intptr_t finger = 0);
    void cancelInView(const Vec2& pixel, intptr_t finger = 0);

private:
    GLView* view() const;
    enum class Phase { BEGIN, MOVE, END, CANCEL };
    void send(Phase phase, const Vec2& pixel, intptr_t finger);
};

}  // namespace engine
