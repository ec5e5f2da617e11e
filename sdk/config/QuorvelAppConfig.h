#pragma once

#include <memory>
#include <string>

// The SDK's build-time switches and values from the INI asset "app.txt", read once at start-up.
// Section and key names are case-insensitive; every getter has a built-in default, so a missing
// file, section or key (or a value that does not parse) yields that default. Engine thread only.
//
// The conversion token and link id of the "gs2s" section are secrets: nothing here logs them,
// and callers must not log them or a URL that carries them.
class QuorvelAppConfig {
public:
    static constexpr const char* kFileName = "app.txt";
    // Engine key-value store: the app version from which install-source data is used.
    static constexpr const char* kStartVersionKey = "QuorvelAppConfig_adSourceFirstSaveVersion_no1";

    // Created, and loaded, on the first call.
    static QuorvelAppConfig* getInstance();
    // Frees the instance; the next getInstance() loads afresh, as a new process would.
    static void destroyInstance();

    // Reads "app.txt" through the engine's file utilities; a missing or empty file leaves the
    // document empty.
    void init();

    // [ad] isUseAdSdk, default true.
    bool isUseAdSdk() const;
    // [banner_refresh_time] <adKey>: seconds, 50.0 when missing, empty, 64 characters or longer,
    // not wholly a decimal number, or not a finite float.
    float getBannerRefreshTime(const std::string& adKey) const;
    // [event_config] kInGameTimeIntervalForEvent3, default 20.
    long getEventConfig_InGameTimeIntervalForEvent3_Minute() const;
    // [event_config] is_set0_TotalAdWorth3, default true.
    bool isSet0_TotalAdWorth3() const;
    // [event_config] <name>, default false.
    bool isEventOpen(const std::string& name) const;
    // [is_test_open] <name>, default false.
    bool isTestOpen(const std::string& name) const;
    // [gs2s] isRequestGoogleS2S, default false.
    bool isRequestGoogleS2S() const;
    // [gs2s] googleS2SToken and googleS2SLinkId, default "": a non-empty value is kept for the
    // process, an empty one is read again at the next call. Secrets: never log them.
    std::string getGoogleS2SDeviceToken();
    std::string getGoogleS2SLinkId();
    // [adidx8x16] adIDStr, default "", read at every call.
    std::string getADIDx8x16() const;
    // Fixed by the first launch that asks: the stored value, else the root key
    // adSourceStartAppVersion, else the running app version; stored and flushed once chosen.
    int getAdSourceStartAppVersion();
    int getAdSourceStartUseEventAppVersion();

private:
    struct Document;

    QuorvelAppConfig();
    ~QuorvelAppConfig();

    const char* value(const char* section, const std::string& key) const;
    bool boolValue(const char* section, const std::string& key, bool defaultValue) const;
    long longValue(const char* section, const std::string& key, long defaultValue) const;

    std::unique_ptr<Document> ini;
    std::string googleS2STokenCache;
    std::string googleS2SLinkIdCache;
    int adSourceStartAppVersion = -1;
};
