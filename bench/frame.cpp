// One frame of a large scene: 10,000 nodes, 2,000 running actions and 500 keyed timers.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/2d/ActionInterval.h"
#include "engine/2d/ActionManager.h"
#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/GLView.h"

using namespace engine;

namespace {

constexpr int kGroups = 100;
constexpr int kNodesPerGroup = 99;  // 100 groups + 9,900 leaves = 10,000 nodes below the scene
constexpr int kActions = 2000;
constexpr int kTimers = 500;

// Incremented from the timer callbacks that buildScene() schedules, so each callback has an effect
// outside itself.
long long g_timerRuns = 0;

// Resets the director before building, so nothing from an earlier run remains, and installs the
// view before the scene is run.
void buildScene() {
    Director* director = Director::getInstance();
    director->reset();
    director->setOpenGLView(GLView::createWithRect("bench", Rect(0, 0, 640, 1136)));
    Scene* scene = Scene::create();
    int actions = 0, timers = 0;
    for (int g = 0; g < kGroups; ++g) {
        Node* group = Node::create();
        // Groups fill a 10 by 10 grid of 64x113 cells: group 37 lands at x = 7 * 64 = 448, y = 3 *
        // 113 = 339.
        group->setPosition(static_cast<float>(g % 10) * 64.f, static_cast<float>(g / 10) * 113.f);
        group->setContentSize(Size(64, 113));
        scene->addChild(group, g % 3);
        for (int i = 0; i < kNodesPerGroup; ++i) {
            Node* leaf = Node::create();
            leaf->setContentSize(Size(8, 8));
            leaf->setAnchorPoint(Vec2(0.5f, 0.5f));
            leaf->setPosition(static_cast<float>(i % 8) * 8.f, static_cast<float>(i / 8) * 8.f);
            leaf->setRotation(static_cast<float>(i));
            group->addChild(leaf, i % 5);
            // Running index of the leaf over all groups, 0 to 9,899. Every fourth leaf is a
            // candidate for an action (2,475 of them) and every nineteenth for a timer (522), so
            // both caps are reached before the leaves run out.
            const int n = g * kNodesPerGroup + i;
            if (actions < kActions && n % 4 == 0) {
                ActionInterval* action = nullptr;
                // Four kinds of action in equal shares. Each is wrapped in RepeatForever so that
                // the load stays constant however many frames are measured, and the two moves
                // cancel out so nodes do not drift.
                switch (actions % 4) {
                    case 0:
                        action = RepeatForever::create(RotateBy::create(1.f, 360.f));
                        break;
                    case 1:
                        action = RepeatForever::create(Sequence::create(MoveBy::create(0.5f, Vec2(4, 0)),
                                                                        MoveBy::create(0.5f, Vec2(-4, 0))));
                        break;
                    case 2:
                        action = RepeatForever::create(
                            Sequence::create(ScaleTo::create(0.3f, 1.5f), ScaleTo::create(0.3f, 1.f)));
                        break;
                    default:
                        action = RepeatForever::create(
                            Sequence::create(FadeTo::create(0.4f, 64), FadeTo::create(0.4f, 255)));
                        break;
                }
                leaf->runAction(action);
                ++actions;
            }
            if (timers < kTimers && n % 19 == 0) {
                const float interval = timers % 2 ? 0.f : 0.1f;
                // The running number gives each timer its own key; even ones use 0.1 s, odd ones
                // 0.
                leaf->schedule([](float) { ++g_timerRuns; }, interval, "bench_" + std::to_string(timers));
                ++timers;
            }
        }
    }
    director->runWithScene(scene);
    director->mainLoop(1.f / 60.f);  // first visit computes every transform
}

void BM_Frame(benchmark::State& state) {
    buildScene();
    Director* director = Director::getInstance();
    // A fixed time step keeps the simulated time per iteration independent of how fast the machine
    // is.
    for (auto _ : state) director->mainLoop(1.f / 60.f);
    // Both counts must be read before the reset below.
    state.counters["actions"] =
        static_cast<double>(director->getActionManager()->getNumberOfRunningActions());
    state.counters["timers"] = static_cast<double>(director->getScheduler()->getTimerCount());
    director->reset();
}

}  // namespace

BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
