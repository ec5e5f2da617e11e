#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Node;
class Renderer;
class Scene;
class Scheduler;

// The singleton that owns the running scene and the engine services, and runs frames.
class Director : public Ref {
public:
    static const char* EVENT_AFTER_UPDATE;
    static const char* EVENT_AFTER_VISIT;
    static const char* EVENT_AFTER_DRAW;

    static Director* getInstance();

    // Test helper: ends the running scene (its tree is cleaned up and released), forgets the
    // GL view, replaces the scheduler, action manager and event dispatcher by new ones, drains
    // the autorelease pool and restores every setting to its default.
    void reset();

    // --- scenes --------------------------------------------------------------------------------
    // Starts the first scene (effective at once).
    void runWithScene(Scene* scene);
    // Replaces the running scene at the end of the current (or next) frame, without stacking:
    // the old scene leaves the stage, is cleaned up and released.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return _runningScene; }
    Scene* getNextScene() const { return _nextScene; }

    // One frame of `dt` seconds: queued engine-thread functions, timers and updates, actions,
    // the pending scene switch, drawing, then the autorelease pool is drained.
    void mainLoop(float dt);
    // The loop calls mainLoop at this interval (seconds).
    void setAnimationInterval(float interval);
    float getAnimationInterval() const { return _animationInterval; }
    // While stopped, mainLoop does nothing.
    void stopAnimation();
    void startAnimation();
    bool isAnimationRunning() const { return !_invalid; }
    // Paused: timers and actions do not advance; drawing goes on.
    void pause();
    void resume();
    bool isPaused() const { return _paused; }
    // Asks the host loop to quit after the current frame.
    void end();
    bool isQuitRequested() const { return _quitRequested; }

    unsigned int getTotalFrames() const { return _totalFrames; }
    float getDeltaTime() const { return _deltaTime; }
    void setDisplayStats(bool displayStats) { _displayStats = displayStats; }
    bool isDisplayStats() const { return _displayStats; }

    // --- view and sizes ------------------------------------------------------------------------
    GLView* getOpenGLView() const { return _openGLView; }
    // Retains the view.
    void setOpenGLView(GLView* view);
    // Design size in points (the frame size without a view's design resolution).
    const Size& getWinSize() const { return _winSizeInPoints; }
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Rect getSafeAreaRect() const;
    void setContentScaleFactor(float scaleFactor);
    float getContentScaleFactor() const { return _contentScaleFactor; }
    // Screen pixels (y down) to design points (y up) and back.
    Vec2 convertToGL(const Vec2& point) const;
    Vec2 convertToUI(const Vec2& point) const;
    // Called by the view when its design resolution changes.
    void updateWinSize();

    // --- services ------------------------------------------------------------------------------
    Scheduler* getScheduler() const { return _scheduler; }
    void setScheduler(Scheduler* scheduler);
    ActionManager* getActionManager() const { return _actionManager; }
    void setActionManager(ActionManager* actionManager);
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    void setEventDispatcher(EventDispatcher* dispatcher);
    Renderer* getRenderer() const { return _renderer; }

private:
    Director();
    ~Director() override;
    void createServices();
    void releaseServices();
    void setNextScene();
    void endRunningScene();
    void exitRunningScene();  // exits, cleans up and releases the running scene, if any
    void drawScene();

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    Renderer* _renderer = nullptr;
    GLView* _openGLView = nullptr;

    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;

    float _animationInterval = 1.f / 60.f;
    float _deltaTime = 0.f;
    float _contentScaleFactor = 1.f;
    Size _winSizeInPoints;
    unsigned int _totalFrames = 0;
    bool _invalid = false;
    bool _paused = false;
    bool _displayStats = false;
    bool _quitRequested = false;
    bool _inFrame = false;
};

}  // namespace engine
