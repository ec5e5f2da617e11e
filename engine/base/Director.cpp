/*
 * Runs the frame loop and owns the running scene, the renderer, the view and the three replaceable
 * services. mainLoop() advances the scheduler and actions, performs a queued scene switch, draws,
 * then drains the autorelease pool. Scene changes go through _nextScene, so a running scene is not
 * torn down in the middle of its own callbacks. Scenes, services and the view are held by
 * reference count; the renderer is a plain owned object that survives reset().
 */
#include "engine/base/Director.h"

#include "engine/2d/ActionManager.h"
#include "engine/2d/Scene.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/Renderer.h"

namespace engine {

const char* Director::EVENT_AFTER_UPDATE = "director_after_update";
const char* Director::EVENT_AFTER_VISIT = "director_after_visit";
const char* Director::EVENT_AFTER_DRAW = "director_after_draw";

// Created on first use and held by a plain pointer, so no destructor runs at program exit. The
// constructor runs inside the static's initialisation, so nothing it calls may call getInstance().
Director* Director::getInstance() {
    static Director* instance = new Director();
    return instance;
}

Director::Director() {
    _renderer = new Renderer();
    createServices();
}

Director::~Director() {
    releaseServices();
    delete _renderer;
}

void Director::createServices() {
    _scheduler = new Scheduler();
    _actionManager = new ActionManager();
    _eventDispatcher = new EventDispatcher();
}

// The services are emptied before they are released, so one that is still retained elsewhere, as
// mainLoop() does during a frame, has no work left to run.
void Director::releaseServices() {
    if (_scheduler) _scheduler->unscheduleAll();
    if (_actionManager) _actionManager->removeAllActions();
    if (_eventDispatcher) _eventDispatcher->removeAllEventListeners();
    safeRelease(_scheduler);
    safeRelease(_actionManager);
    safeRelease(_eventDispatcher);
}

// The queued scene is dropped first, so it never enters the stage.
void Director::endRunningScene() {
    safeRelease(_nextScene);
    exitRunningScene();
}

void Director::exitRunningScene() {
    if (!_runningScene) return;
    Scene* old = _runningScene;
    // Cleared before the callbacks, so getRunningScene() returns null while the old scene exits.
    // The reference is given up last, which keeps the scene alive through all three calls.
    _runningScene = nullptr;
    old->onExitTransitionDidStart();
    old->onExit();
    old->cleanup();
    old->release();
}

void Director::reset() {
    endRunningScene();
    // Drained while the old services still exist, because destructors of pooled objects may reach
    // them through the director. The second drain at the end takes what the teardown itself put in
    // the pool.
    PoolManager::getInstance()->getCurrentPool()->clear();
    releaseServices();
    createServices();
    _renderer->clear();
    safeRelease(_openGLView);
    _winSizeInPoints = Size::ZERO;
    _animationInterval = 1.f / 60.f;
    _deltaTime = 0.f;
    _contentScaleFactor = 1.f;
    _totalFrames = 0;
    _invalid = false;
    _paused = false;
    _displayStats = false;
    _quitRequested = false;
    PoolManager::getInstance()->getCurrentPool()->clear();
}

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        log("Director::runWithScene: scene is null");
        return;
    }
    // With a scene already on stage this is only a queued replacement; the immediate start below
    // is for the first scene.
    if (_runningScene) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    _runningScene = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        log("Director::replaceScene: scene is null");
        return;
    }
    if (!_runningScene) {
        runWithScene(scene);
        return;
    }
    // The last request in a frame wins: after replaceScene(A) and replaceScene(B), A is released
    // and B is shown. Queuing the same scene twice takes just one reference.
    if (scene == _nextScene) return;
    scene->retain();
    safeRelease(_nextScene);
    _nextScene = scene;
}

void Director::setNextScene() {
    Scene* next = _nextScene;
    _nextScene = nullptr;
    // Replacing the running scene by itself only drops the extra reference; the scene neither
    // exits nor enters again.
    if (next == _runningScene) {
        next->release();
        return;
    }
    exitRunningScene();
    // Set before onEnter(), so a replaceScene() call made from there is queued for the next frame.
    _runningScene = next;  // the reference taken by replaceScene
    next->onEnter();
    next->onEnterTransitionDidFinish();
}

// Without a running scene the renderer and both events still run, so their listeners can count on
// one call per drawn frame.
void Director::drawScene() {
    if (_runningScene) _runningScene->visit(_renderer, Mat4::IDENTITY, 0);
    _eventDispatcher->dispatchCustomEvent(EVENT_AFTER_VISIT);
    _renderer->render();
    _eventDispatcher->dispatchCustomEvent(EVENT_AFTER_DRAW);
}

void Director::mainLoop(float dt) {
    // _inFrame turns away a nested mainLoop() call made from a callback.
    if (_invalid || _inFrame) return;
    _inFrame = true;
    // Negative steps become zero, so time never runs backwards.
    _deltaTime = dt < 0.f ? 0.f : dt;
    // Hold the services: a callback may replace them.
    Scheduler* scheduler = _scheduler;
    ActionManager* actionManager = _actionManager;
    scheduler->retain();
    actionManager->retain();
    if (_paused) {
        // Queued functions still run while paused, but timers, actions and the after-update event
        // do not.
        scheduler->runFunctionsToPerform();
    } else {
        scheduler->update(_deltaTime);
        _eventDispatcher->dispatchCustomEvent(EVENT_AFTER_UPDATE);
        actionManager->update(_deltaTime);
    }
    scheduler->release();
    actionManager->release();
    // Switching after the updates and before drawing means the new scene is drawn in this same
    // frame.
    if (_nextScene) setNextScene();
    drawScene();
    ++_totalFrames;
    // Drained last, so autoreleased objects stay valid for the whole frame.
    PoolManager::getInstance()->getCurrentPool()->clear();
    _inFrame = false;
}

void Director::setAnimationInterval(float interval) {
    if (interval > 0.f) _animationInterval = interval;
}

void Director::stopAnimation() {
    _invalid = true;
}

void Director::startAnimation() {
    _invalid = false;
}

void Director::pause() {
    _paused = true;
}

void Director::resume() {
    _paused = false;
}

void Director::end() {
    _quitRequested = true;
}

void Director::setOpenGLView(GLView* view) {
    if (view == _openGLView) return;
    // Retaining the new view before releasing the old one keeps shared objects alive. A null view
    // leaves the last window size in place.
    safeRetain(view);
    safeRelease(_openGLView);
    _openGLView = view;
    updateWinSize();
}

void Director::updateWinSize() {
    if (!_openGLView) return;
    const Size& design = _openGLView->getDesignResolutionSize();
    // Both design sides must be positive; a design size of 0 x 0 with a 960 x 640 frame gives 960
    // x 640.
    _winSizeInPoints = (design.width > 0.f && design.height > 0.f) ? design : _openGLView->getFrameSize();
}

Size Director::getWinSizeInPixels() const {
    // A window of 480 x 320 points with a scale factor of 2 gives 960 x 640.
    return Size(_winSizeInPoints.width * _contentScaleFactor, _winSizeInPoints.height * _contentScaleFactor);
}

Size Director::getVisibleSize() const {
    return _openGLView ? _openGLView->getVisibleSize() : _winSizeInPoints;
}

Vec2 Director::getVisibleOrigin() const {
    return _openGLView ? _openGLView->getVisibleOrigin() : Vec2::ZERO;
}

Rect Director::getSafeAreaRect() const {
    return Rect(getVisibleOrigin(), getVisibleSize());
}

void Director::setContentScaleFactor(float scaleFactor) {
    if (scaleFactor > 0.f) _contentScaleFactor = scaleFactor;
}

Vec2 Director::convertToGL(const Vec2& point) const {
    if (_openGLView) return _openGLView->convertViewToDesign(point);
    // Without a view only the y axis is flipped: at height 320, y 20 becomes 300. convertToUI()
    // applies the same flip, which turns 300 back into 20.
    return Vec2(point.x, _winSizeInPoints.height - point.y);
}

Vec2 Director::convertToUI(const Vec2& point) const {
    if (_openGLView) return _openGLView->convertDesignToView(point);
    return Vec2(point.x, _winSizeInPoints.height - point.y);
}

void Director::setScheduler(Scheduler* scheduler) {
    // Null is refused, so a service pointer is not emptied by a setter. A frame in progress
    // finishes with the scheduler it already holds.
    if (!scheduler || scheduler == _scheduler) return;
    scheduler->retain();
    safeRelease(_scheduler);
    _scheduler = scheduler;
}

void Director::setActionManager(ActionManager* actionManager) {
    if (!actionManager || actionManager == _actionManager) return;
    actionManager->retain();
    safeRelease(_actionManager);
    _actionManager = actionManager;
}

void Director::setEventDispatcher(EventDispatcher* dispatcher) {
    if (!dispatcher || dispatcher == _eventDispatcher) return;
    dispatcher->retain();
    safeRelease(_eventDispatcher);
    _eventDispatcher = dispatcher;
}

}  // namespace engine
