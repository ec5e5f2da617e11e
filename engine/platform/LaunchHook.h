#pragma once

// The program's start-up hook, called once by the host glue when the library is loaded (before
// the GL view exists). The program defines it to create its application delegate; the engine's
// weak default does nothing, so a library without a program starts an empty application.
extern "C" __attribute__((visibility("default"))) void engine_launch_hook();

namespace engine {

// Calls the hook once; later calls do nothing.
void runLaunchHook();

}  // namespace engine
