#include "sdk/platform/CGConst.h"

#include "sdk/net/QuorvelHosts.h"

// Made by the foundation library when it is linked in.
void initBaseDef() __attribute__((weak));

CGConst* g_const = nullptr;

void initBaseDefTolv() {
    if (initBaseDef) initBaseDef();
    static CGConst constants = [] {
        CGConst made;
        made.rankUrlHead = QuorvelHosts::getInstance()->getRankService();
        return made;
    }();
    g_const = &constants;
}
