/*
 * Calls the linked start-up hook, setting its flag first so nested calls return.
 */
#include "engine/platform/LaunchHook.h"

extern "C" __attribute__((weak, visibility("default"))) void engine_launch_hook() {}

namespace engine {

void runLaunchHook() {
    static bool done = false;
    if (done) return;
    done = true;
    engine_launch_hook();
}

}  // namespace engine
