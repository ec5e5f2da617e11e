#pragma once

#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/ui/Control.h"

namespace engine {
class Node;
namespace extension {
class ControlButton;
}
}  // namespace engine

// A switchable feature: code tests `enabled` before running the feature.
class ModuleBase {
public:
    // Called once by whoever switches the module on, right after setting `enabled`.
    virtual void initUtilEnable() {}

    bool enabled = false;
    int groupId = -1;

protected:
    ModuleBase() = default;
    explicit ModuleBase(int group) : groupId(group) {}
    ~ModuleBase() = default;
};

// Test-group modules: GroupN stands for test group N.
#define KOLV_GROUP_MODULE(N)             \
    class Group##N : public ModuleBase { \
    public:                              \
        Group##N() : ModuleBase(N) {}    \
    };                                   \
    extern Group##N _group##N;
KOLV_GROUP_MODULE(1)
KOLV_GROUP_MODULE(2)
KOLV_GROUP_MODULE(3)
KOLV_GROUP_MODULE(4)
KOLV_GROUP_MODULE(5)
KOLV_GROUP_MODULE(6)
KOLV_GROUP_MODULE(7)
KOLV_GROUP_MODULE(8)
KOLV_GROUP_MODULE(9)
KOLV_GROUP_MODULE(10)
KOLV_GROUP_MODULE(11)
KOLV_GROUP_MODULE(12)
KOLV_GROUP_MODULE(13)
KOLV_GROUP_MODULE(14)
KOLV_GROUP_MODULE(15)
KOLV_GROUP_MODULE(16)
KOLV_GROUP_MODULE(17)
KOLV_GROUP_MODULE(18)
KOLV_GROUP_MODULE(19)
KOLV_GROUP_MODULE(20)
KOLV_GROUP_MODULE(21)
KOLV_GROUP_MODULE(22)
KOLV_GROUP_MODULE(23)
KOLV_GROUP_MODULE(24)
KOLV_GROUP_MODULE(25)
#undef KOLV_GROUP_MODULE

// The group module of that number (1 to 25), or null.
ModuleBase* groupModule(int group);

class DrovJigsawTest : public ModuleBase {};
class DebugTest : public ModuleBase {};
class ReleaseTest : public ModuleBase {};
class Discard13 : public ModuleBase {};
class DebugLog : public ModuleBase {};

extern DrovJigsawTest _drovjigsawtest;
extern DebugTest _dtest;
extern ReleaseTest _rtest;
extern Discard13 _discard13;
extern DebugLog* _dlog;

// The on-screen debug log: developer lines shown in a dimmed window over the running scene, a
// switch button that follows every scene, and a part path printed to the engine's log.
class PartLog : public ModuleBase, public engine::Ref {
public:
    PartLog();
    ~PartLog() override;

    // Makes the main switch and starts the per-frame step.
    void initUtilEnable() override;
    void clickMainSwitch(engine::Ref* sender, engine::extension::Control::EventType event);
    void clickCloseLog(engine::Ref* sender, engine::extension::Control::EventType event);
    // Kept only while the log is on.
    void visualLog(const std::string& line);
    void visualLog(const std::string& platform, const std::string& event, const std::string& parameters);
    void debugNodes(const std::vector<engine::Node*>& nodes);
    void setPart(int level, const std::string& name);
    // The per-frame step.
    void step(float dt);

    std::unordered_map<int, std::string> partNames;
    std::string partPath;
    int partDepth = 4;
    std::list<std::string> lines;
    std::vector<engine::Node*> debugNodeList;
    engine::Node* logLayer = nullptr;
    engine::extension::ControlButton* mainSwitch = nullptr;
    bool logOn = false;

private:
    // Targets of the buttons' actions (this object's Ref part is not its first base).
    engine::Ref* _switchRelay = nullptr;
    engine::Ref* _closeRelay = nullptr;
};

extern PartLog _rlog;
