/*
 * Checks the defaults of the global engine switches and that each setter reaches the value its
 * getter reads. The defaults are copied into a namespace-scope object before the tests run, since
 * the settings are static and other tests in the same program may change them. The second test
 * changes the live values and puts each one back, so it leaves the settings as it found them.
 */
#include <gtest/gtest.h>

#include "engine/base/EngineConfig.h"

using engine::EngineConfig;

namespace {

// The switches as the library starts, read before any test can change them.
struct Snapshot {
    // The member initialisers call the getters while the object is being built, so the moment of
    // construction decides what is recorded.
    bool ccbAudio = EngineConfig::getCCBAudioEnable();
    bool ignoreCCBPath = EngineConfig::getIgnoreCCBPath();
    bool opacityCCB = EngineConfig::getOpacityCCBEnable();
    bool colorCCB = EngineConfig::getColorCCBEnable();
    bool particleVisibleReset = EngineConfig::getParticleVisibleReset();
    bool particleOpacity = EngineConfig::getParticleOpacity();
    bool useEmitrate = EngineConfig::isCCBParticleUseEmitrate();
    bool singleImages = EngineConfig::getAutoAddSingleImage2Cache();
    bool mp3ToOgg = EngineConfig::isAndroidMp3ReplaceOgg();
    bool webp = EngineConfig::isPictureReplaceWebp();
    bool particleUpdateOptimize = EngineConfig::isParticleUpdateOptimize();
    int minAudioCacheApi = EngineConfig::minAudioCacheSupportAndroidSystemVersion();
    bool texturePlist = EngineConfig::isCCBParticleUseTexturePlist();
    bool pushSound = EngineConfig::pushNotificationWhenCCBSoundPlayed();
    bool positionTypeSettable = EngineConfig::isCCBParticlePositionTypeSettable();
    std::string efxPrefix = EngineConfig::getCcbEfxPrefix();
    std::string emptyPic = EngineConfig::getDefaultEmptyPic();
};
// Built during static initialisation, which comes before main starts the tests. Moving it into a
// test body would make the defaults depend on which tests ran earlier.
const Snapshot kAtStart;

// Compares the copies and not the live switches, so the result does not depend on the order of the
// tests.
TEST(EngineConfigTest, DefaultsAtStart) {
    EXPECT_TRUE(kAtStart.ccbAudio);
    EXPECT_FALSE(kAtStart.ignoreCCBPath);
    EXPECT_FALSE(kAtStart.opacityCCB);
    EXPECT_FALSE(kAtStart.colorCCB);
    EXPECT_FALSE(kAtStart.particleVisibleReset);
    EXPECT_FALSE(kAtStart.particleOpacity);
    EXPECT_FALSE(kAtStart.useEmitrate);
    EXPECT_FALSE(kAtStart.singleImages);
    EXPECT_FALSE(kAtStart.mp3ToOgg);
    EXPECT_FALSE(kAtStart.webp);
    EXPECT_FALSE(kAtStart.particleUpdateOptimize);
    // This number is the one default here that is neither a switch nor a string.
    EXPECT_EQ(kAtStart.minAudioCacheApi, 17);
    EXPECT_FALSE(kAtStart.texturePlist);
    EXPECT_FALSE(kAtStart.pushSound);
    EXPECT_FALSE(kAtStart.positionTypeSettable);
    EXPECT_EQ(kAtStart.efxPrefix, "");
    EXPECT_EQ(kAtStart.emptyPic, "");
}

TEST(EngineConfigTest, EverySwitchKeepsWhatItsSetterStores) {
    // Pairs a getter with its setter as plain function pointers, which works because both are
    // static members. A new switch needs one more row; the name is used in the failure message.
    struct BoolSwitch {
        const char* name;
        bool (*get)();
        void (*set)(bool);
    } switches[] = {
        {"CCBAudioEnable", EngineConfig::getCCBAudioEnable, EngineConfig::setCCBAudioEnable},
        {"IgnoreCCBPath", EngineConfig::getIgnoreCCBPath, EngineConfig::setIgnoreCCBPath},
        {"OpacityCCBEnable", EngineConfig::getOpacityCCBEnable, EngineConfig::setOpacityCCBEnable},
        {"ColorCCBEnable", EngineConfig::getColorCCBEnable, EngineConfig::setColorCCBEnable},
        {"ParticleVisibleReset", EngineConfig::getParticleVisibleReset,
         EngineConfig::setParticleVisibleReset},
        {"ParticleOpacity", EngineConfig::getParticleOpacity, EngineConfig::setParticleOpacity},
        {"CCBParticleUseEmitrate", EngineConfig::isCCBParticleUseEmitrate,
         EngineConfig::setCCBParticleUseEmitrate},
        {"AutoAddSingleImage2Cache", EngineConfig::getAutoAddSingleImage2Cache,
         EngineConfig::setAutoAddSingleImage2Cache},
        {"AndroidMp3ReplaceOgg", EngineConfig::isAndroidMp3ReplaceOgg, EngineConfig::setAndroidMp3ReplaceOgg},
        {"PictureReplaceWebp", EngineConfig::isPictureReplaceWebp, EngineConfig::setPictureReplaceWebp},
        {"ParticleUpdateOptimize", EngineConfig::isParticleUpdateOptimize,
         EngineConfig::setParticleUpdateOptimize},
        {"CCBParticleUseTexturePlist", EngineConfig::isCCBParticleUseTexturePlist,
         EngineConfig::setCCBParticleUseTexturePlist},
        {"PushNotificationWhenCCBSoundPlayed", EngineConfig::pushNotificationWhenCCBSoundPlayed,
         EngineConfig::setPushNotificationWhenCCBSoundPlayed},
        {"CCBParticlePositionTypeSettable", EngineConfig::isCCBParticlePositionTypeSettable,
         EngineConfig::setCCBParticlePositionTypeSettable},
    };
    // The starting values are read before anything is changed, and they serve both as the expected
    // values and for restoring. Elements of vector<bool> are proxies, hence the bool cast in the
    // comparison below.
    std::vector<bool> originals;
    for (const auto& s : switches) originals.push_back(s.get());
    for (size_t i = 0; i < std::size(switches); ++i) {
        // Flips the starting value and does not store a fixed one, so the call is a real change
        // whatever state the switch was in. With 14 rows, each flip is followed by 14 reads: if
        // the first switch starts as true, it must read false while the other 13 keep their
        // values.
        switches[i].set(!originals[i]);
        // Each setter changes its own switch and no other.
        for (size_t j = 0; j < std::size(switches); ++j)
            EXPECT_EQ(switches[j].get(), j == i ? !originals[j] : bool(originals[j]))
                << switches[i].name << " / " << switches[j].name;
        // Must happen before the next round, which expects this switch to have its original value
        // again. The checks above are EXPECT, not ASSERT, so a failure still reaches this line.
        switches[i].set(originals[i]);
    }

    // Saved so that the value can be put back after the check, as with the switches.
    const int api = EngineConfig::minAudioCacheSupportAndroidSystemVersion();
    EngineConfig::setMinAudioCacheSupportAndroidSystemVersion(21);
    EXPECT_EQ(EngineConfig::minAudioCacheSupportAndroidSystemVersion(), 21);
    EngineConfig::setMinAudioCacheSupportAndroidSystemVersion(api);

    // Copied into strings of their own, so the setters below cannot change the saved values.
    const std::string prefix = EngineConfig::getCcbEfxPrefix(), pic = EngineConfig::getDefaultEmptyPic();
    EngineConfig::setCcbEfxPrefix("zq_");
    EngineConfig::setDefaultEmptyPic("empty_for_crash.png");
    EXPECT_EQ(EngineConfig::getCcbEfxPrefix(), "zq_");
    EXPECT_EQ(EngineConfig::getDefaultEmptyPic(), "empty_for_crash.png");
    EngineConfig::setCcbEfxPrefix(prefix);
    EngineConfig::setDefaultEmptyPic(pic);
}

}  // namespace
