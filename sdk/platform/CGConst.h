#pragma once

#include <string>

// Constants shared by the screens and the notification layer; one instance behind g_const.
struct CGConst {
    // Delay in seconds of the boards' one-shot "guideStart" timers.
    float guideStartDelay = 1.f / 58.f;
    std::string eventEnterBackground = "appEnterBackground";
    std::string eventEnterForeground = "appEnterForeground";
    std::string eventTodayRankGot = "todayRankGot";
    // The ranking service's address is rankUrlHead + rankUrlTail (a setting, empty when the
    // service is not used); rankUrlSpare is unused.
    std::string rankUrlHead;
    std::string rankUrlSpare;
    std::string rankUrlTail;
};

extern CGConst* g_const;

// Runs initBaseDef() (the shared text helper and the audio facade), then builds the constants
// once and sets g_const.
void initBaseDefTolv();
