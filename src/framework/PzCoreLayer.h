#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>

#include "engine/2d/Layer.h"
#include "engine/base/Value.h"
#include "engine/reader/AnimationManager.h"
#include "engine/reader/CCBMemberVariableAssigner.h"
#include "engine/reader/CCBSelectorResolver.h"
#include "engine/reader/NodeLoader.h"
#include "engine/reader/NodeLoaderListener.h"
#include "engine/ui/Control.h"
#include "framework/QCoreLayer.h"

namespace engine {
class Label;
class ParticleSystemQuad;
class Sprite;
namespace ui {
class Scale9Sprite;
}
}  // namespace engine

// The scene-file layer base of the drop game: named members with typed getters, the scene file's
// custom properties, press/release timelines with a click report 0.05 s after a release inside,
// and timelines played by name with a completion callback. A member name bound twice keeps its
// first node; a completion callback registered while one is pending for that name is dropped.
class PzCoreLayer : public engine::Layer,
                    public engine::CCBSelectorResolver,
                    public engine::CCBMemberVariableAssigner,
                    public engine::NodeLoaderListener,
                    public engine::AnimationManagerDelegate {
public:
    using EventType = engine::extension::Control::EventType;

    static PzCoreLayer* create();

    // Press ("down"), release ("up") and, after a release inside, the click report.
    virtual void OnClickCCBButton(engine::Ref* sender, EventType event);
    // Calls the two optional button hooks.
    virtual void OnClickButton(engine::Ref* sender, EventType event);
    // The delayed click report: _onCoreClick with this layer and its own tag.
    virtual void clickBtnSechel(float delta);
    // A member layer reported a click; the base passes it on through _onCoreClick.
    virtual void OnClickCoreButton(PzCoreLayer* layer, int tag);
    // Runs the timeline and returns its duration; 0 (nothing runs) when there is none.
    virtual float playAnimation(const std::string& name);
    // Runs the timeline; `callback` runs when it completes, and with `block` the layer's touches
    // are off until then. Without such a timeline the callback runs at once. Returns the
    // timeline's duration.
    virtual float playAniCallBack(const std::string& name, const std::function<void()>& callback, bool block);
    // The timeline's duration; 0, with a log line, when there is none.
    virtual float getAnimationTime(const std::string& name);
    // Member `name` as that kind, null when there is none or it is of another kind.
    virtual engine::Node* getNode(const std::string& name, bool flag = false);
    virtual engine::Sprite* getSprite(const std::string& name, bool flag = false);
    virtual engine::Label* getLabel(const std::string& name, bool flag = false);
    virtual engine::ParticleSystemQuad* getParticleSystemQuad(const std::string& name, bool flag = false);
    virtual PzCoreLayer* getPzCoreLayer(const std::string& name, bool flag = false);
    virtual engine::ui::Scale9Sprite* getScale9Sprite(const std::string& name, bool flag = false);
    // A copy of the custom property, the null value when there is none.
    virtual engine::Value getPzCustomProperty(const std::string& name);
    virtual void setPzCustomProperty(const std::string& name, const engine::Value& value);
    virtual void setPzSpriteFrame(const std::string& name, const std::string& frameName);
    virtual void setPzNodeVisible(const std::string& name, bool visible);
    virtual void setPzLableStr(const std::string& name, const std::string& text);

    // Off: a touch-eating child over the layer's content box; on: removes it.
    void setUserInteractEnabled(bool enabled);

    // Reader callbacks.
    bool onAssignCCBMemberVariable(engine::Ref* target, const std::string& memberVariableName,
                                   engine::Node* node) override;
    bool onAssignCCBCustomProperty(engine::Ref* target, const std::string& memberVariableName,
                                   const engine::Value& value) override;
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

    int _clickedTag = 0;
    bool _clickEnabled = true;
    engine::AnimationManager* _animationManager = nullptr;
    std::map<std::string, engine::Node*> _memberNodes;
    std::map<std::string, engine::Value> _customProperties;
    int _lastButtonEvent = 0;
    bool _pressed = false;
    std::map<std::string, std::function<void()>> _timelineCallbacks;
    bool _inputEnabled = true;
    std::function<void(PzCoreLayer*, int)> _onCoreClick;
    std::function<void(PzCoreLayer*, engine::Ref*, EventType)> _onButtonWithLayer;
    std::function<void(engine::Ref*, EventType)> _onButton;
    PzCoreLayer* _linkedLayer = nullptr;

protected:
    PzCoreLayer() = default;
    ~PzCoreLayer() override;

private:
    void playButtonTimeline(const std::string& name);

    // Timelines whose completion callback is running, and those of them that a blocking
    // registration made during the callback must give the touches back for.
    std::set<std::string> _completingTimelines;
    std::set<std::string> _restoreTouchesAfter;
};

// Scene-file loader of "PzCoreLayer".
using PzCoreLayerLoader = QLayerLoader<PzCoreLayer>;
