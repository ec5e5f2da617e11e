#pragma once

// Pieces shared by the scrolling-view tests: a running scene with touches, and multi-finger
// events sent straight to the GL view.

#include <utility>
#include <vector>

#include "engine/base/Director.h"
#include "engine/platform/GLView.h"
#include "engine/testing/TouchInjector.h"
#include "scene_support.h"

namespace views_test {

// A running scene (640 x 1136 window, 320 dpi: the 7/160 inch threshold is 14 points).
class ViewsTest : public scene_test::SceneTest {
protected:
    using Finger = std::pair<intptr_t, engine::Vec2>;
    enum class Phase { BEGIN, MOVE, END, CANCEL };

    // One touch event carrying every listed finger (design points).
    static void send(Phase phase, const std::vector<Finger>& fingers) {
        engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
        std::vector<intptr_t> ids;
        std::vector<float> xs, ys;
        for (const Finger& f : fingers) {
            const engine::Vec2 pixel = view->convertDesignToView(f.second);
            ids.push_back(f.first);
            xs.push_back(pixel.x);
            ys.push_back(pixel.y);
        }
        const int n = static_cast<int>(fingers.size());
        switch (phase) {
            case Phase::BEGIN:
                view->handleTouchesBegin(n, ids.data(), xs.data(), ys.data());
                break;
            case Phase::MOVE:
                view->handleTouchesMove(n, ids.data(), xs.data(), ys.data());
                break;
            case Phase::END:
                view->handleTouchesEnd(n, ids.data(), xs.data(), ys.data());
                break;
            case Phase::CANCEL:
                view->handleTouchesCancel(n, ids.data(), xs.data(), ys.data());
                break;
        }
    }

    engine::TouchInjector touch;
};

}  // namespace views_test
