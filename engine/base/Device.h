#pragma once

namespace engine {

// Device properties the host stands in for; settable for tests and the runner.
class Device {
public:
    // Dots per inch of the screen (320 unless set).
    static int getDPI();
    static void setDPI(int dpi);
    static void setKeepScreenOn(bool keepScreenOn);
    static bool isKeepScreenOn();
    static void vibrate(float duration);
    // Duration of the last vibrate() request (0 before any).
    static float getLastVibration();
};

}  // namespace engine
