/*
 * Defines the global module objects and drives the on-screen debug log. Log calls only queue text;
 * the per-frame step turns the whole queue into one window, updates the watched nodes and moves
 * the switch button into the current scene. Button events reach PartLog through relay objects that
 * it owns. `enabled` has to be set before initUtilEnable, which copies it into the log's on state
 * and starts the step.
 */
#include "foundation/Modules.h"

#include <utility>

#include "engine/2d/Label.h"
#include "engine/2d/Layer.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/ui/ControlButton.h"
#include "foundation/KolvButton.h"
#include "foundation/KolvLayer.h"
#include "foundation/KolvNode.h"

using namespace engine;
using engine::extension::Control;
using engine::extension::ControlButton;

// Defines the objects that the header declares extern. A new group needs a line here, one in the
// header, an entry in groupModule's table and a higher bound there.
#define KOLV_GROUP_OBJECT(N) Group##N _group##N;
KOLV_GROUP_OBJECT(1)
KOLV_GROUP_OBJECT(2)
KOLV_GROUP_OBJECT(3)
KOLV_GROUP_OBJECT(4)
KOLV_GROUP_OBJECT(5)
KOLV_GROUP_OBJECT(6)
KOLV_GROUP_OBJECT(7)
KOLV_GROUP_OBJECT(8)
KOLV_GROUP_OBJECT(9)
KOLV_GROUP_OBJECT(10)
KOLV_GROUP_OBJECT(11)
KOLV_GROUP_OBJECT(12)
KOLV_GROUP_OBJECT(13)
KOLV_GROUP_OBJECT(14)
KOLV_GROUP_OBJECT(15)
KOLV_GROUP_OBJECT(16)
KOLV_GROUP_OBJECT(17)
KOLV_GROUP_OBJECT(18)
KOLV_GROUP_OBJECT(19)
KOLV_GROUP_OBJECT(20)
KOLV_GROUP_OBJECT(21)
KOLV_GROUP_OBJECT(22)
KOLV_GROUP_OBJECT(23)
KOLV_GROUP_OBJECT(24)
KOLV_GROUP_OBJECT(25)
#undef KOLV_GROUP_OBJECT

ModuleBase* groupModule(int group) {
    static ModuleBase* const modules[] = {
        &_group1,  &_group2,  &_group3,  &_group4,  &_group5,  &_group6,  &_group7,  &_group8,  &_group9,
        &_group10, &_group11, &_group12, &_group13, &_group14, &_group15, &_group16, &_group17, &_group18,
        &_group19, &_group20, &_group21, &_group22, &_group23, &_group24, &_group25,
    };
    // Group n sits in slot n - 1: group 25 reads modules[24], while 0 and 26 are turned away
    // before the lookup.
    if (group < 1 || group > 25) return nullptr;
    return modules[group - 1];
}

DrovJigsawTest _drovjigsawtest;
DebugTest _dtest;
ReleaseTest _rtest;
Discard13 _discard13;
DebugLog* _dlog = new DebugLog();
PartLog _rlog;

namespace {

// Hands a control button's events to a function.
class ControlRelay : public Ref {
public:
    explicit ControlRelay(std::function<void(Ref*, Control::EventType)> handler)
        : _handler(std::move(handler)) {}
    void onEvent(Ref* sender, Control::EventType event) { _handler(sender, event); }

    static void attach(ControlButton* button, Ref* relay) {
        // Subscribes to the whole event mask, so a handler must pick out the event it wants, as
        // both PartLog handlers do with TOUCH_UP_INSIDE.
        button->addTargetWithActionForControlEvents(
            relay, cccontrol_selector(ControlRelay::onEvent),
            static_cast<Control::EventType>(kolv::button::getAllControlEvent()));
    }

private:
    std::function<void(Ref*, Control::EventType)> _handler;
};

}  // namespace

PartLog::PartLog() {
    for (int level = 1; level <= 4; ++level) partNames[level] = "";
    // `new` leaves each relay with one reference, which this object holds until its destructor.
    // The lambdas capture `this`, so a relay must not fire after that.
    _switchRelay =
        new ControlRelay([this](Ref* sender, Control::EventType event) { clickMainSwitch(sender, event); });
    _closeRelay =
        new ControlRelay([this](Ref* sender, Control::EventType event) { clickCloseLog(sender, event); });
}

PartLog::~PartLog() {
    _switchRelay->release();
    _closeRelay->release();
}

void PartLog::initUtilEnable() {
    ControlButton* button = kolv::button::createDebugButton("调试开关", 30);
    button->setPreferredSize(Size(150, 50));
    ControlRelay::attach(button, _switchRelay);
    button->setPosition(_posInVisibleSize(0.5f, 0.95f));
    button->setOpacity(150);
    // The button is in no scene yet and has to outlive each scene that step() puts it in, so the
    // log holds its own reference.
    button->retain();
    mainSwitch = button;
    logOn = enabled;
    button->setVisible(enabled);
    Director::getInstance()->getScheduler()->scheduleUpdate(this, Scheduler::PRIORITY_NON_SYSTEM_MIN, false,
                                                            [this](float dt) { step(dt); });
}

void PartLog::clickMainSwitch(Ref*, Control::EventType event) {
    if (event != Control::EventType::TOUCH_UP_INSIDE || !enabled) return;
    logOn = !logOn;
}

void PartLog::clickCloseLog(Ref* sender, Control::EventType event) {
    if (event != Control::EventType::TOUCH_UP_INSIDE) return;
    auto* button = dynamic_cast<ControlButton*>(sender);
    if (!button) return;
    // The window comes from the button's user data because logLayer names just the newest one, and
    // a second window can open while the first is still up.
    logLayer = static_cast<Node*>(button->getUserData());
    if (logLayer) logLayer->removeFromParent();
    logLayer = nullptr;
}

void PartLog::visualLog(const std::string& line) {
    if (logOn) lines.push_back(line);
}

void PartLog::visualLog(const std::string& platform, const std::string& event,
                        const std::string& parameters) {
    // Becomes a single three-line entry, so the logOn test keeps or drops it as a whole.
    visualLog("平台:" + platform + "\n事件:" + event + "\n参数:" + parameters);
}

void PartLog::debugNodes(const std::vector<Node*>& nodes) {
    debugNodeList.clear();
    for (Node* node : nodes) {
        node->retain();
        node->setVisible(logOn);
        node->setOpacity(150);
        debugNodeList.push_back(node);
    }
}

void PartLog::setPart(int level, const std::string& name) {
    if (!enabled) return;
    partDepth = level;
    partNames[level] = name;
    // Only levels up to the one just set form the path: "a" at 1 and then "b" at 2 give "a/b/";
    // setting "c" at 1 afterwards gives "c/", though partNames[2] still holds "b". A level not yet
    // named adds an empty part, as in "a//d/".
    partPath.clear();
    for (int i = 1; i <= partDepth; ++i) partPath += partNames[i] + "/";
    engine::log("setPart:%s", partPath.c_str());
}

void PartLog::step(float) {
    Scene* scene = kolv::node::getVisualScene();
    if (logOn && !lines.empty()) {
        std::string text;
        // Everything queued since the last window goes into this one; clearing the list at the end
        // keeps the next frame from opening it again.
        for (const std::string& line : lines) text += line + "\n\n";

        Label* label = Label::createWithSystemFont(text, "Arial", 35);
        label->setTextColor(Color4B(255, 0, 0, 255));
        label->setPosition(_posInVisibleSize(0.5f, 0.5f));
        kolv::node::visualInSize(label, Director::getInstance()->getVisibleSize());

        Label* hint = Label::createWithSystemFont("任意点击关闭", "Arial", 40);
        hint->setPosition(_posInVisibleSize(0.5f, 0.1f));

        ControlButton* close = ControlButton::create();
        kolv::button::unifyTitle(close, "");
        close->setPreferredSize(Director::getInstance()->getVisibleSize());
        close->setPosition(_posInVisibleSize(0.5f, 0.1f));
        close->setEnabled(true);
        ControlRelay::attach(close, _closeRelay);

        LayerColor* window = LayerColor::create(Color4B(0, 0, 0, 150));
        window->setContentSize(Size(_posInVisibleSize(1, 1)));
        logLayer = window;
        window->addChild(label);
        window->addChild(close);
        window->addChild(hint);
        kolv::layer::addShield(window, kolv::layer::ShieldPos::BOTTOM);
        close->setUserData(window);
        if (scene) scene->addChild(window);
        lines.clear();
    }

    // The list holds one reference to each node, so a count of 1 means that nothing else keeps it
    // and it can be let go. Iterating by reference to the pointer lets the slot itself become
    // null, so later frames skip the freed node.
    for (Node*& node : debugNodeList) {
        if (!node) continue;
        if (node->getReferenceCount() > 1) {
            node->setVisible(logOn);
        } else {
            node->release();
            node = nullptr;
        }
    }

    // Moves the button whenever the scene has changed since the last frame. Removal without
    // cleanup keeps its running actions and callbacks.
    if (scene && mainSwitch && mainSwitch->getParent() != scene) {
        mainSwitch->retain();
        mainSwitch->removeFromParentAndCleanup(false);
        scene->addChild(mainSwitch);
        mainSwitch->release();
    }
}
