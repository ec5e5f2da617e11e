/*
 * Keeps the screen density, keep-awake flag and last vibration request in process-wide variables;
 * vibrate() only records its duration.
 */
#include "engine/base/Device.h"

namespace engine {

namespace {
int g_dpi = 320;
bool g_keepScreenOn = false;
float g_lastVibration = 0.f;
}  // namespace

int Device::getDPI() {
    return g_dpi;
}
void Device::setDPI(int dpi) {
    // Zero and negative values are ignored, so the density stays positive.
    if (dpi > 0) g_dpi = dpi;
}
void Device::setKeepScreenOn(bool keepScreenOn) {
    g_keepScreenOn = keepScreenOn;
}
bool Device::isKeepScreenOn() {
    return g_keepScreenOn;
}
void Device::vibrate(float duration) {
    g_lastVibration = duration;
}
float Device::getLastVibration() {
    return g_lastVibration;
}

}  // namespace engine
