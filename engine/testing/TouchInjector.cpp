/*
 * Feeds synthetic touches into the Director's GL view, one finger per call. Points in design
 * coordinates are converted to view pixels first, while the InView variants pass pixels straight
 * on; both meet in send, which picks the view's handler for the phase. The view is fetched anew on
 * each call, so no pointer to it is kept.
 */
#include "engine/testing/TouchInjector.h"

#include "engine/base/Director.h"
#include "engine/platform/GLView.h"

namespace engine {

// An existing view is left alone. A window size that is not positive in both directions falls back
// to 640 x 1136, so that the new view has a usable area.
TouchInjector::TouchInjector() {
    Director* director = Director::getInstance();
    if (!director->getOpenGLView()) {
        Size size = director->getWinSize();
        if (size.width <= 0.f || size.height <= 0.f) size = Size(640, 1136);
        director->setOpenGLView(GLView::createWithRect("test", Rect(0, 0, size.width, size.height)));
    }
}

GLView* TouchInjector::view() const {
    return Director::getInstance()->getOpenGLView();
}

void TouchInjector::send(Phase phase, const Vec2& pixel, intptr_t finger) {
    GLView* v = view();
    if (!v) return;
    // The handlers take parallel arrays of ids and coordinates, so a single touch is sent as
    // arrays of length 1.
    const intptr_t ids[1] = {finger};
    const float xs[1] = {pixel.x};
    const float ys[1] = {pixel.y};
    switch (phase) {
        case Phase::BEGIN:
            v->handleTouchesBegin(1, ids, xs, ys);
            break;
        case Phase::MOVE:
            v->handleTouchesMove(1, ids, xs, ys);
            break;
        case Phase::END:
            v->handleTouchesEnd(1, ids, xs, ys);
            break;
        case Phase::CANCEL:
            v->handleTouchesCancel(1, ids, xs, ys);
            break;
    }
}

void TouchInjector::begin(const Vec2& p, intptr_t f) {
    send(Phase::BEGIN, view()->convertDesignToView(p), f);
}
void TouchInjector::move(const Vec2& p, intptr_t f) {
    send(Phase::MOVE, view()->convertDesignToView(p), f);
}
void TouchInjector::end(const Vec2& p, intptr_t f) {
    send(Phase::END, view()->convertDesignToView(p), f);
}
void TouchInjector::cancel(const Vec2& p, intptr_t f) {
    send(Phase::CANCEL, view()->convertDesignToView(p), f);
}

void TouchInjector::tap(const Vec2& p, intptr_t f) {
    begin(p, f);
    end(p, f);
}

void TouchInjector::drag(const Vec2& from, const Vec2& to, int steps, intptr_t f) {
    begin(from, f);
    // Starts at 1 because begin already covers the starting point. From (0, 0) to (8, 0) in 4
    // steps the moves go to x = 2, 4, 6 and 8, so the last move reaches the end point before the
    // touch is lifted. With 0 steps there is no move and no division.
    for (int i = 1; i <= steps; ++i)
        move(from.lerp(to, static_cast<float>(i) / static_cast<float>(steps)), f);
    end(to, f);
}

void TouchInjector::beginInView(const Vec2& p, intptr_t f) {
    send(Phase::BEGIN, p, f);
}
void TouchInjector::moveInView(const Vec2& p, intptr_t f) {
    send(Phase::MOVE, p, f);
}
void TouchInjector::endInView(const Vec2& p, intptr_t f) {
    send(Phase::END, p, f);
}
void TouchInjector::cancelInView(const Vec2& p, intptr_t f) {
    send(Phase::CANCEL, p, f);
}

}  // namespace engine
