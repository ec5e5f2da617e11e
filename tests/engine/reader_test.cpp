/*
 * Exercises the scene reader from file text to finished node tree. A test writes or picks a scene
 * file, reads it through the fixture or a reader of its own, and inspects the nodes, the owner
 * passed in, the loader library and the log. The first part covers member binding, layout,
 * loaders, failures, sub-scenes and event handlers; the second covers the engine-wide switches
 * that alter cascading, sprite frame lookup and particle textures. Switches are set before the
 * read they should affect.
 */
#include <gtest/gtest.h>

#include "drawables_support.h"
#include "engine/2d/Label.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/Log.h"
#include "engine/particle/ParticleSystemQuad.h"
#include "engine/testing/TouchInjector.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/ScrollView.h"
#include "reader_test_support.h"

using namespace engine;
using reader_test::IndexedSprite;
using reader_test::ReaderTest;
using reader_test::TestLayer;
using reader_test::TestLayerLoader;
using reader_test::TestOwner;

namespace {

// A node kind whose loader keeps the menu selectors the reader resolved for it.
class SelectorProbeLoader : public NodeLoader {
public:
    // The reference from new is handed to the autorelease pool, so the test must not release the
    // loader itself.
    static SelectorProbeLoader* create() {
        auto* loader = new SelectorProbeLoader();
        loader->autorelease();
        return loader;
    }
    // Runs once for each selector the reader could resolve. A selector without a handler never
    // gets here, so the length of the list shows what was dropped.
    void handleMenuSelectorProperty(Node* node, Node*, const std::string& name, const MenuSelector& selector,
                                    SceneReader*) override {
        resolved.push_back({node, name, selector});
    }
    // Node pointers are kept without a retain, so entries are good only while the tree they came
    // from is alive.
    struct Entry {
        Node* node;
        std::string property;
        MenuSelector selector;
    };
    std::vector<Entry> resolved;
};

}  // namespace

// Binding follows the target given with each member, not its place in the tree: lbTitle is a child
// of ndShared, yet the label is bound to the root and its parent to the owner.
TEST_F(ReaderTest, MembersGoToTheRootOrTheOwnerTheyAreAddressedTo) {
    TestOwner* owner = TestOwner::create();
    Node* root = read("members.ccbi", owner);
    ASSERT_NE(root, nullptr);
    auto* layer = dynamic_cast<TestLayer*>(root);
    ASSERT_NE(layer, nullptr);

    ASSERT_NE(layer->member("spIcon"), nullptr);
    EXPECT_EQ(layer->member("spIcon")->getTag(), 11);
    EXPECT_NE(dynamic_cast<Sprite*>(layer->member("spIcon")), nullptr);
    ASSERT_NE(layer->member("lbTitle"), nullptr);
    EXPECT_EQ(static_cast<Label*>(layer->member("lbTitle"))->getString(), "Hello");
    // A member addressed to the owner must not show up on the root as well.
    EXPECT_EQ(layer->member("ndShared"), nullptr);

    ASSERT_EQ(owner->members.size(), 1u);
    ASSERT_NE(owner->members["ndShared"], nullptr);
    EXPECT_EQ(owner->members["ndShared"]->getTag(), 12);
    EXPECT_EQ(owner->members["ndShared"]->getParent(), root);
    EXPECT_EQ(layer->member("lbTitle")->getParent(), owner->members["ndShared"]);

    // The root hears that it is loaded once, after all its members are bound.
    EXPECT_EQ(layer->loadedCount, 1);
    EXPECT_EQ(layer->membersWhenLoaded, 2u);
}

TEST_F(ReaderTest, PositionsAndSizesResolveAgainstTheParent) {
    Node* root = read("members.ccbi", TestOwner::create());
    ASSERT_NE(root, nullptr);
    auto* layer = static_cast<TestLayer*>(root);
    // The shared node is bound to the owner, which this test does not keep, so it is reached
    // through its child label.
    Node* shared = layer->member("lbTitle")->getParent();
    // 50 % x 20 % of the 200 x 100 root; 25 % / 10 % from the top-right corner.
    EXPECT_EQ(shared->getContentSize(), Size(100, 20));
    // Measured from the top-right corner: x = 200 - 0.25 x 200 = 150 and y = 100 - 0.1 x 100 = 90.
    // The label then sits at x = 0.5 x 100 = 50 and y = 20 - 5 = 15 inside the 100 x 20 node.
    EXPECT_EQ(shared->getPosition(), Vec2(150, 90));
    // 50 % of the width from the left, 5 points from the top of the 100 x 20 parent.
    EXPECT_EQ(layer->member("lbTitle")->getPosition(), Vec2(50, 15));
}

TEST_F(ReaderTest, CustomPropertiesReachTheNodeInFileOrder) {
    Node* root = read("members.ccbi");
    ASSERT_NE(root, nullptr);
    const auto& custom = static_cast<TestLayer*>(root)->custom;
    ASSERT_EQ(custom.size(), 5u);
    EXPECT_EQ(custom[0].first, "level");
    // The type is checked beside the value, so a 3 that arrived as a string or a float would fail
    // here.
    EXPECT_EQ(custom[0].second.getType(), Value::Type::INTEGER);
    EXPECT_EQ(custom[0].second.asInt(), 3);
    EXPECT_EQ(custom[1].second.asString(), "forest");
    EXPECT_EQ(custom[2].second.getType(), Value::Type::FLOAT);
    EXPECT_FLOAT_EQ(custom[2].second.asFloat(), 1.5f);
    EXPECT_EQ(custom[3].second.getType(), Value::Type::BOOLEAN);
    EXPECT_TRUE(custom[3].second.asBool());
    // A repeated name is offered again; the receiver decides which one counts.
    EXPECT_EQ(custom[4].first, "level");
    // The second level is appended at the end with its own value 4; it neither replaces nor merges
    // with the 3 at the front.
    EXPECT_EQ(custom[4].second.asInt(), 4);
}

TEST_F(ReaderTest, ProgramClassesAreMadeByTheirRegisteredLoader) {
    auto* second = TestLayerLoader::create();
    // A taken name is refused and the earlier loader stays in place, which the counters below
    // confirm: one node made by the first, none by the second.
    EXPECT_FALSE(library->registerNodeLoader("TestLayer", second));
    auto* first = static_cast<TestLayerLoader*>(library->getNodeLoader("TestLayer"));
    ASSERT_NE(first, nullptr);

    Node* root = read("members.ccbi");
    ASSERT_NE(dynamic_cast<TestLayer*>(root), nullptr);
    EXPECT_EQ(first->made, 1);
    EXPECT_EQ(second->made, 0);

    // Without a loader for the program class the node is read as its engine class.
    library->unregisterNodeLoader("TestLayer");
    // Capturing starts after the successful read, so the file and class names found below can only
    // come from the fallback.
    LogCapture capture;
    root = read("members.ccbi");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(dynamic_cast<TestLayer*>(root), nullptr);
    EXPECT_NE(dynamic_cast<Layer*>(root), nullptr);
    EXPECT_TRUE(capture.contains("members.ccbi"));
    EXPECT_TRUE(capture.contains("TestLayer"));
}

TEST_F(ReaderTest, DefaultLibrariesTakeTheAddedLoadersWhereTheNameIsFree) {
    auto* indexed = reader_test::IndexedSpriteLoader::create();
    // Additions go to a static list that later default libraries draw on. Adding the same name
    // twice fails, even with another loader.
    EXPECT_TRUE(NodeLoaderLibrary::addDefaultNodeLoader("Frames", indexed));
    EXPECT_FALSE(NodeLoaderLibrary::addDefaultNodeLoader("Frames", SpriteLoader::create()));
    // An engine kind keeps its own loader.
    EXPECT_TRUE(NodeLoaderLibrary::addDefaultNodeLoader("Sprite", indexed));

    NodeLoaderLibrary* fresh = NodeLoaderLibrary::createDefault();
    EXPECT_EQ(fresh->getNodeLoader("Frames"), indexed);
    EXPECT_NE(fresh->getNodeLoader("Sprite"), indexed);
    for (const char* kind :
         {"Node", "Layer", "LayerColor", "Sprite", "Label", "LabelBMFont", "Scale9Sprite", "SceneFile",
          "ParticleSystemQuad", "ControlButton", "ScrollView", "Menu", "MenuItemImage"}) {
        EXPECT_NE(fresh->getNodeLoader(kind), nullptr) << kind;
    }
    // A library from create() starts without loaders, unlike one from createDefault().
    EXPECT_EQ(NodeLoaderLibrary::create()->getNodeLoaderCount(), 0u);
}

TEST_F(ReaderTest, UnreadableFilesGiveNullAndALogLineNamingTheFile) {
    // Placed ahead of the faulty sibling in two cases. A reader that bound members as it went
    // would already have given this one to the owner when the fault turned up.
    const std::string member = R"({"class": "Node", "member": {"name": "early", "target": "owner"}})";
    struct Case {
        const char* file;
        std::string content;  // empty: no such file
    };
    // The first cases break the document itself: no file, cut-off text, a list, no root. The
    // others are well-formed JSON with content the reader must refuse, such as an opacity of 300,
    // key times that run from 1 back to 0.5, a timeline chained to a name that does not exist, or
    // a file that embeds itself.
    const std::vector<Case> cases = {
        {"missing.ccbi", ""},
        {"truncated.ccbi", R"({"root": {"class": "Node")"},
        {"list.ccbi", R"([1, 2])"},
        {"noroot.ccbi", R"({"timelines": []})"},
        {"unknown_class.ccbi",
         R"({"root": {"class": "Node", "children": [)" + member + R"(, {"class": "Teapot"}]}})"},
        {"bad_value.ccbi",
         R"({"root": {"class": "Node", "children": [)" + member +
             R"(, {"class": "Node", "properties": [{"name": "position", "value": "left"}]}]}})"},
        {"untyped.ccbi", R"({"root": {"class": "Node", "properties": [{"name": "glow", "value": 1}]}})"},
        {"opacity_range.ccbi",
         R"({"root": {"class": "Node", "properties": [{"name": "opacity", "value": 300}]}})"},
        {"bad_member.ccbi", R"({"root": {"class": "Node", "member": {"name": "x", "target": "parent"}}})"},
        {"unknown_timeline.ccbi",
         R"({"root": {"class": "Node", "keyframes": {"fade": {"opacity": [{"time": 0, "value": 0}]}}}})"},
        {"unordered_keys.ccbi",
         R"({"timelines": [{"name": "a", "duration": 1}], "root": {"class": "Node", "keyframes": {"a": {"opacity": [{"time": 1, "value": 0}, {"time": 0.5, "value": 9}]}}}})"},
        {"bad_chain.ccbi",
         R"({"timelines": [{"name": "a", "duration": 1, "next": "b"}], "root": {"class": "Node"}})"},
        {"self.ccbi",
         R"({"root": {"class": "Node", "children": [{"class": "SceneFile", "properties": [{"name": "file", "value": "self.ccbi"}]}]}})"},
        {"root_subscene.ccbi",
         R"({"root": {"class": "SceneFile", "properties": [{"name": "file", "value": "panel_part.ccbi"}]}})"},
        {"deep.ccbi", std::string(R"({"root": )") +
                          [] {
                              // Wraps a node 200 times from the inside out, which gives 201 nested
                              // nodes in a valid document. Depth alone is what makes it fail.
                              std::string nested = R"({"class": "Node"})";
                              for (int i = 0; i < 200; ++i)
                                  nested = R"({"class": "Node", "children": [)" + nested + "]}";
                              return nested;
                          }() +
                          "}"},
    };
    for (const Case& c : cases) {
        if (!c.content.empty()) writeScene(c.file, c.content);
        TestOwner* owner = TestOwner::create();
        // A new capture and a new owner for each case keep an earlier failure from satisfying the
        // checks of a later one.
        LogCapture capture;
        EXPECT_EQ(read(c.file, owner), nullptr) << c.file;
        EXPECT_TRUE(capture.contains(c.file)) << c.file;
        // Nothing reaches the owner from a file that fails.
        EXPECT_TRUE(owner->members.empty()) << c.file;
    }
}

TEST_F(ReaderTest, UnknownPropertiesAreLoggedAndSkipped) {
    writeScene("extra.ccbi",
               R"({"root": {"class": "Node", "properties": [{"name": "glow", "type": "float", "value": 2},
                                                            {"name": "tag", "value": 5}]}})");
    LogCapture capture;
    Node* root = read("extra.ccbi");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTag(), 5);
    EXPECT_TRUE(capture.contains("glow"));
    EXPECT_TRUE(capture.contains("extra.ccbi"));
}

TEST_F(ReaderTest, SubSceneFilesAreEmbeddedWithTheirOwnMembersAndTimelines) {
    TestOwner* owner = TestOwner::create();
    // This test makes its own reader because the timeline managers are asked for after the read.
    // It owns that reader and releases it at the end.
    auto* reader = new SceneReader(library);
    Node* root = reader->readNodeGraphFromFile("panel.ccbi", owner);
    ASSERT_NE(root, nullptr);
    auto* outer = static_cast<TestLayer*>(root);
    // The member name given to the placeholder ends up on the root of the embedded file.
    auto* part = dynamic_cast<TestLayer*>(outer->member("subPanel"));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getParent(), root);
    // The embedded root takes the placeholder's place; if it were hung beneath it, its parent
    // would not be the outer root.
    EXPECT_EQ(root->getChildrenCount(), 1);
    // The placeholder's placement carries over.
    EXPECT_EQ(part->getPosition(), Vec2(30, 40));
    EXPECT_FLOAT_EQ(part->getScaleX(), 0.5f);
    EXPECT_EQ(part->getTag(), 7);

    // Members of the sub-scene go to its own root, or to the owner of the whole read.
    EXPECT_NE(part->member("partIcon"), nullptr);
    EXPECT_EQ(outer->member("partIcon"), nullptr);
    EXPECT_NE(owner->members["partForOwner"], nullptr);
    EXPECT_EQ(part->loadedCount, 1);

    // Each document has its own timeline manager on its root.
    auto* outerManager = dynamic_cast<AnimationManager*>(root->getUserObject());
    auto* partManager = dynamic_cast<AnimationManager*>(part->getUserObject());
    ASSERT_NE(outerManager, nullptr);
    ASSERT_NE(partManager, nullptr);
    EXPECT_NE(outerManager, partManager);
    // The reader reports the outer document's manager as its main one, although the sub-scene's
    // was made during the same read. The full set is keyed by each document's root node.
    EXPECT_EQ(reader->getAnimationManager(), outerManager);
    EXPECT_EQ(reader->getAnimationManagers().size(), 2u);
    EXPECT_EQ(reader->getAnimationManagers().at(part), partManager);
    // Timelines start per document: idle runs in the part after loading, and this must not mark
    // the outer manager as running it.
    EXPECT_EQ(partManager->getRunningSequenceName(), "idle");
    EXPECT_EQ(outerManager->getRunningSequenceName(), "");
    reader->release();
}

// The container property holds a file name, and the root read from that file becomes the view's
// container. It follows the same rules as an embedded sub-scene: own members on its own root,
// owner members on the owner, and a timeline manager registered with the reader.
TEST_F(ReaderTest, AScrollViewTakesASubSceneAsItsContainer) {
    writeScene("scroller.ccbi", R"({"root": {"class": "Node", "children": [
        {"class": "ScrollView", "member": {"name": "view", "target": "owner"}, "properties": [
            {"name": "viewSize", "value": [300, 200]},
            {"name": "direction", "value": 1},
            {"name": "bounces", "value": false},
            {"name": "container", "value": "panel_part.ccbi"}]}]}})");
    TestOwner* owner = TestOwner::create();
    auto* reader = new SceneReader(library);
    ASSERT_NE(reader->readNodeGraphFromFile("scroller.ccbi", owner), nullptr);
    auto* view = dynamic_cast<extension::ScrollView*>(owner->members["view"]);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewSize(), Size(300, 200));
    EXPECT_EQ(view->getDirection(), extension::ScrollView::Direction::VERTICAL);
    EXPECT_FALSE(view->isBounceable());
    auto* part = dynamic_cast<TestLayer*>(view->getContainer());
    ASSERT_NE(part, nullptr);
    EXPECT_NE(part->member("partIcon"), nullptr);
    EXPECT_NE(owner->members["partForOwner"], nullptr);
    EXPECT_EQ(reader->getAnimationManagers().count(part), 1u);
    reader->release();
}

TEST_F(ReaderTest, MenuSelectorsResolveThroughTheirTarget) {
    auto* probe = SelectorProbeLoader::create();
    // Registered before the read, so that the node with customClass Probe is handled by the
    // recording loader.
    library->registerNodeLoader("Probe", probe);
    writeScene("popup.ccbi", R"({"root": {"class": "Layer", "customClass": "TestLayer", "children": [
        {"class": "Node", "customClass": "Probe", "properties": [
            {"name": "block", "value": {"selector": "onOwnerMenu", "target": "owner"}},
            {"name": "block", "value": {"selector": "onMenu", "target": "root"}},
            {"name": "block", "value": {"selector": "onMenu", "target": "owner"}}]}]}})");
    TestOwner* screen = TestOwner::create();
    LogCapture capture;
    Node* root = read("popup.ccbi", screen);
    ASSERT_NE(root, nullptr);
    // The third one names a handler the screen does not have.
    ASSERT_EQ(probe->resolved.size(), 2u);
    EXPECT_TRUE(capture.contains("onMenu"));

    const MenuSelector& toScreen = probe->resolved[0].selector;
    // The selector is a member function pointer and works only with its own target, so both travel
    // together and are called as a pair.
    EXPECT_EQ(toScreen.target, screen);
    (toScreen.target->*toScreen.selector)(probe->resolved[0].node);
    EXPECT_EQ(screen->menuCalls, 1);
    EXPECT_EQ(screen->lastSender, probe->resolved[0].node);

    const MenuSelector& toRoot = probe->resolved[1].selector;
    // The target root means the root of the file being read, so here the handler is called on the
    // popup and not on the screen.
    EXPECT_EQ(toRoot.target, root);
    (toRoot.target->*toRoot.selector)(nullptr);
    EXPECT_EQ(static_cast<TestLayer*>(root)->menuCalls, 1);
}

TEST_F(ReaderTest, APopupReadForAScreenReachesTheScreenHandlers) {
    TestOwner* screen = TestOwner::create();
    scene->addChild(screen);
    // Selectors are resolved during the read, so capturing has to begin before it.
    LogCapture capture;
    Node* popup = read("rate_popup.ccbi", screen);
    ASSERT_NE(popup, nullptr);
    // The popup is placed under the screen, which is already in the scene, before any touch is
    // sent.
    screen->addChild(popup);
    auto* rate = dynamic_cast<extension::ControlButton*>(screen->members["btnRate"]);
    auto* all = dynamic_cast<extension::ControlButton*>(screen->members["btnAll"]);
    ASSERT_NE(rate, nullptr);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(rate->getTitleForState(extension::Control::State::NORMAL), "Rate");
    // The popup's root resolves nothing: that selector is dropped with a log line.
    EXPECT_TRUE(capture.contains("onRateGoClick"));

    TouchInjector touches;
    touches.tap(Vec2(320, 568));
    using Event = extension::Control::EventType;
    // The rate button reports just the release inside it, so one tap gives one event. The other
    // button below is bound to two event types and must report the press before the release.
    ASSERT_EQ(screen->controlEvents.size(), 1u);
    EXPECT_EQ(screen->controlEvents[0], std::make_pair(static_cast<Ref*>(rate), int(Event::TOUCH_UP_INSIDE)));

    // Clearing the list makes the next count cover the second tap alone.
    screen->controlEvents.clear();
    touches.tap(Vec2(320, 300));
    ASSERT_EQ(screen->controlEvents.size(), 2u);
    EXPECT_EQ(screen->controlEvents[0].second, int(Event::TOUCH_DOWN));
    EXPECT_EQ(screen->controlEvents[1].second, int(Event::TOUCH_UP_INSIDE));
    EXPECT_EQ(screen->controlEvents[1].first, all);

    auto* later = dynamic_cast<MenuItemImage*>(screen->members["miLater"]);
    ASSERT_NE(later, nullptr);
    // Triggers the item directly, so this step does not depend on where it lies on the screen.
    later->activate();
    EXPECT_EQ(screen->menuCalls, 1);
    EXPECT_EQ(screen->lastSender, later);
}

// --- switches ---------------------------------------------------------------------------------

TEST_F(ReaderTest, CascadingSwitchesReachEveryNodeMadeAndTheRoots) {
    struct Case {
        bool opacity;
        bool color;
    };
    // All four combinations are read, so a switch that also moved the other property would be
    // caught.
    for (const Case& c : std::vector<Case>{{false, false}, {true, false}, {false, true}, {true, true}}) {
        EngineConfig::setOpacityCCBEnable(c.opacity);
        EngineConfig::setColorCCBEnable(c.color);
        Node* root = read("panel.ccbi");
        ASSERT_NE(root, nullptr);
        auto* part = static_cast<TestLayer*>(root)->member("subPanel");
        auto* icon = static_cast<TestLayer*>(part)->member("partIcon");
        // Covers the outer root, the root of the embedded file and a node inside that file, since
        // each is made at a different stage of the read.
        for (Node* node : {root, part, icon}) {
            EXPECT_EQ(node->isCascadeOpacityEnabled(), c.opacity) << c.opacity << c.color;
            EXPECT_EQ(node->isCascadeColorEnabled(), c.color) << c.opacity << c.color;
        }
    }
}

// Supplies pictures that can be told apart by size: 4 x 4 from the sheet, 3 x 5 for a single file,
// 2 x 2 for the fallback and 6 x 6 for the cached frame. A test can tell from the size alone where
// a frame came from.
class ReaderFrameTest : public ReaderTest {
protected:
    void SetUp() override {
        // The base setup must run first, because the sandbox it provides is used on the next line.
        ReaderTest::SetUp();
        const std::string& assets = sandbox->assets.path();
        drawables_test::writePng(assets + "ui.png", 8, 8);
        drawables_test::writePng(assets + "single.png", 3, 5);
        drawables_test::writePng(assets + "empty.png", 2, 2);
        drawables_test::writePng(assets + "cached.png", 6, 6);
        sandbox->assets.write(
            "ui.plist",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>"
            "<key>sheet_btn.png</key><dict><key>frame</key><string>{{0,0},{4,4}}</string><key>offset</key>"
            "<string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{4,4}</string></"
            "dict>"
            "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>"
            "<string>ui.png</string></dict></dict></plist>");
        // The frame is cached as shared.png while its picture is called cached.png, so asking for
        // shared.png can succeed only through the frame cache.
        Texture2D* cached = TextureCache::getInstance()->addImage("cached.png");
        ASSERT_NE(cached, nullptr);
        SpriteFrameCache::getInstance()->addSpriteFrame(
            SpriteFrame::createWithTexture(cached, Rect(0, 0, 6, 6)), "shared.png");
    }
};

TEST_F(ReaderFrameTest, SpriteFramesFollowTheIgnorePathSwitchAndTheFallbackPicture) {
    struct Case {
        bool ignorePath;
        const char* sheet;
        const char* frame;
        const char* fallback;
        Size expected;  // Size::ZERO: no frame
        bool sheetLoaded;
    };
    // With paths ignored, sheet_btn.png is not found although its sheet is on disk, because
    // nothing loads that sheet. With paths honoured, the sheet is loaded even when the wanted
    // frame is absent from it and the fallback is used.
    const std::vector<Case> cases = {
        // By name from the cache; the sheet is not read.
        {true, "ui.plist", "shared.png", "", Size(6, 6), false},
        {true, "ui.plist", "sheet_btn.png", "", Size::ZERO, false},
        // Not cached: the whole picture of that name.
        {true, "ui.plist", "single.png", "", Size(3, 5), false},
        {false, "ui.plist", "sheet_btn.png", "", Size(4, 4), true},
        {false, "", "single.png", "", Size(3, 5), false},
        // Nothing found: the fallback picture, when there is one.
        {false, "ui.plist", "absent.png", "empty.png", Size(2, 2), true},
        {true, "", "absent.png", "empty.png", Size(2, 2), false},
        {false, "ui.plist", "absent.png", "", Size::ZERO, true},
        {false, "ui.plist", "", "empty.png", Size::ZERO, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sheet) + " / " + c.frame + (c.ignorePath ? " ignoring paths" : ""));
        EngineConfig::setIgnoreCCBPath(c.ignorePath);
        EngineConfig::setDefaultEmptyPic(c.fallback);
        // Each case starts with the sheet unloaded, so the loaded check at the end tells whether
        // this very lookup read it.
        SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("ui.plist");
        // A reader remembers which sheets it has loaded. One shared by all cases would not load
        // the sheet again after the removal above, and later cases would fail.
        auto* reader = new SceneReader(library);
        SpriteFrame* frame = reader->loadSpriteFrame(c.sheet, c.frame);
        if (c.expected.equals(Size::ZERO)) {
            EXPECT_EQ(frame, nullptr);
        } else {
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->getRect().size, c.expected);
        }
        EXPECT_EQ(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("ui.plist"), c.sheetLoaded);
        reader->release();
    }
}

TEST_F(ReaderFrameTest, ASheetIsLoadedOncePerReader) {
    auto* reader = new SceneReader(library);
    ASSERT_NE(reader->loadSpriteFrame("ui.plist", "sheet_btn.png"), nullptr);
    // Taking the frames out of the cache makes a second load visible. Were they still there, the
    // lookup would succeed whether or not the reader loaded the sheet again.
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("ui.plist");
    // The same reader does not load the sheet again; a new one does.
    EXPECT_EQ(reader->loadSpriteFrame("ui.plist", "sheet_btn.png"), nullptr);
    reader->release();
    reader = new SceneReader(library);
    EXPECT_NE(reader->loadSpriteFrame("ui.plist", "sheet_btn.png"), nullptr);
    reader->release();
}

// A frame can be given as an object with sheet and frame name or as a plain picture name; one
// sprite uses each form.
TEST_F(ReaderFrameTest, SpritesOfAFileShowTheirFrame) {
    writeScene("sprites.ccbi", R"({"root": {"class": "Node", "children": [
        {"class": "Sprite", "member": {"name": "a", "target": "owner"},
         "properties": [{"name": "displayFrame", "value": {"sheet": "ui.plist", "frame": "sheet_btn.png"}}]},
        {"class": "Sprite", "member": {"name": "b", "target": "owner"},
         "properties": [{"name": "displayFrame", "value": "single.png"}]}]}})");
    TestOwner* owner = TestOwner::create();
    ASSERT_NE(read("sprites.ccbi", owner), nullptr);
    auto* a = static_cast<Sprite*>(owner->members["a"]);
    auto* b = static_cast<Sprite*>(owner->members["b"]);
    EXPECT_EQ(a->getTextureRect().size, Size(4, 4));
    // Asking the texture cache for the sheet picture yields the texture already loaded, so
    // comparing pointers proves that the sprite shares it.
    EXPECT_EQ(a->getTexture(), TextureCache::getInstance()->addImage("ui.png"));
    EXPECT_EQ(b->getContentSize(), Size(3, 5));
}

TEST_F(ReaderFrameTest, ParticleTextureComesFromTheFramePropertyTheSwitchNames) {
    struct Case {
        bool useDisplayFrame;
        const char* property;
        bool textured;
    };
    // Just the property chosen by the switch may set the texture. The other one is ignored without
    // failing the read, so the node must exist in all four cases.
    const std::vector<Case> cases = {
        {true, "displayFrame", true},
        {true, "texture", false},
        {false, "texture", true},
        {false, "displayFrame", false},
    };
    for (const Case& c : cases) {
        EngineConfig::setCCBParticleUseTexturePlist(c.useDisplayFrame);
        writeScene("particles.ccbi", std::string(R"({"root": {"class": "ParticleSystemQuad", "properties": [
            {"name": ")") + c.property +
                                         R"(", "type": "spriteFrame", "value": "single.png"},
            {"name": "life", "type": "floatVar", "value": [2, 0.5]}]}})");
        Node* root = read("particles.ccbi");
        auto* system = dynamic_cast<ParticleSystemQuad*>(root);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->getTexture() != nullptr, c.textured) << c.property << " " << c.useDisplayFrame;
        // Life stands after the frame property in the file, so its values show that reading goes
        // on when the frame is ignored. The pair [2, 0.5] is the base value followed by its
        // variance.
        EXPECT_FLOAT_EQ(system->getLife(), 2.f);
        EXPECT_FLOAT_EQ(system->getLifeVar(), 0.5f);
    }
}
