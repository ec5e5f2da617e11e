#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Touch;

enum class ResolutionPolicy {
    // The whole design area fills the window, stretched.
    EXACT_FIT,
    // Uniform scale filling the window; parts of the design area may be cut off.
    NO_BORDER,
    // Uniform scale showing the whole design area; bars may remain.
    SHOW_ALL,
    // The design height is kept and the width follows the window's aspect.
    FIXED_HEIGHT,
    // The design width is kept and the height follows the window's aspect.
    FIXED_WIDTH,
    UNKNOWN,
};

struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
    int multisamplingCount = 0;
};

// The headless GL view: the window (frame) in pixels, the design resolution in points and the
// mapping between them. Touch input in screen pixels enters here.
class GLView : public Ref {
public:
    static GLView* create(const std::string& viewName);
    static GLView* createWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor = 1.f);
    static GLView* createWithFullScreen(const std::string& viewName);

    // Attributes a GL context would be created with (recorded for inspection).
    static void setGLContextAttrs(GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    const std::string& getViewName() const { return _viewName; }
    void setViewName(const std::string& name) { _viewName = name; }

    virtual const Size& getFrameSize() const { return _screenSize; }
    // Re-applies the design resolution for the new frame.
    virtual void setFrameSize(float width, float height);
    virtual void setFrameZoomFactor(float zoomFactor) { _frameZoomFactor = zoomFactor; }
    virtual float getFrameZoomFactor() const { return _frameZoomFactor; }

    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    virtual const Size& getDesignResolutionSize() const { return _designResolutionSize; }
    ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }

    // The part of the design area that shows in the window, and its origin.
    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    virtual Rect getVisibleRect() const;
    // The window area the design area maps to, in pixels.
    const Rect& getViewPortRect() const { return _viewPortRect; }
    void setViewPortInPoints(float x, float y, float w, float h);
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }

    virtual bool isScissorEnabled() const { return _scissorEnabled; }
    void setScissorEnabled(bool enabled) { _scissorEnabled = enabled; }
    // Scissor rectangle in design points.
    virtual Rect getScissorRect() const { return _scissorRect; }
    // Enables the scissor test for a rectangle in design points.
    virtual void setScissorInPoints(float x, float y, float w, float h);

    virtual bool isOpenGLReady() { return true; }
    virtual void end() { _ended = true; }
    bool isEnded() const { return _ended; }
    virtual void swapBuffers() {}
    virtual void pollEvents() {}
    virtual void setIMEKeyboardState(bool open) { _imeOpen = open; }
    bool isIMEKeyboardOpen() const { return _imeOpen; }

    // Touch input in screen pixels (origin top-left of the window).
    virtual void handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]);
    // Drops every touch in progress.
    void resetTouches();

    // Screen pixels to design points (y up) and back.
    Vec2 convertViewToDesign(const Vec2& viewPoint) const;
    Vec2 convertDesignToView(const Vec2& designPoint) const;

protected:
    GLView();
    ~GLView() override;
    void updateDesignResolutionSize();
    enum class TouchPhase { BEGAN, MOVED, ENDED, CANCELLED };
    void handleTouches(TouchPhase phase, int num, const intptr_t ids[], const float xs[], const float ys[]);

    std::string _viewName;
    Size _screenSize;
    Size _designResolutionSize;
    Size _requestedDesignSize;
    Rect _viewPortRect;
    float _scaleX = 1.f;
    float _scaleY = 1.f;
    float _frameZoomFactor = 1.f;
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNKNOWN;
    bool _scissorEnabled = false;
    Rect _scissorRect;
    bool _ended = false;
    bool _imeOpen = false;

    struct ActiveTouch {
        intptr_t systemId;
        Touch* touch;
    };
    std::vector<ActiveTouch> _activeTouches;

    static GLContextAttrs s_glContextAttrs;
};

}  // namespace engine
