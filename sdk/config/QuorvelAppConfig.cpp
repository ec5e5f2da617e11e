/*
 * Loads the INI asset into a SimpleIni document and answers typed lookups from it, falling back to
 * a default for each. getInstance creates the object and runs init, and the getters then go
 * through three small lookup helpers. The token, the link id and the start version are also kept
 * in members. The start version alone is written to the engine's key-value store, so it outlives
 * both the object and the process.
 */
#include "sdk/config/QuorvelAppConfig.h"

#define SI_NO_CONVERSION   // UTF-8 in and out
#define SI_IMPLEMENTATION  // header-only use of the templates
#include <SimpleIni.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "sdk/platform/QuorvelPlatform.h"

namespace {

const char* const kRootSection = "";
const float kDefaultBannerRefreshTime = 50.f;

QuorvelAppConfig* s_instance = nullptr;

}  // namespace

// Case-insensitive names, one value per key.
struct QuorvelAppConfig::Document {
    // The flags are UTF-8 on, multi-key off and multi-line off; with multi-key off, a repeated key
    // keeps its last value.
    CSimpleIniA ini{true, false, false};
};

QuorvelAppConfig* QuorvelAppConfig::getInstance() {
    if (!s_instance) {
        s_instance = new QuorvelAppConfig();
        s_instance->init();
    }
    return s_instance;
}

// Pointers obtained earlier from getInstance are invalid afterwards. The cached members go with
// the object, but the start version stays in the key-value store. A second call does nothing,
// since deleting null is allowed.
void QuorvelAppConfig::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

// Starting with an empty document means the lookup helpers never meet a null pointer, even before
// init.
QuorvelAppConfig::QuorvelAppConfig() : ini(new Document()) {}

// Defined here because the unique_ptr can delete a Document only where that type is complete.
QuorvelAppConfig::~QuorvelAppConfig() = default;

void QuorvelAppConfig::init() {
    ini.reset(new Document());
    auto* files = engine::FileUtils::getInstance();
    const std::string path = files->findFullPath(kFileName);
    if (path.empty()) return;
    const std::string text = files->getStringFromFile(path);
    if (text.empty()) return;
    // A load error may leave the document partly filled, so it is replaced by an empty one and all
    // lookups give their defaults.
    if (ini->ini.LoadData(text.data(), text.size()) < 0) ini.reset(new Document());
}

// Gives nullptr for a missing section or key. The pointer refers to memory of the document and is
// valid only until init replaces it, so callers copy the text.
const char* QuorvelAppConfig::value(const char* section, const std::string& key) const {
    return ini->ini.GetValue(section, key.c_str(), nullptr);
}

// SimpleIni decides by the first letters: t, y, 1 or "on" means true, f, n, 0 or "of" means false,
// and other text gives the default.
bool QuorvelAppConfig::boolValue(const char* section, const std::string& key, bool defaultValue) const {
    return ini->ini.GetBoolValue(section, key.c_str(), defaultValue);
}

long QuorvelAppConfig::longValue(const char* section, const std::string& key, long defaultValue) const {
    return ini->ini.GetLongValue(section, key.c_str(), defaultValue);
}

bool QuorvelAppConfig::isUseAdSdk() const {
    return boolValue("ad", "isUseAdSdk", true);
}

float QuorvelAppConfig::getBannerRefreshTime(const std::string& adKey) const {
    const char* text = value("banner_refresh_time", adKey);
    if (!text || !*text) return kDefaultBannerRefreshTime;
    const std::string raw(text);
    if (raw.size() >= 64) return kDefaultBannerRefreshTime;
    char* end = nullptr;
    const double seconds = std::strtod(raw.c_str(), &end);
    // The number must use up the whole text: "30" gives 30, while "30s" stops at the "s" and gives
    // the default of 50.
    if (end == raw.c_str() || *end != '\0') return kDefaultBannerRefreshTime;
    // Out of the float range (or not finite) is no usable interval.
    if (!std::isfinite(seconds) || std::fabs(seconds) > FLT_MAX) return kDefaultBannerRefreshTime;
    return static_cast<float>(seconds);
}

long QuorvelAppConfig::getEventConfig_InGameTimeIntervalForEvent3_Minute() const {
    return longValue("event_config", "kInGameTimeIntervalForEvent3", 20);
}

bool QuorvelAppConfig::isSet0_TotalAdWorth3() const {
    return boolValue("event_config", "is_set0_TotalAdWorth3", true);
}

bool QuorvelAppConfig::isEventOpen(const std::string& name) const {
    return boolValue("event_config", name, false);
}

bool QuorvelAppConfig::isTestOpen(const std::string& name) const {
    return boolValue("is_test_open", name, false);
}

bool QuorvelAppConfig::isRequestGoogleS2S() const {
    return boolValue("gs2s", "isRequestGoogleS2S", false);
}

std::string QuorvelAppConfig::getGoogleS2SDeviceToken() {
    if (googleS2STokenCache.empty()) {
        const char* text = value("gs2s", "googleS2SToken");
        googleS2STokenCache = text ? text : "";
    }
    return googleS2STokenCache;
}

std::string QuorvelAppConfig::getGoogleS2SLinkId() {
    if (googleS2SLinkIdCache.empty()) {
        const char* text = value("gs2s", "googleS2SLinkId");
        googleS2SLinkIdCache = text ? text : "";
    }
    return googleS2SLinkIdCache;
}

std::string QuorvelAppConfig::getADIDx8x16() const {
    const char* text = value("adidx8x16", "adIDStr");
    return text ? text : "";
}

// Here -1 means "not chosen yet" in the member, the store and the INI file alike. If the first
// call runs in app version 12 with no INI key, 12 is stored, and after an update to version 13 the
// answer is still 12.
int QuorvelAppConfig::getAdSourceStartAppVersion() {
    if (adSourceStartAppVersion != -1) return adSourceStartAppVersion;
    auto* store = engine::UserDefault::getInstance();
    adSourceStartAppVersion = store->getIntegerForKey(kStartVersionKey, -1);
    if (adSourceStartAppVersion != -1) return adSourceStartAppVersion;
    long version = longValue(kRootSection, "adSourceStartAppVersion", -1);
    // long can be wider than int, so the range is checked before the cast; a value outside it
    // counts as absent.
    if (version < INT32_MIN || version > INT32_MAX) version = -1;
    adSourceStartAppVersion = static_cast<int>(version);
    if (adSourceStartAppVersion == -1)
        adSourceStartAppVersion = QuorvelPlatform::getInstance()->getAppVersion();
    store->setIntegerForKey(kStartVersionKey, adSourceStartAppVersion);
    // Flushed at once so that the choice is not lost if the process ends soon after.
    store->flush();
    return adSourceStartAppVersion;
}

int QuorvelAppConfig::getAdSourceStartUseEventAppVersion() {
    return getAdSourceStartAppVersion();
}
