#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/2d/Layer.h"
#include "engine/base/Types.h"
#include "engine/reader/AnimationManager.h"
#include "engine/reader/CCBMemberVariableAssigner.h"
#include "engine/reader/CCBSelectorResolver.h"
#include "engine/reader/NodeLoader.h"
#include "engine/reader/NodeLoaderListener.h"
#include "engine/ui/Control.h"
#include "foundation/NodeHelpers.h"
#include "framework/QCoreLayer.h"

namespace engine {
class Label;
class NodeLoaderLibrary;
class ParticleSystemQuad;
class Sprite;
class Touch;
}  // namespace engine

class ZarnCoreLoader;

// Scene-file screens of the dice-merge and pipe games: named members (a name bound twice keeps
// its first node) and one click path: any control event routed to "OnClickCCBButton" reports the
// pressed button's tag to _onCoreClick 0.1 s later. Clicks are armed once the file has been read
// and again by resetButton() after each report.
class ZarnCoreLayer : public engine::Layer,
                      public engine::CCBSelectorResolver,
                      public engine::CCBMemberVariableAssigner,
                      public engine::NodeLoaderListener,
                      public engine::AnimationManagerDelegate {
public:
    using EventType = engine::extension::Control::EventType;
    using Managers = std::map<engine::Node*, engine::AnimationManager*>;

    static ZarnCoreLayer* create();

    virtual void OnClickCCBButton(engine::Ref* sender, EventType event);
    // The delayed click report: _onCoreClick with this layer and the clicked button's tag.
    virtual void clickBtnSechel(float delta);

    // Arms the clicks again.
    ZarnCoreLayer* resetButton();
    // _onCoreClick with this layer and -1 after `delay` seconds.
    void clScheduOnce(float delay);
    // Runs the timeline of this layer's file and returns its duration; 0, with a log line, when
    // there is none.
    float playAnim(const std::string& name);
    // The timeline's duration, 0 when there is none.
    float getAnimaTime(const std::string& name);
    // Makes this layer the completion delegate of its timeline manager.
    void setAnimManager(const Managers& managers);

    // Member `name`, null when there is none or (for the typed getters) it is of another kind.
    engine::Node* getNode(const std::string& name);
    engine::Sprite* getSprite(const std::string& name);
    engine::Label* getLabel(const std::string& name);
    ZarnCoreLoader* getCoreLoader(const std::string& name);
    engine::ParticleSystemQuad* getParticle(const std::string& name);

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

    std::function<void(ZarnCoreLayer*, int)> _onCoreClick;
    int _clickedTag = 0;
    bool _clickEnabled = false;
    std::map<std::string, std::function<void()>> _timelineCallbacks;
    std::map<std::string, engine::Node*> _memberNodes;

protected:
    ZarnCoreLayer() = default;
    ~ZarnCoreLayer() override;

    engine::AnimationManager* animationManager() const;
};

// A sub-scene read from its own file (popups, the guide, pipe tiles, home items), with the same
// click path as ZarnCoreLayer and a "play main game" selector.
class ZarnCoreLoader : public engine::Layer,
                       public engine::CCBSelectorResolver,
                       public engine::CCBMemberVariableAssigner,
                       public engine::NodeLoaderListener,
                       public engine::AnimationManagerDelegate {
public:
    using EventType = engine::extension::Control::EventType;
    using Managers = ZarnCoreLayer::Managers;

    static ZarnCoreLoader* create();
    // Reads a file whose root is a "ZarnCoreLoader" with the engine's loaders (or into `library`
    // for LayerWithLib); null when the file cannot be read or its root is of another kind.
    static ZarnCoreLoader* Layer(const std::string& fileName);
    static ZarnCoreLoader* LayerWithLib(const std::string& fileName, engine::NodeLoaderLibrary* library);

    virtual void OnClickCCBButton(engine::Ref* sender, EventType event);
    virtual void clickBtnSechel(float delta);
    void OnClickPlayMainGame(engine::Ref* sender, EventType event);

    ZarnCoreLoader* ResetButton();
    void clScheduOnce(float delay);
    void setAnimManager(const Managers& managers);
    // The timeline's duration after starting it; 0, with a log line, when there is none.
    float playAnim(const std::string& name);
    float getAnimaTime(const std::string& name);
    // Stops every running action of this node.
    void stopAnima();

    engine::Node* getByName(const std::string& name);
    engine::Sprite* getSprite(const std::string& name);
    engine::Label* getLabel(const std::string& name);
    engine::ParticleSystemQuad* getParticle(const std::string& name);
    ZarnCoreLoader* getCoreLoader(const std::string& name);
    // Restarts the emission of the member particle system `name`.
    void resetParticle(const std::string& name);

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

    std::function<void(ZarnCoreLoader*, int)> _onCoreClick;
    std::function<void()> onPlayMainGame;
    int _clickedTag = 0;
    bool _clickEnabled = false;
    std::map<std::string, std::function<void()>> _timelineCallbacks;
    std::map<std::string, engine::Node*> _memberNodes;

protected:
    ZarnCoreLoader() = default;
    ~ZarnCoreLoader() override;

    engine::AnimationManager* animationManager() const;
};

// A button layer of those games: press ("down") and release ("up") timelines and, after a
// release inside, the pressed button's tag reported 0.05 s later.
class ZarnCoreButton : public ZarnCoreLayer {
public:
    static ZarnCoreButton* create();
    // Reads a button file ("ZarnCoreButton" and "QCoreLoader" roots are made as buttons); null
    // when the file cannot be read or its root is of another kind.
    static ZarnCoreLayer* Layer(const std::string& fileName);

    ZarnCoreButton* setButtonEnable(bool enabled);
    bool isButtonEnable() const { return _buttonEnabled; }

    void OnClickCCBButton(engine::Ref* sender, EventType event) override;
    void clickBtnSechel(float delta) override;

    bool onAssignCCBMemberVariable(engine::Ref* target, const std::string& memberVariableName,
                                   engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;

    ZarnCoreLayer* _linkedLayer = nullptr;
    int _lastButtonEvent = 0;
    bool _pressed = false;
    bool _buttonEnabled = true;

protected:
    ZarnCoreButton() = default;

private:
    void playPressTimeline(const std::string& name);
};

using ZarnCoreLoaderLoader = QLayerLoader<ZarnCoreLoader>;
using ZarnCoreButtonLoader = QLayerLoader<ZarnCoreButton>;

// Touch helpers of these games. The hit test takes the rectangle (0, 0)-(width, height) in the
// node's space, edges included: `size` when `useSize`, else the content size.
bool isTouchedInNodeForZarn(engine::Node* node, engine::Touch* touch, bool useSize, const engine::Size& size);
// As addSingleTouchListener, addSwallowTouchToNode and setNodeUserEnable.
engine::EventListenerTouchOneByOne* addSingleTouchListenerForZarn(engine::Node* node,
                                                                  const TouchBeganFunc& began,
                                                                  const TouchFunc& moved,
                                                                  const TouchFunc& ended,
                                                                  const TouchFunc& cancelled, bool swallow);
engine::EventListenerTouchOneByOne* addSwallowTouchToNodeForZarn(engine::Node* node,
                                                                 const TouchBeganFunc& began,
                                                                 const TouchFunc& ended, bool insideOnly,
                                                                 const TouchFunc& cancelled);
void setNodeUserEnableForZarn(engine::Node* node, bool enabled);
