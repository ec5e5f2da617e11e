#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/2d/Layer.h"
#include "engine/reader/AnimationManager.h"
#include "engine/reader/CCBMemberVariableAssigner.h"
#include "engine/reader/CCBSelectorResolver.h"
#include "engine/reader/NodeLoader.h"
#include "engine/reader/NodeLoaderListener.h"
#include "engine/ui/Control.h"
#include "framework/SceneMembers.h"
#include "json11/json11.hpp"

namespace engine {
class Sprite;
}

// The base of the scene-file screens: named member nodes, press/release timelines and a delayed
// click report for control buttons, timelines played by name with a completion callback, and the
// JSON parameters the screen was opened with.
class QCoreLayer : public engine::Layer,
                   public engine::CCBSelectorResolver,
                   public engine::CCBMemberVariableAssigner,
                   public engine::NodeLoaderListener,
                   public engine::AnimationManagerDelegate {
public:
    using EventType = engine::extension::Control::EventType;

    static QCoreLayer* create();

    // Press ("down"), release ("up") and, after a release inside, a click report 0.05 s later.
    virtual void OnClickCCBButton(engine::Ref* sender, EventType event);
    // Calls the three optional button hooks.
    virtual void OnClickButton(engine::Ref* sender, EventType event);
    // The delayed click report: _onCoreClick with this screen and its own tag.
    virtual void clickBtnSechel(float delta);
    // A member screen reported a click; the base passes it on through _onCoreClick.
    virtual void OnClickCoreButton(QCoreLayer* layer, int tag);
    // Run once the file is read and _params stored; the base calls _initUI().
    virtual void onLayerDidLoad();
    virtual void _initUI();
    virtual void setPzSpriteFrame(const std::string& name, const std::string& frameName);
    virtual void setPzNodeVisible(const std::string& name, bool visible);
    virtual void setPzLableStr(const std::string& name, const std::string& text);

    engine::Sprite* getSprite(const std::string& name);
    // The member node of that name as a T, or null.
    template <class T>
    T* getMember(const std::string& name) {
        return scene_members::findMemberAs<T>(_memberNodes, name);
    }

    // Runs the timeline; `callback` runs when it completes. With `block` the screen's touches
    // are off until then (or until another timeline interrupts it).
    void playAnimation(const std::string& name, const std::function<void()>& callback, bool block);
    // Runs a timeline of `other`; with `block` this screen's touches are off until it completes.
    void playAnimationOther(QCoreLayer* other, const std::string& name, const std::function<void()>& callback,
                            bool block);

    // Reader callbacks.
    bool onAssignCCBMemberVariable(engine::Ref* target, const std::string& memberVariableName,
                                   engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target,
                                                           const std::string& selectorName) override;
    engine::extension::Control::Handler onResolveCCBCCControlSelector(
        engine::Ref* target, const std::string& selectorName) override;
    engine::SEL_CallFuncN onResolveCCBCCCallFuncSelector(engine::Ref* target,
                                                         const std::string& selectorName) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    void completedAnimationSequenceNamed(const std::string& name) override;

    void setUserObject(engine::Ref* userObject) override;
    void onEnter() override;
    void onExit() override;

    std::map<std::string, engine::Node*> _memberNodes;
    std::map<std::string, std::function<void()>> _timelineCallbacks;
    bool _inputEnabled = true;
    std::function<void(QCoreLayer*, engine::Ref*, EventType)> _onButtonWithLayer;
    std::function<void(engine::Ref*, EventType)> _onButton;
    std::function<void(int)> _onButtonTag;
    int _clickedTag = 0;
    bool _clickEnabled = true;
    int _lastButtonEvent = 0;
    bool _pressed = false;
    QCoreLayer* _linkedLayer = nullptr;
    engine::AnimationManager* _animationManager = nullptr;
    std::function<void(QCoreLayer*, int)> _onCoreClick;
    json11::Json _params;

protected:
    QCoreLayer() = default;
    ~QCoreLayer() override;

    // Touches off (a touch-eating child over the content box) and _inputEnabled false; and back.
    void blockInput();
    void releaseInput();
    // Blocks input until the returned function has run (once); input comes back when no hold
    // is left.
    std::function<void()> holdInput();

private:
    void playButtonTimeline(const std::string& name);
    // Registers what to do when the timeline `name` stops without completing.
    void onInterrupted(const std::string& name, const std::function<void()>& handler);
    void watchInterruptions();

    // Per registered blocking timeline: releases its block when another timeline replaced it.
    std::map<std::string, std::function<void()>> _timelineInterrupts;
    int _inputHolds = 0;
    // Cleared when the screen is destroyed; holds and requests it left with other screens check it.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// The scene-file loader of a screen class T (created with T::create()).
template <class T>
class QLayerLoader : public engine::LayerLoader {
public:
    static QLayerLoader* create() {
        auto* loader = new QLayerLoader();
        loader->autorelease();
        return loader;
    }
    engine::Node* createNode(engine::Node*, engine::SceneReader*) override { return T::create(); }

protected:
    QLayerLoader() = default;
};

using QCoreLayerLoader = QLayerLoader<QCoreLayer>;
