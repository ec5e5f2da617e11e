/*
 * Drives the director frame by frame and checks what happens in which order: scene switches,
 * queued functions, timers, actions and the draining of the autorelease pool. Two helper classes,
 * a node and an action, write their life cycle into a log owned by the test, and the tests compare
 * that log with the exact expected sequence. The later tests check the arithmetic of the design
 * resolution policies and the state kept by the view. Objects are autoreleased on creation, so one
 * that must survive a frame needs a parent, a running owner or its own retain.
 */
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/2d/Action.h"
#include "engine/2d/ActionManager.h"
#include "engine/2d/Node.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/GLView.h"

using namespace engine;

namespace {

// Reports its life cycle to a shared log.
class Tracked : public Node {
public:
    // The node keeps a bare pointer to the log and writes to it even from its destructor, so the
    // log must outlive the node.
    static Tracked* create(const std::string& name, std::vector<std::string>* log) {
        auto* n = new Tracked();
        n->_label = name;
        n->_log = log;
        n->autorelease();
        return n;
    }
    void onEnter() override {
        // The base call comes first and passes the event on to the children, so a child logs
        // before its parent. onExit follows the same order.
        Node::onEnter();
        _log->push_back(_label + ":enter");
    }
    void onExit() override {
        Node::onExit();
        _log->push_back(_label + ":exit");
    }
    // Runs before the destructor of Node lets go of the children, which is why "layer:freed" comes
    // before "child:freed" in the expected log.
    ~Tracked() override { _log->push_back(_label + ":freed"); }

private:
    std::string _label;
    std::vector<std::string>* _log = nullptr;
};

// Counts its steps; finishes after `steps` of them.
class CountingAction : public ActionInterval {
public:
    // An action of n steps lasts n - 1 seconds when frames are one second long: 3 steps give a
    // duration of 2 and the progress values 0, 0.5 and 1.
    static CountingAction* create(int steps, std::vector<std::string>* log) {
        auto* a = new CountingAction();
        a->initWithDuration(static_cast<float>(steps - 1));  // the first step is time 0
        a->_log = log;
        a->autorelease();
        return a;
    }
    // to_string writes six decimals; four characters keep "0.50" and hide rounding noise.
    void update(float t) override { _log->push_back("t=" + std::to_string(t).substr(0, 4)); }
    void stop() override {
        _log->push_back("stop");
        ActionInterval::stop();
    }
    // The tests run the action itself and neither copy nor reverse it, so both return null.
    CountingAction* clone() const override { return nullptr; }
    CountingAction* reverse() const override { return nullptr; }

private:
    std::vector<std::string>* _log = nullptr;
};

using Log = std::vector<std::string>;

}  // namespace

using DirectorTest = EngineFixture;

TEST_F(DirectorTest, ReplacingTheSceneReleasesTheOldTree) {
    Log log;
    Director* director = Director::getInstance();
    Scene* first = Scene::create();
    Node* layer = Tracked::create("layer", &log);
    layer->addChild(Tracked::create("child", &log));
    first->addChild(layer);
    int firedOld = 0;
    layer->schedule([&](float) { ++firedOld; }, "tick");
    director->replaceScene(first);
    frames(1);
    EXPECT_EQ(director->getRunningScene(), first);
    EXPECT_EQ(log, (Log{"child:enter", "layer:enter"}));

    // Two replacements in one frame: only the last one runs; the other is freed unseen.
    Scene* skipped = Scene::create();
    skipped->addChild(Tracked::create("skipped", &log));
    Scene* second = Scene::create();
    second->addChild(Tracked::create("next", &log));
    // The director lets go of this scene as soon as the next call replaces it, so it is never
    // entered and logs neither enter nor exit.
    director->replaceScene(skipped);
    director->replaceScene(second);
    EXPECT_EQ(director->getRunningScene(), first) << "switches at the end of the frame";
    log.clear();
    // Only the difference counts, so the test does not depend on whether the timer fired in the
    // frame that brought the scene in.
    const int firedBefore = firedOld;
    frames(1);
    EXPECT_EQ(director->getRunningScene(), second);
    // The old scene still gets its timers in the frame that ends with the switch, and none after
    // it.
    EXPECT_EQ(firedOld, firedBefore + 1);
    // The old tree exits and is freed before the new one enters. The skipped node goes last
    // because the autorelease pool still holds it until it is drained after the switch.
    EXPECT_EQ(log,
              (Log{"child:exit", "layer:exit", "layer:freed", "child:freed", "next:enter", "skipped:freed"}));
    frames(2);
    EXPECT_EQ(firedOld, firedBefore + 1);
    // The timer of the freed layer must leave the scheduler too; its callback refers to a node
    // that is gone.
    EXPECT_EQ(director->getScheduler()->getTimerCount(), 0u);
    // The node "next" is still in the running scene and logs its exit and its end. The log is a
    // local variable, so it would be gone by the time the fixture is torn down.
    director->reset();  // before the log goes
}

TEST_F(DirectorTest, FrameOrderAndAutoreleaseDrain) {
    Director* director = Director::getInstance();
    Log log;
    Node* node = Node::create();
    scene->addChild(node);
    director->getScheduler()->performFunctionInEngineThread([&] { log.push_back("queued"); });
    node->scheduleOnce([&](float) { log.push_back("timer"); }, 0.f, "once");
    node->runAction(CountingAction::create(2, &log));
    Node* loose = Node::create();
    loose->retain();
    // One reference from the creation, which the pool will drop, and one from retain.
    EXPECT_EQ(loose->getReferenceCount(), 2u);
    frames(1, 1.f);
    EXPECT_EQ(loose->getReferenceCount(), 1u) << "the pool is drained after the frame";
    loose->release();
    // Within a frame, queued functions run first, then timers, then actions. The action's first
    // step has progress 0 although the frame lasted a second.
    EXPECT_EQ(log, (Log{"queued", "timer", "t=0.00"}));
    frames(1, 1.f);
    // The action ends in the second frame, and neither the queued function nor the one-shot timer
    // runs again.
    EXPECT_EQ(log, (Log{"queued", "timer", "t=0.00", "t=1.00", "stop"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(DirectorTest, StoppedAnimationRunsNoFrames) {
    Director* director = Director::getInstance();
    int fired = 0;
    scene->schedule([&](float) { ++fired; }, "tick");
    director->stopAnimation();
    frames(3, 1.f);
    EXPECT_EQ(fired, 0);
    // The frame counter stands still as well, so a stopped director skips the whole frame and not
    // only the timers.
    EXPECT_EQ(director->getTotalFrames(), 0u);
    director->startAnimation();
    frames(2, 1.f);
    // Exactly two: the three frames passed while stopped are not made up for.
    EXPECT_EQ(fired, 2);
}

TEST_F(DirectorTest, ActionsPauseWithTheirNodeAndMayRemoveThemselves) {
    Log log;
    Node* node = Node::create();
    // The node spends frames without a parent, and only this reference keeps it alive when the
    // pool is drained. The release at the end of the test matches it.
    node->retain();
    node->runAction(CountingAction::create(3, &log));
    frames(2, 1.f);
    EXPECT_TRUE(log.empty()) << "not running";
    scene->addChild(node);
    frames(1, 1.f);
    // Passing false keeps the actions attached but paused, so the next three frames add no step.
    node->removeFromParentAndCleanup(false);
    frames(3, 1.f);
    scene->addChild(node);
    frames(5, 1.f);
    // One step came before the removal and two after the return. Progress resumes at 0.50 and does
    // not jump over the time spent outside the scene.
    EXPECT_EQ(log, (Log{"t=0.00", "t=0.50", "t=1.00", "stop"}));

    // An action that stops every action of its target from inside its own step.
    struct Stopper : CountingAction {
        void update(float) override { getTarget()->stopAllActions(); }
    };
    auto* stopper = new Stopper();
    // Five seconds is longer than the two frames below, so the action cannot have ended by itself.
    stopper->initWithDuration(5);
    stopper->autorelease();
    node->runAction(stopper);
    // Added after the stopper, so its turn would come later in the same frame, when the list has
    // already been emptied.
    node->runAction(CountingAction::create(3, &log));
    log.clear();
    frames(2, 1.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    // The second action has neither stepped nor received stop(), since both would have been
    // logged.
    EXPECT_TRUE(log.empty());
    node->removeFromParent();
    node->release();
}

TEST_F(DirectorTest, DesignResolutionPolicies) {
    struct Case {
        ResolutionPolicy policy;
        Size design, visible;
        Vec2 origin;
        Vec2 topLeftPixelInDesign;
    };
    // A 750x1334 window for a 640x1136 design.
    const float sh = 1334.f / 1136.f, sw = 750.f / 640.f;
    // NO_BORDER takes the larger scale: 750 / 1.1743 = 638.68 units are visible, and the origin
    // moves in by 0.66. SHOW_ALL takes the smaller one and leaves 2.75 pixels free, half of them
    // above the design, so the top pixel lies at 1137.17. The fixed policies round the free side
    // up, 638.68 to 639 and 1138.35 to 1139, and centre the small overhang.
    const Case cases[] = {
        {ResolutionPolicy::EXACT_FIT, Size(640, 1136), Size(640, 1136), Vec2(0, 0), Vec2(0, 1136)},
        {ResolutionPolicy::NO_BORDER, Size(640, 1136), Size(750 / sh, 1136), Vec2((640 - 750 / sh) / 2, 0),
         Vec2((640 - 750 / sh) / 2, 1136)},
        {ResolutionPolicy::SHOW_ALL, Size(640, 1136), Size(640, 1136), Vec2(0, 0),
         Vec2(0, 1136 + (1334 - 1136 * sw) / 2 / sw)},
        {ResolutionPolicy::FIXED_HEIGHT, Size(639, 1136), Size(639, 1136), Vec2(0, 0),
         Vec2((639 * sh - 750) / 2 / sh, 1136)},
        {ResolutionPolicy::FIXED_WIDTH, Size(640, 1139), Size(640, 1139), Vec2(0, 0),
         Vec2(0, 1139 - (1139 * sw - 1334) / 2 / sw)},
    };
    for (const auto& c : cases) {
        GLView* view = GLView::createWithRect("policy", Rect(0, 0, 750, 1334));
        Director::getInstance()->setOpenGLView(view);
        view->setDesignResolutionSize(640, 1136, c.policy);
        const int id = static_cast<int>(c.policy);
        EXPECT_EQ(Director::getInstance()->getWinSize(), c.design) << id;
        EXPECT_NEAR(Director::getInstance()->getVisibleSize().width, c.visible.width, 1e-3) << id;
        EXPECT_NEAR(Director::getInstance()->getVisibleSize().height, c.visible.height, 1e-3) << id;
        EXPECT_NEAR(Director::getInstance()->getVisibleOrigin().x, c.origin.x, 1e-3) << id;
        EXPECT_NEAR(Director::getInstance()->getVisibleOrigin().y, c.origin.y, 1e-3) << id;
        // The window's origin is its top left corner with y pointing down, while design space has
        // y pointing up, so this checks the flip, the scale and the offset together.
        const Vec2 p = Director::getInstance()->convertToGL(Vec2(0, 0));
        EXPECT_NEAR(p.x, c.topLeftPixelInDesign.x, 1e-2) << id;
        EXPECT_NEAR(p.y, c.topLeftPixelInDesign.y, 1e-2) << id;
        const Vec2 back = Director::getInstance()->convertToUI(p);
        EXPECT_NEAR(back.x, 0, 1e-2) << id;
        EXPECT_NEAR(back.y, 0, 1e-2) << id;
    }

    // The frame can change later; the policy is applied again.
    GLView* view = Director::getInstance()->getOpenGLView();
    view->setDesignResolutionSize(640, 1136, ResolutionPolicy::FIXED_HEIGHT);
    // With the height fixed at 1136 the scale becomes 1, so the design width follows the new frame
    // width of 1136.
    view->setFrameSize(1136, 1136);
    EXPECT_EQ(Director::getInstance()->getWinSize(), Size(1136, 1136));
}

TEST_F(DirectorTest, ScissorAndContextAttributesAreRecorded) {
    GLView* view = Director::getInstance()->getOpenGLView();
    EXPECT_FALSE(view->isScissorEnabled());
    view->setScissorEnabled(true);
    view->setScissorInPoints(10, 20, 30, 40);
    EXPECT_TRUE(view->isScissorEnabled());
    EXPECT_EQ(view->getScissorRect(), Rect(10, 20, 30, 40));

    GLContextAttrs attrs;
    attrs.alphaBits = 0;
    attrs.multisamplingCount = 4;
    GLView::setGLContextAttrs(attrs);
    EXPECT_EQ(GLView::getGLContextAttrs().alphaBits, 0);
    EXPECT_EQ(GLView::getGLContextAttrs().multisamplingCount, 4);
    // The attributes are static and shared by all views, so the defaults are put back for the
    // tests that run later.
    GLContextAttrs defaults;
    GLView::setGLContextAttrs(defaults);
}
