#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The SDK's door to the Java class "a/a/a/platform": every operation is one static call made
// through the engine's JNI functions. A method the Java side lacks is skipped and the
// operation gives 0, false or "" (getIntForKey gives 0, not the default it was handed).
class QuorvelPlatform {
public:
    static constexpr const char* kClassName = "a/a/a/platform";

    static QuorvelPlatform* getInstance();

    // --- Key store (persistent on the Java side); each key is read through the family that
    // wrote it. The "long" family carries 32-bit values.
    int getIntForKey(const std::string& key, int defaultValue);
    void setIntForKey(const std::string& key, int value);
    bool getBoolForKey(const std::string& key);
    void setBoolForKey(const std::string& key, bool value);
    std::string getStringForKey(const std::string& key);
    void setStringForKey(const std::string& key, const std::string& value);
    int getLongForKey(const std::string& key, int defaultValue);
    void setLongForKey(const std::string& key, int value);
    int64_t getLongForKey(const std::string& key);

    // --- App and device facts.
    int getAppVersion();
    std::string getPackageName();
    bool isNetworkAvailable();
    std::string getAndroidVersion();
    int getAndroidAPIVersion();
    std::string getDeviceResolution();
    std::string getDeviceName();
    std::string getCountryCode();
    std::string getDeviceCountryCode();
    std::string getScreenOrientation();
    int getTotalMemory();
    int getLocalTimeZoneHour();
    std::string getLocalSharedDeviceId();
    bool isInstalledApp(const std::string& packageName);
    // The id arrives later through nativeQuorvelRequesInterstitialAdMapCallback.
    void requestDeviceId();
    std::string getSubChannel();
    std::string getUserChannel();
    std::string getUserSubChannel();
    std::string getGoogleS2SAgent();

    // --- Store pages, update dialogs, switches.
    void showMarketForQuorvel(const std::string& packageName);
    void showMarket(const std::string& packageName);
    void showUpdateGameDialog(const std::string& packageName);
    void forceUpdateGame(const std::string& text);
    void setLogMode(bool on);
    void setMultipleTouchEnabled(bool on);
    void setGameLaunchFinished();
    void setCanShowAdRovo();
    void setLoadingFinished();

    // --- Analytics and marketing sinks.
    void SendGoogleAnalyticsEventLog(int eventType, const std::string& json);
    void SetGoogleAnalyticsUserID(const std::string& userId);
    void UserAdWorthEventAllIn1(int index, float value);
    void UserAdWorthChanged(float value);
    void UserAdWorthLogCustomerEvent(const std::string& name, const std::string& value);
    void setReturnUserGroup(int group);
    void UserDay0Mins20();
    void UserDay0Mins40();
    void UserDay0Mins60();
    void UserDay1Login();
    void UserDay1Mins120();
    void UserEvery10Mins();
    void UserAdWorthGet0005();
    void UserAdWorthTest11111();
    void UserAdWorthTest22222();
    void UserAdWorthTest33333();
    void UserAdWorthTest44444();
    void UserAdWorthTest55555();

    // --- Answered without the Java side.
    std::string getIOSOpenUUID() { return ""; }
    int getIOSDateForKey(const std::string&) { return 0; }
    std::string iosURLEncode(const std::string& text) { return text; }
    std::string getIOSBundleId() { return getPackageName(); }
    void logPurchaseEvent(float, const std::string&) {}
    void logInitiateCheckoutEvent(float, const std::string&) {}
    void logStartTrialEvent(const std::string&, const std::string&, float) {}
    void logSubscribeEvent(const std::string&, const std::string&, float) {}
    void logAchieveLevelEvent(const std::string&) {}
    void logRewardAdClickEvent() {}
    void logRewardAdImpressionEvent() {}
    void logCustomuzeEvent(const std::string&) {}

    // --- Forwarders into the retention records (their handlers are installed by that part).
    void setReturnIntSpareListForIndex(int index, int value);
    void handSendReturnRequest();
    void setReturnLevelType(int levelType);
    void resetReturnSendDay();

private:
    QuorvelPlatform() = default;
};

// Receivers of what the Java side sends through the native entry points of "a/a/a/platform".
// The house ads, the SDK delegate and the retention records install theirs when they start;
// whatever has no receiver is dropped. Engine thread only.
struct QuorvelPlatformReceivers {
    // The device id obtained by requestDeviceId(), handed to each receiver in order (the house
    // interstitials, the icon ad, the game-over list).
    std::vector<std::function<void(const std::string& deviceId)>> deviceIdReceivers;
    // nativeQuorvelInterstitialAdCallback: the SDK delegate's quorvelInterstitialAdCallback.
    std::function<void(const std::string& text)> interstitialAdCallback;
    // nativeIsHasQuorvelInterstitialAd: whether a house interstitial is ready for the ad key.
    std::function<bool(const std::string& adKey)> hasInterstitialAd;
    // The retention forwarders of QuorvelPlatform.
    std::function<void(int index, int value)> setIntSpare;
    std::function<void()> resetSendDay;
    std::function<void()> handSendRequest;
    std::function<void(int levelType)> setLevelType;

    static QuorvelPlatformReceivers& get();
};
