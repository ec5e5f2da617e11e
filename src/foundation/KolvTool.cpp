/*
 * Collects effects, geometry and bookkeeping for screens: fades and flying items, world-space
 * boxes and the scales and offsets derived from them, frame-rate sampling, and a stored login
 * count. The flight effect relies on the box functions to match the size of its nodes to the start
 * and the target. The frame-rate object collects samples from a scheduler timer and grades the
 * device by their average. The login queries read the shared data object that loginOnce updates,
 * so loginOnce belongs before them.
 */
#include "foundation/KolvTool.h"

#include <algorithm>
#include <cstdio>

#include "engine/2d/ActionEase.h"
#include "engine/2d/ActionInstant.h"
#include "engine/2d/ActionInterval.h"
#include "engine/2d/Animation.h"
#include "engine/2d/AnimationCache.h"
#include "engine/2d/Node.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Touch.h"
#include "engine/reader/NodeLoaderLibrary.h"
#include "engine/reader/SceneReader.h"
#include "foundation/NodeHelpers.h"

using namespace engine;

namespace kolv {
namespace tool {

// Starts from fully transparent and ends at the given opacity, which is narrowed to eight bits and
// so should lie within 0 to 255.
void fadeIn(Node* node, float duration, int opacity, bool cascade) {
    auto* fade = FadeTo::create(duration, static_cast<uint8_t>(opacity));
    node->setCascadeOpacityEnabled(cascade);
    node->setOpacity(0);
    node->runAction(fade);
}

// Starts from the node's present opacity, not from a fixed value; the opacity passed in is the end
// value.
void fadeOut(Node* node, float duration, int opacity, bool cascade) {
    auto* fade = FadeTo::create(duration, static_cast<uint8_t>(opacity));
    node->setCascadeOpacityEnabled(cascade);
    node->runAction(fade);
}

void consumeResourceOn(const std::function<Node*()>& makeFirst, const std::function<Node*()>& makeSecond,
                       const std::function<void(Node*)>& place, const Vec2& offset, float duration,
                       float delay) {
    if (!makeFirst || !makeSecond || !place) return;
    auto* action = Sequence::create(
        DelayTime::create(delay),
        EaseIn::create(Spawn::create(MoveBy::create(duration, offset), FadeTo::create(duration, 50)), 0.8f),
        RemoveSelf::create(true));
    Node* first = makeFirst();
    first->setAnchorPoint(Vec2::ZERO);
    Node* second = makeSecond();
    second->setAnchorPoint(Vec2::ZERO);
    // The second node starts 1.2 scaled widths of the first from the left edge, leaving a gap of a
    // fifth: a width of 50 at scale 2 puts it at 120.
    second->setPosition(first->getContentSize().width * first->getScale() * 1.2f, 0);
    Node* holder = Node::create();
    holder->addChild(second);
    holder->addChild(first);
    // The caller's function gets the finished holder and sets its parent and position before the
    // relative move begins. The holder removes itself at the end of the sequence.
    place(holder);
    holder->runAction(action);
}

// Sends count nodes from one node to another, launched one interval apart. getEnds supplies both
// ends and the flight time; a missing end stops the effect. The world-space points are used
// directly as node positions, so the parent chosen by makeNode should have the same coordinates as
// the world.
void actionFromTo(int count, float interval, const std::function<void(Node*&, Node*&, float&)>& getEnds,
                  const std::function<void(Node*&)>& makeNode, const std::function<void()>& onLaunch,
                  const std::function<void(int, int)>& onArrive) {
    if (!getEnds || !makeNode) return;
    Node* from = nullptr;
    Node* to = nullptr;
    float duration = 0;
    getEnds(from, to, duration);
    if (!from || !to) return;
    const Vec2 p0 = from->convertToWorldSpaceAR(Vec2(0.5f, 0.5f));
    const Vec2 p1 = to->convertToWorldSpaceAR(Vec2(0.5f, 0.5f));

    // A throwaway node measured for its size and then removed, so makeNode runs once more than the
    // number of nodes launched.
    Node* probe = nullptr;
    makeNode(probe);
    if (!probe) return;
    // With a node 50 wide, a start 100 wide and a target 200 wide, the start scale is 2 and the
    // growth 2, so the node arrives at scale 4.
    const float startScale = getA2BScale(probe, from, true);
    const float growth = getA2BScale(from, to, true);
    probe->removeFromParent();

    // Both control points lie on the straight line between the ends, about a third and two thirds
    // along, so the path itself does not bend.
    const Vec2 third = (p1 - p0) * 0.333f;
    BezierConfig config;
    config.endPosition = p1;
    config.controlPoint_1 = p0 + third;
    config.controlPoint_2 = p0 + third * 2;
    auto* flight = EaseIn::create(BezierTo::create(duration, config), 0.95f);
    if (count < 1) return;

    for (int i = 0; i < count; ++i) {
        Node* node = nullptr;
        makeNode(node);
        // A node that was not made is skipped, and neither callback runs for its index.
        if (!node) continue;
        node->setScale(startScale);
        node->setPosition(p0);
        node->runAction(
            Sequence::create(DelayTime::create(i * interval), CallFunc::create([onLaunch] {
                                 if (onLaunch) onLaunch();
                             }),
                             Spawn::create(flight->clone(), ScaleTo::create(duration, startScale * growth)),
                             CallFunc::create([onArrive, i, count] {
                                 if (onArrive) onArrive(i, count);
                             }),
                             RemoveSelf::create(true)));
    }
}

void cacheAnimation(const std::string& format, float duration, int first, int modulo, float delay,
                    const std::string& name, unsigned int loops) {
    const int frames = static_cast<int>(duration / delay);
    Vector<SpriteFrame*> list;
    for (int k = 0; k < frames; ++k) {
        char frameName[256];
        std::snprintf(frameName, sizeof frameName, format.c_str(), (first + k) % modulo);
        if (SpriteFrame* frame = getSpriteFrameU(frameName)) list.pushBack(frame);
    }
    AnimationCache::getInstance()->addAnimation(Animation::createWithSpriteFrames(list, delay, loops), name);
}

namespace {
void setGlobalZOrderBelow(Node* node, float z) {
    for (Node* child : node->getChildren()) {
        child->setGlobalZOrder(z);
        setGlobalZOrderBelow(child, z);
    }
}
}  // namespace

// Applies to all descendants; the node itself keeps its own value.
void setGlobalZOrder(Node* node, float z) {
    setGlobalZOrderBelow(node, z);
}

Size getWinSize(bool refresh) {
    static Size cached;
    // The size is kept between calls, so after a change of the window size a caller has to pass
    // refresh to see the new one.
    if (refresh || cached.equals(Size::ZERO)) cached = Director::getInstance()->getWinSize();
    return cached;
}

Scheduler* getCCScheduler() {
    return Director::getInstance()->getScheduler();
}

int getAllControlEvent() {
    static const int mask = [] {
        int m = 0;
        // Sets bits 0 to 8, which gives 511.
        for (int bit = 0; bit < 9; ++bit) m |= 1 << bit;
        return m;
    }();
    return mask;
}

bool isTouchedInNode(Node* node, Touch* touch) {
    Vec2 local = node->convertToNodeSpace(touch->getLocation());
    const Size& size = node->getContentSize();
    return Rect(0, 0, size.width * node->getScaleX(), size.height * node->getScaleY()).containsPoint(local);
}

// Takes the extremes of the transformed corners, since rotation can make any corner the outermost:
// a 100 by 50 node turned by 90 degrees gives a box of 50 by 100.
Rect getBoundingBoxInWorld(Node* node) {
    const Size& size = node->getContentSize();
    std::vector<Vec2> corners = vertsFromRect(Rect(0, 0, size.width, size.height));
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (size_t i = 0; i < corners.size(); ++i) {
        Vec2 p = node->convertToWorldSpace(corners[i]);
        if (i == 0 || p.x < minX) minX = p.x;
        if (i == 0 || p.x > maxX) maxX = p.x;
        if (i == 0 || p.y < minY) minY = p.y;
        if (i == 0 || p.y > maxY) maxY = p.y;
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// Orders the edges first, so the result has no negative width or height.
Rect getObb(const Rect& rect) {
    const float x0 = std::min(rect.getMinX(), rect.getMaxX()), x1 = std::max(rect.getMinX(), rect.getMaxX());
    const float y0 = std::min(rect.getMinY(), rect.getMaxY()), y1 = std::max(rect.getMinY(), rect.getMaxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Vec2 getRectCenter(const Rect& rect) {
    return Vec2(rect.origin.x + rect.size.width * 0.5f, rect.origin.y + rect.size.height * 0.5f);
}

// Computes a correction without moving the node. On a screen 960 wide, a box from 900 to 1000
// gives an x offset of -40. The position is the corrected centre of the box in the parent's space,
// or in world space without a parent, so it suits a node anchored at its middle. A zero size
// stands for the visible size.
void getFitScreenOffset(Vec2& offset, Vec2& position, Node* node, Size size) {
    if (size.equals(Size::ZERO)) size = Director::getInstance()->getVisibleSize();
    const Rect area(0, 0, size.width, size.height);
    const Rect box = getObb(getBoundingBoxInWorld(node));
    const Vec2 centre = getRectCenter(box);
    float dx = 0, dy = 0;
    if (box.getMinX() < area.getMinX()) dx = area.getMinX() - box.getMinX();
    if (box.getMaxX() > area.getMaxX()) dx -= box.getMaxX() - area.getMaxX();
    if (box.getMinY() < area.getMinY()) dy = area.getMinY() - box.getMinY();
    if (box.getMaxY() > area.getMaxY()) dy -= box.getMaxY() - area.getMaxY();
    offset = Vec2(dx, dy);
    Node* parent = node->getParent();
    position = parent ? parent->convertToNodeSpace(centre + offset) : centre + offset;
}

// The factor that brings a to the size of b on the chosen side: widths of 50 and 200 give 4. That
// side of a must not be zero.
float getA2BScale(Node* a, Node* b, bool byWidth) {
    const Rect ra = getBoundingBoxInWorld(a), rb = getBoundingBoxInWorld(b);
    return byWidth ? rb.size.width / ra.size.width : rb.size.height / ra.size.height;
}

// Spending down to exactly 0 is allowed: 5 minus 5 succeeds, 5 minus 6 fails and leaves the
// counter alone. A dry run tests without spending.
bool consume(int& counter, int n, bool dryRun) {
    if (counter - n < 0) return false;
    if (!dryRun) counter -= n;
    return true;
}

double getMethodProcessDuration(const std::function<void()>& fn, const std::string& name) {
    return kolv::cpp::getMethodProcessDuration(fn, name);
}

DeviceRank* DeviceRank::DR = nullptr;

DeviceRank::DeviceRank(int window, const std::string& key) : window(window), key(key) {}

void DeviceRank::_init() {
    sum = 0;
}

void DeviceRank::addSample(int fps) {
    if (static_cast<int>(samples.size()) < window) {
        samples.push_back(fps);
        sum += fps;
        return;
    }
    if (samples.empty()) return;
    // Keeps the sum equal to the samples in the window without adding them all again: 60, 50 and
    // 40 make 150, and a new 30 pushes out the 60 and gives 120.
    sum -= samples.front();
    sum += fps;
    samples.pop_front();
    samples.push_back(fps);
}

void DeviceRank::startStaticsAverageFPS(float total, float interval) {
    // A total of 100 with a window of 30 gives a repeat value of 3; a total or window of zero or
    // less keeps the timer going until it is stopped.
    const unsigned int repeat = total > 0 && window > 0
                                    ? static_cast<unsigned int>(static_cast<int>(total / window))
                                    : kRepeatForever;
    Director::getInstance()->getScheduler()->schedule(
        [this](float) {
            // Samples the director's frame time and ignores the timer's own argument, so the value
            // describes frames and not the timer's interval. The callback holds this object's
            // address, so the object has to live until the timer ends.
            const float dt = Director::getInstance()->getDeltaTime();
            addSample(dt > 0 ? static_cast<int>(1.f / dt) : 0);
        },
        this, interval, repeat, 0, false, key);
}

void DeviceRank::stopStatisticAverageFPS() {
    // Key and target must match those given when the timer was scheduled.
    Director::getInstance()->getScheduler()->unschedule(key, this);
}

// Grades from 1 for the fastest to 3, which also covers the case of no samples. The average is cut
// to a whole number first, so 50.5 counts as 50 and gives 2.
int DeviceRank::getDeviceQuality() const {
    if (samples.empty()) return 3;
    const int average = static_cast<int>(static_cast<float>(sum) / static_cast<float>(samples.size()));
    if (average > 50) return 1;
    if (average > 40) return 2;
    return 3;
}

Node* get_ccb(const std::string& fileName, Ref* owner, const LoaderList& loaders) {
    // Asks for a library on each call, unlike the function of the same name in the node namespace,
    // which keeps one for the process.
    NodeLoaderLibrary* library = NodeLoaderLibrary::createDefault();
    for (const auto& [name, loader] : loaders) library->registerNodeLoader(name, loader);
    auto* reader = new SceneReader(library);
    Node* root = reader->readNodeGraphFromFile(fileName, owner);
    reader->release();
    return root;
}

CCStatics<DataKey, EnumClassHash> Data;

void loginOnce() {
    Data.setLocalKey("2021_04_05_19_54_GLOBAL_DATA");
    // Reading comes before the count is raised and saving after it, so the new login adds to the
    // stored number.
    Data.readFromLocal(false);
    Data.saveKeys.insert(DataKey::LOGIN_TIMES);
    Data.triggerOnce(DataKey::LOGIN_TIMES);
    Data.saveToLocal(false);
}

int getLoginTimes() {
    return Data.getTriggeredTimes(DataKey::LOGIN_TIMES);
}

bool isFirstLogin() {
    return getLoginTimes() == 1;
}

// Runs on every call while the count is 1, not just on the first; an empty function is ignored.
void firstLoginDoing(const std::function<void()>& fn) {
    if (fn && getLoginTimes() == 1) fn();
}

}  // namespace tool
}  // namespace kolv
