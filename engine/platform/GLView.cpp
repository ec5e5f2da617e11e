/*
 * Maps a window in pixels to a design area in points and turns raw screen touches into engine
 * events. Frame size, requested design size and policy feed one recalculation that sets the
 * scales, the effective design size and the viewport; visibility queries and coordinate
 * conversions read those results. The four touch entry points share one handler, which keeps the
 * list of fingers that are down and dispatches a single event per call through the Director.
 */
#include "engine/platform/GLView.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Director.h"
#include "engine/base/Event.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Touch.h"

namespace engine {

GLContextAttrs GLView::s_glContextAttrs;

void GLView::setGLContextAttrs(GLContextAttrs& attrs) {
    s_glContextAttrs = attrs;
}

GLContextAttrs GLView::getGLContextAttrs() {
    return s_glContextAttrs;
}

GLView::GLView() = default;

GLView::~GLView() {
    resetTouches();
}

GLView* GLView::create(const std::string& viewName) {
    return createWithRect(viewName, Rect(0, 0, 960, 640));
}

// The rectangle's origin is ignored; its size becomes the frame size. The policy is still UNKNOWN
// at this point, so the design size starts out equal to the frame, with a scale of 1. The view is
// autoreleased, so the caller receives no reference of its own.
GLView* GLView::createWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor) {
    auto* view = new GLView();
    view->_viewName = viewName;
    view->_frameZoomFactor = frameZoomFactor;
    view->setFrameSize(rect.size.width, rect.size.height);
    view->autorelease();
    return view;
}

GLView* GLView::createWithFullScreen(const std::string& viewName) {
    return createWithRect(viewName, Rect(0, 0, 1080, 1920));
}

// Until a policy is chosen, points and pixels coincide. Afterwards a new frame size recomputes the
// mapping from the requested design size. The Director is told only when this view is the one it
// uses.
void GLView::setFrameSize(float width, float height) {
    _screenSize = Size(width, height);
    if (_resolutionPolicy == ResolutionPolicy::UNKNOWN) {
        _designResolutionSize = _screenSize;
        _viewPortRect = Rect(0, 0, width, height);
        _scaleX = _scaleY = 1.f;
    } else {
        updateDesignResolutionSize();
    }
    if (Director::getInstance()->getOpenGLView() == this) Director::getInstance()->updateWinSize();
}

// A non-positive size or the UNKNOWN policy is ignored and leaves the previous mapping in force.
void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0.f || height <= 0.f || policy == ResolutionPolicy::UNKNOWN) return;
    _requestedDesignSize = Size(width, height);
    _resolutionPolicy = policy;
    updateDesignResolutionSize();
    if (Director::getInstance()->getOpenGLView() == this) Director::getInstance()->updateWinSize();
}

void GLView::updateDesignResolutionSize() {
    if (_screenSize.width <= 0.f || _screenSize.height <= 0.f || _requestedDesignSize.width <= 0.f ||
        _requestedDesignSize.height <= 0.f)
        return;
    // Restart from the requested size, because the FIXED policies below alter one side; building
    // on the previous result would carry that change from one resize to the next.
    _designResolutionSize = _requestedDesignSize;
    _scaleX = _screenSize.width / _designResolutionSize.width;
    _scaleY = _screenSize.height / _designResolutionSize.height;
    switch (_resolutionPolicy) {
        case ResolutionPolicy::NO_BORDER:
            // Example: a 960x640 frame with a 480x480 design gives scales 2 and 1.33. NO_BORDER
            // takes 2, and the viewport becomes 960x960 at y = -160, cut off at top and bottom.
            // SHOW_ALL takes 1.33, giving 640x640 at x = 160 with bars at the sides.
            _scaleX = _scaleY = std::max(_scaleX, _scaleY);
            break;
        case ResolutionPolicy::SHOW_ALL:
            _scaleX = _scaleY = std::min(_scaleX, _scaleY);
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            _scaleX = _scaleY;
            // Rounding up keeps the design area from falling short of the window edge. A
            // 1001-pixel width at scale 2 gives 501 points, which cover 1002 pixels.
            _designResolutionSize.width = std::ceil(_screenSize.width / _scaleX);
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            _scaleY = _scaleX;
            _designResolutionSize.height = std::ceil(_screenSize.height / _scaleY);
            break;
        default:
            break;  // EXACT_FIT keeps both scales
    }
    const float w = _designResolutionSize.width * _scaleX;
    const float h = _designResolutionSize.height * _scaleY;
    _viewPortRect = Rect((_screenSize.width - w) / 2, (_screenSize.height - h) / 2, w, h);
}

Size GLView::getVisibleSize() const {
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER)
        return Size(_screenSize.width / _scaleX, _screenSize.height / _scaleY);
    return _designResolutionSize;
}

// Only NO_BORDER crops the design area, so the other policies start at zero. In the 960x640 frame
// with a 480x480 design, 480x320 points are visible and the origin is (0, 80).
Vec2 GLView::getVisibleOrigin() const {
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
        const Size visible = getVisibleSize();
        return Vec2((_designResolutionSize.width - visible.width) / 2,
                    (_designResolutionSize.height - visible.height) / 2);
    }
    return Vec2::ZERO;
}

Rect GLView::getVisibleRect() const {
    return Rect(getVisibleOrigin(), getVisibleSize());
}

void GLView::setViewPortInPoints(float x, float y, float w, float h) {
    _viewPortRect = Rect(x * _scaleX + _viewPortRect.origin.x, y * _scaleY + _viewPortRect.origin.y,
                         w * _scaleX, h * _scaleY);
}

void GLView::setScissorInPoints(float x, float y, float w, float h) {
    _scissorRect = Rect(x, y, w, h);
}

// Undoes the viewport offset and scale, then flips y, since screen y grows downwards and design y
// upwards. With the viewport at y = -160, scale 2 and design height 480, the window's top-left
// pixel maps to (0, 400).
Vec2 GLView::convertViewToDesign(const Vec2& p) const {
    const float x = (p.x - _viewPortRect.origin.x) / _scaleX;
    const float yFromTop = (p.y - _viewPortRect.origin.y) / _scaleY;
    return Vec2(x, _designResolutionSize.height - yFromTop);
}

Vec2 GLView::convertDesignToView(const Vec2& p) const {
    const float x = p.x * _scaleX + _viewPortRect.origin.x;
    const float y = (_designResolutionSize.height - p.y) * _scaleY + _viewPortRect.origin.y;
    return Vec2(x, y);
}

void GLView::handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    handleTouches(TouchPhase::BEGAN, num, ids, xs, ys);
}

void GLView::handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    handleTouches(TouchPhase::MOVED, num, ids, xs, ys);
}

void GLView::handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    handleTouches(TouchPhase::ENDED, num, ids, xs, ys);
}

void GLView::handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    handleTouches(TouchPhase::CANCELLED, num, ids, xs, ys);
}

// System ids may be arbitrary values, so they are matched against the active list and translated
// to small slot ids. Coordinates are stored as raw screen pixels, without conversion here. If no
// id in the batch is accepted, nothing is dispatched.
void GLView::handleTouches(TouchPhase phase, int num, const intptr_t ids[], const float xs[],
                           const float ys[]) {
    std::vector<Touch*> touches;
    std::vector<Touch*> finished;
    for (int i = 0; i < num; ++i) {
        auto it = std::find_if(_activeTouches.begin(), _activeTouches.end(),
                               [&](const ActiveTouch& a) { return a.systemId == ids[i]; });
        if (phase == TouchPhase::BEGAN) {
            if (it != _activeTouches.end()) continue;  // already down
            // A finger beyond the limit is dropped entirely: its later moves and its end find no
            // entry and are skipped too.
            if (static_cast<int>(_activeTouches.size()) >= EventTouch::MAX_TOUCHES) continue;
            // The lowest free slot becomes the touch id.
            int slot = 0;
            // With ids 0 and 1 down, lifting 0 frees that slot, so the next finger gets 0 and not
            // 2. The size check above bounds the search.
            for (;; ++slot) {
                bool used = false;
                for (const auto& a : _activeTouches) used = used || a.touch->getID() == slot;
                if (!used) break;
            }
            auto* touch = new Touch();
            touch->setTouchInfo(slot, xs[i], ys[i]);
            _activeTouches.push_back(ActiveTouch{ids[i], touch});
            touches.push_back(touch);
        } else {
            if (it == _activeTouches.end()) continue;
            Touch* touch = it->touch;
            touch->setTouchInfo(touch->getID(), xs[i], ys[i]);
            touches.push_back(touch);
            if (phase == TouchPhase::ENDED || phase == TouchPhase::CANCELLED) {
                finished.push_back(touch);
                // The entry goes before the dispatch, so listeners run with the slot already free.
                // The pointer in finished keeps the reference for the release below.
                _activeTouches.erase(it);
            }
        }
    }
    if (!touches.empty()) {
        EventTouch event;
        switch (phase) {
            case TouchPhase::BEGAN:
                event.setEventCode(EventTouch::EventCode::BEGAN);
                break;
            case TouchPhase::MOVED:
                event.setEventCode(EventTouch::EventCode::MOVED);
                break;
            case TouchPhase::ENDED:
                event.setEventCode(EventTouch::EventCode::ENDED);
                break;
            case TouchPhase::CANCELLED:
                event.setEventCode(EventTouch::EventCode::CANCELLED);
                break;
        }
        event.setTouches(touches);
        Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    }
    // Released only after the dispatch, because the event still points at these touches while
    // listeners run.
    for (Touch* t : finished) t->release();
}

// Drops the references without dispatching an event, so listeners get no end or cancel for these
// touches.
void GLView::resetTouches() {
    for (auto& a : _activeTouches) a.touch->release();
    _activeTouches.clear();
}

}  // namespace engine
