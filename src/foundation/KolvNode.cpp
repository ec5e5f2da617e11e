/*
 * Provides layout, scaling and outline helpers for scene nodes, scene-file loading, and a few
 * small arithmetic and timing helpers. The functions that arrange children share one loop that
 * passes over draw nodes, so an outline added by draw_node_bound does not disturb the spacing.
 * Scene files are read through a single loader library that lives as long as the process and
 * gathers the loaders of successive calls.
 */
#include "foundation/KolvNode.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/2d/ActionInstant.h"
#include "engine/2d/ActionInterval.h"
#include "engine/2d/DrawNode.h"
#include "engine/2d/ProgressTimer.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/reader/NodeLoaderLibrary.h"
#include "engine/reader/SceneReader.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"

using namespace engine;

namespace kolv {
namespace node {

namespace {

bool isDrawNode(Node* n) {
    return dynamic_cast<DrawNode*>(n) != nullptr;
}

template <typename F>
void forLayoutChildren(Node* node, F&& f) {
    for (Node* child : node->getChildren()) {
        if (!isDrawNode(child)) f(child);
    }
}

}  // namespace

void resetProgrameState(Sprite* sprite) {
    sprite->setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(
        GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, sprite->getTexture()));
}

// During a scene change the pending scene wins, so that nodes added now do not land on the scene
// about to go.
Scene* getVisualScene() {
    Director* director = Director::getInstance();
    if (Scene* next = director->getNextScene()) return next;
    return director->getRunningScene();
}

// The point lies at mid-height: 25 percent of a 200 by 20 bar gives (50, 10).
Vec2 posInProgress(ProgressTimer* bar, float percent) {
    const Size& size = bar->getContentSize();
    return Vec2(percent / 100.f * size.width, size.height * 0.5f);
}

void unifyChildrenPosY(Node* node) {
    const float y = node->getContentSize().height / 2;
    forLayoutChildren(node, [y](Node* child) { child->setPositionY(y); });
}

void unifyChildrenScale(Node* node, float scale) {
    forLayoutChildren(node, [scale](Node* child) { child->setScale(scale); });
}

// Splits the width into equal slots and puts a child at the middle of its slot: three children in
// a width of 300 land at 50, 150 and 250. Counting needs a pass of its own because the slot width
// depends on the total. With no children to place, the division is not reached.
void unifyChildrenGapX(Node* node) {
    int count = 0;
    forLayoutChildren(node, [&count](Node*) { ++count; });
    const float width = node->getContentSize().width;
    int i = 0;
    forLayoutChildren(node, [&](Node* child) {
        child->setPositionX((2 * i + 1) * width / (2 * count));
        ++i;
    });
}

// Without a parent the anchor settings still change but the position stays.
void centerNode(Node* node) {
    node->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    node->ignoreAnchorPointForPosition(false);
    if (Node* parent = node->getParent()) {
        const Size& size = parent->getContentSize();
        node->setPosition(size.width / 2, size.height / 2);
    }
}

void centerChild(Node* node) {
    const Size size = node->getContentSize();
    forLayoutChildren(node, [&size](Node* child) {
        child->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        child->ignoreAnchorPointForPosition(false);
        child->setPosition(size.width / 2, size.height / 2);
    });
}

void visualInSize(Node* node, const Size& size) {
    const Size& content = node->getContentSize();
    // The tighter side decides: content of 200 by 100 in a size of 100 by 100 gives k = 2 and a
    // scale of 0.5. The node's present scale is not part of the sum and is replaced. Both sides of
    // the size must be non-zero.
    const float k = std::max(content.height / size.height, content.width / size.width);
    if (k > 1) node->setScale(1 / k);
}

// Takes half a second and ends at scale 1.0, whatever scale the node had before.
void bounceNode(Node* node, const std::function<void()>& done) {
    node->runAction(
        Sequence::create(ScaleTo::create(0.25f, 1.4f), ScaleTo::create(0.25f, 1.0f), CallFunc::create([done] {
                             if (done) done();
                         })));
}

void draw_node_bound(Node* node, const Color4F& colour) {
    static const std::string outlineName = __PRETTY_FUNCTION__;
    // Removing the earlier outline first lets a repeated call replace it after the node's size or
    // anchor has changed.
    node->removeChildByName(outlineName);
    DrawNode* draw = DrawNode::create(2);
    const Size& size = node->getContentSize();
    const Vec2& anchor = node->getAnchorPoint();
    draw->drawRect(Vec2::ZERO, Vec2(size.width, size.height), colour);
    draw->drawDot(Vec2(anchor.x * size.width, anchor.y * size.height), 5, colour);
    node->addChild(draw, 1, outlineName);
}

Node* get_ccb(const std::string& fileName, Ref* owner, const LoaderList& loaders) {
    // Created on the first call and retained, so the reference held here outlives the call.
    static NodeLoaderLibrary* library = [] {
        NodeLoaderLibrary* lib = NodeLoaderLibrary::createDefault();
        lib->retain();
        return lib;
    }();
    for (const auto& [name, loader] : loaders) library->registerNodeLoader(name, loader);
    auto* reader = new SceneReader(library);
    Node* root = reader->readNodeGraphFromFile(fileName, owner);
    reader->release();
    return root;
}

}  // namespace node

namespace cpp {

static unsigned int systemHardwareThreads() {
    return std::thread::hardware_concurrency();
}
unsigned int (*hardwareThreads)() = systemHardwareThreads;

// Index 7 with 4 columns gives row 1, column 3. The column count must not be zero.
void getRowColIndexByOneDimensionalIndex(int& row, int& col, int index, int columns) {
    row = index / columns;
    col = index % columns;
}

double getMethodProcessDuration(const std::function<void()>& fn, const std::string& /*name*/) {
    auto start = std::chrono::steady_clock::now();
    fn();
    auto end = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count() / 1e6;
}

void get_taskNum_perThread(unsigned int taskCount, const std::string& /*name*/, unsigned int& threads,
                           unsigned int& chunks) {
    // Integer rounding up: 60 tasks give 89 / 30 = 2 chunks, 61 give 90 / 30 = 3, and 0 give 0.
    chunks = (taskCount + 29) / 30;
    threads = std::min(chunks, hardwareThreads());
}

}  // namespace cpp
}  // namespace kolv
