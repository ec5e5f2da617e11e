/*
 * Picks the device id in order: the one settled in the settings store, then the delivered one,
 * which settles unless it has 50 characters.
 */
#include "sdk/statistics/DeviceIdUtils.h"

#include "engine/platform/UserDefault.h"
#include "sdk/platform/QuorvelFile.h"
#include "sdk/platform/QuorvelPlatform.h"

namespace {
const char* const kDeviceIdKey = "diu_did_21038";
}

std::string DeviceIdUtils::getDeviceId() {
    auto* store = engine::UserDefault::getInstance();
    const std::string settled = store->getStringForKey(kDeviceIdKey, "");
    if (!settled.empty()) return settled;
    const std::string delivered = QuorvelFile::getInstance()->getDeviceId();
    if (delivered.empty()) return "";
    // Returns before the store below, so the next call decides afresh.
    if (delivered.size() == 50) return QuorvelPlatform::getInstance()->getLocalSharedDeviceId();
    store->setStringForKey(kDeviceIdKey, delivered);
    store->flush();
    return delivered;
}
