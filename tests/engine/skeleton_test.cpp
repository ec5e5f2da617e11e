/*
 * Checks loading, playback, notifications and posing of a skeleton node, using a small fixture
 * skeleton copied into a temporary asset folder. Most playback tests advance the node by hand in
 * steps of 1/60 s and log each notification with the index of the update that delivered it. An
 * animation call changes the track at once, while its start and end notifications wait for the
 * next update, so expected lists follow delivery order. One test lets the engine's frame loop
 * drive the node instead, and others look at error handling, bones, slots and skins.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Log.h"
#include "engine/renderer/TextureCache.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "resource_test_support.h"

using engine::SkeletonAnimation;
using engine::SkeletonEvent;
using engine::TrackEntry;

namespace {

// Reads the bytes unchanged, which the PNG needs. A file that cannot be opened gives an empty
// string.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(GAME_FIXTURES_DIR) + "/engine/skeleton/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fixture skeleton "cat" (see tests/fixtures/engine/skeleton/cat.json):
//   walk  1.0 s, "step" at 0.25 ("left") and 0.75 ("right"), root x 0 -> 100
//   jump  0.5 s, "meow" (int 3) at its end, body y 10 -> 40 -> 10, head hidden from 0.25
//   idle  0.5 s, no events;  blink  0 s, "meow" at 0
class SkeletonTest : public EngineFixture {
protected:
    // An event at time t falls in update t * 60 - 1, because updates count from 0: 0.25 s is 15
    // updates, so index 14.
    static constexpr float kDt = 1.f / 60.f;

    // Copies the fixtures into the sandbox, so tests can add altered files next to them without
    // touching the originals. The sandbox is a member and therefore exists before this runs.
    void SetUp() override {
        EngineFixture::SetUp();
        for (const char* name : {"cat.json", "cat.atlas", "cat0.png"})
            sandbox.assets.write(name, fixture(name));
    }
    // Drops the cached textures before the base fixture shuts down, so a later test loads cat0.png
    // from its own sandbox.
    void TearDown() override {
        engine::TextureCache::destroyInstance();
        EngineFixture::TearDown();
    }

    // Uses EXPECT because gtest's ASSERT macros need a function that returns void.
    SkeletonAnimation* create(float scale = 1.f) {
        SkeletonAnimation* node = SkeletonAnimation::createWithJsonFile("cat.json", "cat.atlas", scale);
        EXPECT_NE(node, nullptr);
        return node;
    }

    // Records every notification of the node as "<update>:<kind>:<animation>[:<event>]".
    void record(SkeletonAnimation* node) {
        // These listeners capture the fixture, so they write to the same notes as listeners on
        // other nodes of the test.
        node->setStartListener([this](TrackEntry* e) { add("start", e); });
        node->setEndListener([this](TrackEntry* e) { add("end", e); });
        node->setCompleteListener([this](TrackEntry* e) { add("complete", e); });
        node->setEventListener([this](TrackEntry* e, const SkeletonEvent& ev) { add("event", e, ev.name); });
    }
    // The prefix is the index of the update in progress, since updates() raises the counter only
    // after the update returns.
    void add(const char* kind, TrackEntry* e, const std::string& extra = "") {
        notes.push_back(std::to_string(step) + ":" + kind + ":" + e->getAnimationName() +
                        (extra.empty() ? "" : ":" + extra));
    }
    // Manual updates, numbered from 0.
    void updates(SkeletonAnimation* node, int n) {
        // The counter carries on across calls, so two calls in a row number their updates without
        // a gap. Tests that want to start again from 0 reset it themselves.
        for (int i = 0; i < n; ++i, ++step) node->update(kDt);
    }

    resource_test::FileSandbox sandbox;
    std::vector<std::string> notes;
    int step = 0;
};

TEST_F(SkeletonTest, MissingOrMalformedFilesGiveNull) {
    std::string good = fixture("cat.json");
    // Changes the first match only. The text must occur in cat.json: otherwise find() gives npos
    // and replace() throws std::out_of_range.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    sandbox.assets.write("cat.skel", good);
    // The region has a name but no rectangle, which is the word expected in the log.
    sandbox.assets.write("broken.atlas",
                         "{\"pages\": [{\"image\": \"cat0.png\", \"regions\": [{\"name\": \"x\"}]}]}");
    // Each case breaks one thing and names a piece of text that the log must contain, so a load
    // that fails for another reason does not pass. Cutting a duration from 0.5 to 0.4, for
    // example, leaves a key behind the end.
    struct Case {
        const char* name;
        std::string skeleton;  // written as "case.json"; empty: use `file`
        const char* file;
        const char* atlas;
        const char* logged;
    } cases[] = {
        {"missing skeleton", "", "nothing.json", "cat.atlas", "nothing.json"},
        {"missing atlas", "", "cat.json", "nothing.atlas", "nothing.atlas"},
        {"bad atlas", "", "cat.json", "broken.atlas", "rect"},
        {"not JSON", "{\"bones\": [", "case.json", "cat.atlas", "case.json"},
        {"no bones", "{\"slots\": []}", "case.json", "cat.atlas", "bones"},
        {"unknown parent", replaced("\"parent\": \"root\"", "\"parent\": \"head\""), "case.json", "cat.atlas",
         "parent"},
        {"region not in atlas", replaced("\"body_yellow\"", "\"body_blue\""), "case.json", "cat.atlas",
         "body_blue"},
        {"keys out of order", replaced("[[0, 0], [1, 100]]", "[[1, 0], [0, 100]]"), "case.json", "cat.atlas",
         "time order"},
        {"key after the end", replaced("\"duration\": 0.5,", "\"duration\": 0.4,"), "case.json", "cat.atlas",
         "after the duration"},
    };
    for (const auto& c : cases) {
        if (!c.skeleton.empty()) sandbox.assets.write("case.json", c.skeleton);
        // Created anew for each case, so a message logged by an earlier one cannot satisfy the
        // check.
        engine::LogCapture capture;
        EXPECT_EQ(SkeletonAnimation::createWithJsonFile(c.file, c.atlas, 1.f), nullptr) << c.name;
        EXPECT_TRUE(capture.contains(c.logged)) << c.name;
    }
    // Both creators read the same format, whatever the extension.
    EXPECT_NE(SkeletonAnimation::createWithBinaryFile("cat.skel", "cat.atlas", 1.f), nullptr);
    // The .skel file holds the same JSON text as cat.json, and both creators have to accept it.
    EXPECT_NE(SkeletonAnimation::createWithJsonFile("cat.skel", "cat.atlas", 1.f), nullptr);
}

TEST_F(SkeletonTest, EventsAndCompletionFallOnTheirFrames) {
    // At normal speed walk's events at 0.25 and 0.75 s and its end at 1 s give updates 14, 44 and
    // 59. At double speed 0.25 s takes 7.5 updates, so the event comes in the eighth, index 7;
    // 0.75 s takes 22.5, giving index 22. An event on the last key of a loop comes before that
    // pass's completion and does not fire again at the start of the next pass.
    struct Case {
        const char* animation;
        bool loop;
        float timeScale;
        int steps;
        std::vector<std::string> expected;
    } cases[] = {
        {"walk",
         false,
         1.f,
         90,
         {"0:start:walk", "14:event:walk:step", "44:event:walk:step", "59:complete:walk"}},
        {"walk",
         false,
         2.f,
         40,
         {"0:start:walk", "7:event:walk:step", "22:event:walk:step", "29:complete:walk"}},
        {"jump",
         true,
         1.f,
         60,
         {"0:start:jump", "29:event:jump:meow", "29:complete:jump", "59:event:jump:meow",
          "59:complete:jump"}},
        // A zero-length animation: its events and its end in the first update, once.
        {"blink", false, 1.f, 5, {"0:start:blink", "0:event:blink:meow", "0:complete:blink"}},
    };
    for (const auto& c : cases) {
        SkeletonAnimation* node = create();
        record(node);
        node->setTimeScale(c.timeScale);
        // Each case uses a new node, so the log and the numbering start again with it.
        notes.clear();
        step = 0;
        TrackEntry* entry = node->setAnimation(0, c.animation, c.loop);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(notes.empty());  // delivered by the next update
        updates(node, c.steps);
        EXPECT_EQ(notes, c.expected) << c.animation << " x" << c.timeScale;
        EXPECT_EQ(node->getCurrent(0), entry);  // a finished entry stays current
    }
}

TEST_F(SkeletonTest, EventPayloadAndEntryListeners) {
    SkeletonAnimation* node = create();
    std::vector<SkeletonEvent> events;
    std::vector<std::string> order;
    TrackEntry* walk = node->setAnimation(0, "walk", false);
    // Set after the animation was started, yet in time, because events are delivered by later
    // updates.
    walk->setEventListener([&](TrackEntry*, const SkeletonEvent& e) {
        events.push_back(e);
        order.push_back("entry");
    });
    node->setEventListener([&](TrackEntry*, const SkeletonEvent&) { order.push_back("node"); });
    updates(node, 60);
    // Stops the test before the indexing below if an event is missing.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].stringValue, "left");
    EXPECT_FLOAT_EQ(events[0].time, 0.25f);
    EXPECT_FLOAT_EQ(events[0].floatValue, 0.5f);  // the declared default
    EXPECT_EQ(events[1].stringValue, "right");
    // For each event the entry's own listener is called before the node's.
    EXPECT_EQ(order, (std::vector<std::string>{"entry", "node", "entry", "node"}));

    // Replaces walk on the track. The listener above belongs to walk's entry, so jump needs its
    // own.
    TrackEntry* jump = node->setAnimation(0, "jump", false);
    int meow = 0;
    jump->setEventListener([&](TrackEntry*, const SkeletonEvent& e) { meow = e.intValue; });
    updates(node, 30);
    EXPECT_EQ(meow, 3);  // the key's own value over the declared 1
}

TEST_F(SkeletonTest, QueuedAnimationsTakeOverAtTheEndOfThePass) {
    SkeletonAnimation* node = create();
    record(node);
    node->setAnimation(0, "jump", false);
    // With a delay of 0 the entry starts in the update where the one before it ends: jump ends at
    // 29, so walk's events come 15 and 45 updates later, at 44 and 74, and its end 60 later, at
    // 89.
    node->addAnimation(0, "walk", false, 0.f);
    node->addAnimation(0, "idle", false, 0.25f);
    node->addAnimation(1, "blink", false, 0.5f);  // an empty track: starts after its delay
    updates(node, 120);
    // Within update 29 the notes of track 0 come before those of track 1. Idle starts at 89 + 15 =
    // 104 and needs 30 updates, so 120 updates are too few for its completion.
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "0:start:jump",
                         "29:event:jump:meow",
                         "29:complete:jump",
                         "29:end:jump",
                         "29:start:walk",
                         "29:start:blink",
                         "29:event:blink:meow",
                         "29:complete:blink",
                         "44:event:walk:step",
                         "74:event:walk:step",
                         "89:complete:walk",
                         "104:end:walk",  // 0.25 s after the end of walk
                         "104:start:idle",
                     }));
    EXPECT_EQ(node->getCurrentAnimationName(0), "idle");

    // After a looping entry, the next one waits for the end of the pass in progress.
    notes.clear();
    step = 0;
    // Idle is still playing, so its end is reported first, in the same update as walk's start.
    node->setAnimation(0, "walk", true);
    // 80 updates are 1.33 s, a third into the second pass. The jump queued next has to wait for 2
    // s, which is update 119, not start at once.
    updates(node, 80);  // into the second pass
    node->addAnimation(0, "jump", false);
    updates(node, 50);
    EXPECT_EQ(notes, (std::vector<std::string>{"0:end:idle", "0:start:walk", "14:event:walk:step",
                                               "44:event:walk:step", "59:complete:walk", "74:event:walk:step",
                                               "104:event:walk:step", "119:complete:walk", "119:end:walk",
                                               "119:start:jump"}));
}

TEST_F(SkeletonTest, ReplacingAndClearingTracks) {
    SkeletonAnimation* node = create();
    record(node);
    // An unknown name gives null and leaves the empty track empty.
    EXPECT_EQ(node->setAnimation(0, "fly", true), nullptr);
    EXPECT_EQ(node->getCurrent(0), nullptr);

    node->setAnimation(0, "walk", true);
    node->addAnimation(0, "jump", false);
    updates(node, 10);
    TrackEntry* idle = node->setAnimation(0, "idle", false);  // the queued jump never starts
    EXPECT_EQ(node->setAnimation(0, "fly", false), nullptr);  // an unknown name leaves the track
    EXPECT_EQ(node->getCurrent(0), idle);
    EXPECT_EQ(node->getCurrentAnimationName(0), "idle");
    EXPECT_FLOAT_EQ(node->getCurrentAnimationDuration(0), 0.5f);
    updates(node, 40);
    node->setAnimation(1, "walk", false);
    // The getters show empty tracks straight away. The notifications follow with the next update.
    node->clearTracks();
    EXPECT_EQ(node->getCurrent(0), nullptr);
    EXPECT_EQ(node->getCurrentAnimationName(1), "");
    EXPECT_FLOAT_EQ(node->getCurrentAnimationDuration(0), 0.f);
    updates(node, 1);
    // Walk on track 1 was started and cleared between two updates, yet both its start and its end
    // are reported at 50. Idle began at update 10 and lasts 30 updates, so it completes at 39.
    EXPECT_EQ(notes,
              (std::vector<std::string>{"0:start:walk", "10:end:walk", "10:start:idle", "39:complete:idle",
                                        "50:start:walk", "50:end:idle", "50:end:walk"}));

    ASSERT_NE(node->findAnimation("jump"), nullptr);
    EXPECT_FLOAT_EQ(node->findAnimation("jump")->duration, 0.5f);
    EXPECT_EQ(node->findAnimation("fly"), nullptr);
}

// A completion listener that queues the names again keeps them turning, as a scene does with "2", "3".
TEST_F(SkeletonTest, CompletionListenerCanQueueTheCycleAgain) {
    SkeletonAnimation* node = create();
    std::vector<std::string> started;
    node->setStartListener([&](TrackEntry* e) { started.push_back(e->getAnimationName()); });
    // Queues idle and jump, and lets jump's completion queue the pair again. The function refers
    // to itself by reference, so it must stay alive as long as the node is updated.
    std::function<void()> cycle = [&]() {
        node->addAnimation(1, "idle", false, 0.f);
        TrackEntry* last = node->addAnimation(1, "jump", false, 0.f);
        last->setCompleteListener([&](TrackEntry*) { cycle(); });
    };
    node->setAnimation(1, "walk", false);
    cycle();
    // Walk takes 60 updates and two rounds of idle and jump take 4 x 30. One more lets the idle
    // queued by the second jump's completion start.
    updates(node, 60 + 4 * 30 + 1);
    EXPECT_EQ(started, (std::vector<std::string>{"walk", "idle", "jump", "idle", "jump", "idle"}));
}

TEST_F(SkeletonTest, FrameLoopDrivesTheNodeAndListenersMayRemoveIt) {
    SkeletonAnimation* node = create();
    scene->addChild(node);
    unsigned int completedAt = 0;
    // The listener removes the node in the middle of that node's own update, so the update has to
    // survive losing the last reference. The pointer must not be used after the frames below.
    node->setAnimation(0, "jump", false)->setCompleteListener([&](TrackEntry*) {
        completedAt = engine::Director::getInstance()->getTotalFrames();
        node->removeFromParent();  // the scene held the last reference
    });
    frames(40);
    // The same index as jump's completion under manual updates: 30 steps, counted from 0.
    EXPECT_EQ(completedAt, 29u);

    // Off the stage only manual updates move it.
    SkeletonAnimation* loose = create();
    // No parent holds this node, so the test keeps its own reference over the frames and gives it
    // back at the end.
    loose->retain();
    loose->setAnimation(0, "walk", false);
    frames(30);
    EXPECT_FLOAT_EQ(loose->getCurrent(0)->getTrackTime(), 0.f);
    loose->update(0.5f);
    EXPECT_FLOAT_EQ(loose->getCurrent(0)->getTrackTime(), 0.5f);
    loose->release();
}

TEST_F(SkeletonTest, SlotsFollowBonesAndSkinsChooseRegions) {
    SkeletonAnimation* node = create(2.f);
    engine::Node* body = node->getSlotNode("body");
    engine::Node* head = node->getSlotNode("head");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(node->getSlotNode("tail"), nullptr);
    // Setup pose, positions doubled by the scale: body at (0, 20); head 40 above it, turned 90 degrees.
    EXPECT_FLOAT_EQ(body->getPositionY(), 20.f);
    EXPECT_FLOAT_EQ(head->getPositionY(), 60.f);
    EXPECT_FLOAT_EQ(head->getRotation(), -90.f);
    EXPECT_EQ(node->getAttachmentName("head"), "head");
    EXPECT_EQ(node->getAttachmentName("hat"), "");
    EXPECT_EQ(node->getAttachmentSprite("body")->getTextureRect().origin.x, 0.f);

    // The two tracks play together and add up to one pose: walk moves the root sideways while jump
    // moves the body up and hides the head.
    node->setAnimation(0, "walk", false);
    node->setAnimation(1, "jump", false);
    updates(node, 15);                               // 0.25 s
    // Walk covers 100 in 1 s, so 0.25 s gives 25, doubled to 50. The tolerance allows for rounding
    // in the sum of fifteen steps of 1/60.
    EXPECT_NEAR(body->getPositionX(), 50.f, 0.1f);   // root x 25 (doubled)
    EXPECT_NEAR(body->getPositionY(), 80.f, 0.1f);   // body y 40 (doubled)
    EXPECT_NEAR(head->getPositionX(), 50.f, 0.1f);   // the child bone rides along
    EXPECT_EQ(node->getAttachmentName("head"), "");  // hidden by the jump
    EXPECT_EQ(node->getAttachmentSprite("head"), nullptr);

    engine::Node* rider = engine::Node::create();
    // A node hung on a slot has to stay there when the pose is reset and the attachment comes
    // back.
    head->addChild(rider);
    // Clearing restores the setup pose at once: the checks below run without another update.
    node->clearTracks();
    EXPECT_FLOAT_EQ(body->getPositionX(), 0.f);  // back to the setup pose
    EXPECT_EQ(node->getAttachmentName("head"), "head");
    EXPECT_EQ(rider->getParent(), head);

    // An unknown skin is refused with false.
    EXPECT_FALSE(node->setSkin("purple"));
    ASSERT_TRUE(node->setSkin("yellow"));
    // The skin swaps the region inside the same texture, so the rectangle's x moves from 0 to 8.
    EXPECT_EQ(node->getAttachmentSprite("body")->getTextureRect().origin.x, 8.f);  // region body_yellow
    EXPECT_EQ(node->getAttachmentName("head"), "head");  // not in the skin: from "default"
    ASSERT_TRUE(node->setSkin(""));
    // The rectangle is back at x 0, the region shown before the yellow skin was chosen.
    EXPECT_EQ(node->getAttachmentSprite("body")->getTextureRect().origin.x, 0.f);

    node->setOpacity(128);
    // Opacity set on the skeleton node reaches the sprites shown in its slots.
    EXPECT_EQ(node->getAttachmentSprite("body")->getDisplayedOpacity(), 128);
}

}  // namespace
