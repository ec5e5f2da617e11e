#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "foundation/KolvNode.h"
#include "foundation/Statics.h"

namespace engine {
class Node;
class Scene;
class Scheduler;
class Touch;
}  // namespace engine

class QCoreLayer;

namespace kolv {
namespace tool {

// --- effects -----------------------------------------------------------------------------------

// Fades to `opacity` from 0.
void fadeIn(engine::Node* node, float duration, int opacity, bool cascade);
// Fades to `opacity` from the current opacity.
void fadeOut(engine::Node* node, float duration, int opacity, bool cascade);
// Two nodes side by side in a holder that `place` puts in the scene; after `delay` the holder
// moves by `offset` while fading to 50, then removes itself.
void consumeResourceOn(const std::function<engine::Node*()>& makeFirst,
                       const std::function<engine::Node*()>& makeSecond,
                       const std::function<void(engine::Node*)>& place, const engine::Vec2& offset,
                       float duration, float delay);
// Sends `count` nodes, one every `interval` seconds, along a curve from one node to another.
void actionFromTo(int count, float interval,
                  const std::function<void(engine::Node*& from, engine::Node*& to, float& duration)>& getEnds,
                  const std::function<void(engine::Node*& node)>& makeNode,
                  const std::function<void()>& onLaunch,
                  const std::function<void(int index, int count)>& onArrive);
// duration / delay frames named by `format` with (first + k) % modulo, cached under `name`.
void cacheAnimation(const std::string& format, float duration, int first, int modulo, float delay,
                    const std::string& name, unsigned int loops);
// Every descendant of `node` (not the node itself) gets the global z order.
void setGlobalZOrder(engine::Node* node, float z);

// --- geometry ----------------------------------------------------------------------------------

// A cached copy of the window size, read again when (0, 0) or on `refresh`.
engine::Size getWinSize(bool refresh);
engine::Scheduler* getCCScheduler();
int getAllControlEvent();
// Inside the content box scaled by the node's own scale.
bool isTouchedInNode(engine::Node* node, engine::Touch* touch);
engine::Rect getBoundingBoxInWorld(engine::Node* node);
// The same area with non-negative width and height.
engine::Rect getObb(const engine::Rect& rect);
engine::Vec2 getRectCenter(const engine::Rect& rect);
// How far the node must move to lie inside (0, 0)-`size` (the visible size for (0, 0)), and its
// centre after that move, in its parent's coordinates.
void getFitScreenOffset(engine::Vec2& offset, engine::Vec2& position, engine::Node* node, engine::Size size);
// Width (or height) of b's world box over a's.
float getA2BScale(engine::Node* a, engine::Node* b, bool byWidth);

// False (counter unchanged) when it would go negative; subtracts unless `dryRun`.
bool consume(int& counter, int n, bool dryRun);
double getMethodProcessDuration(const std::function<void()>& fn, const std::string& name);

// Rates the device by its average frame rate.
class DeviceRank {
public:
    DeviceRank(int window, const std::string& key);

    void _init();
    // Samples every `interval` seconds, total / window times (forever when total is 0 or less).
    void startStaticsAverageFPS(float total, float interval);
    void stopStatisticAverageFPS();
    // 1 above 50 fps on average, 2 for 41 to 50, 3 otherwise.
    int getDeviceQuality() const;

    // Adds one frame-rate sample.
    void addSample(int fps);
    const std::deque<int>& getSamples() const { return samples; }

    static DeviceRank* DR;

private:
    std::deque<int> samples;
    int window;
    int sum = 0;
    std::string key;
};

// --- screens -----------------------------------------------------------------------------------

// Reads a scene file with a new loader library holding the engine's loaders and `loaders`.
engine::Node* get_ccb(const std::string& fileName, engine::Ref* owner, const LoaderList& loaders);
// The loading scene: `sheetPlist`'s screen with a progress bar over the asynchronous loads of
// `images`, then `onDone`.
engine::Scene* getLoadingScene(const std::string& sheetPlist, const std::vector<std::string>& images,
                               const std::function<void()>& onDone);
// The looping tutorial hand ("teach_dianji.ccbi") as the child "teach_layer_loop" of `node`.
QCoreLayer* showTeachLayerOn(engine::Node* node, float scale, const engine::Vec2& position, float globalZ);
void resumeTeachLayerOn(engine::Node* node);
void removeTeachLayer(engine::Node* node);

// --- login count -------------------------------------------------------------------------------

enum class DataKey : int { LOGIN_TIMES = 0 };
extern CCStatics<DataKey, EnumClassHash> Data;

// Counts one login and saves it at once under "2021_04_05_19_54_GLOBAL_DATA".
void loginOnce();
int getLoginTimes();
bool isFirstLogin();
void firstLoginDoing(const std::function<void()>& fn);

}  // namespace tool
}  // namespace kolv
