/*
 * Tests QGameLayer's rating popup and its music, effect and rate buttons, with the Java side
 * played by a host class that logs the calls it gets. Taps go to the C++ screen, and the checks
 * read the Java log, the values stored in UserDefault and the state of g_snd. These outlive a
 * single test, so GameScreen resets what the tests use of them each time. RatingPopup opens the
 * popup from an empty layer, GameSwitches loads game.ccbi, and both skip their tests if no JVM
 * could be started.
 */
#include <gtest/gtest.h>

#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "foundation/NodeHelpers.h"
#include "engine/jni/JniHelper.h"
#include "engine/platform/UserDefault.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Scale9Sprite.h"
#include "foundation/PzCoreAudio.h"
#include "foundation/StringTables.h"
#include "tests/foundation/ScreenFixture.h"
#include "tests/foundation/ScreenLayers.h"

using namespace engine;
using engine::extension::Control;
using engine::extension::ControlButton;
using Ev = engine::extension::Control::EventType;

namespace {

const char* const kHost = "gamehost/Host";

std::string javaCalls() {
    return JniHelper::callStaticStringMethod(kHost, "calls");
}
// Matches by call name when no arguments are given: "NativeUtils.onEvent" counts events whatever
// their text, so a count of 1 shows that no other event was sent.
int javaCount(const std::string& call) {
    return JniHelper::callStaticIntMethod(kHost, "countCalls", call);
}

// The picture a button shows in its normal state.
Texture2D* picture(ControlButton* button) {
    ui::Scale9Sprite* background = button->getBackgroundSpriteForState(Control::State::NORMAL);
    return background && background->getSprite() ? background->getSprite()->getTexture() : nullptr;
}

class GameScreen : public screen_test::ScreenFixture {
protected:
    static void SetUpTestSuite() {
        HostJvmConfig config;
        config.writableDir = screen_test::writableDir();
        s_jvm = JniHelper::startHostJvm(config);
    }
    void SetUp() override {
        ScreenFixture::SetUp();
        // GTEST_SKIP leaves only this function. The derived SetUp goes on after it, which is why
        // each of them asks IsSkipped() before it builds a screen.
        if (!s_jvm) GTEST_SKIP() << "no JVM";
        screen_test::registerScreenLoaders();
        JniHelper::callStaticVoidMethod(kHost, "clearCalls");
        // A stored rateClicked2 of 1 keeps the popup from opening, so one finished rating would
        // break the popup tests after it if the value were not deleted.
        UserDefault::getInstance()->deleteValueForKey("rateClicked2");
        UserDefault::getInstance()->deleteValueForKey("KEY_SOUND");
        UserDefault::getInstance()->deleteValueForKey("KEY_MUSIC");
        UserDefault::getInstance()->deleteValueForKey("MUSIC_V");
        initBaseDef();
        // g_snd is global: a track left playing by an earlier test would spoil the checks for an
        // empty track list.
        g_snd->stopAllBG();
        g_snd->initCoreAudio();
        ValueMap texts;
        texts["framework.rating2.title"] = Value("Rate %s");
        texts["framework.rating2.tip"] = Value("Tip");
        texts["framework.rating2.submit"] = Value("Submit");
        texts["framework.rating2.feedback"] = Value("Feedback");
        g_str->setDictionary(texts);
    }

    static bool s_jvm;
};
bool GameScreen::s_jvm = false;

class RatingPopup : public GameScreen {
protected:
    std::string assetsDir() const override { return screen_test::hostAssetsDir(); }
    void SetUp() override {
        GameScreen::SetUp();
        if (IsSkipped()) return;
        screen = QGameLayer::create();
        scene->addChild(screen);
        frames(1);
    }
    void open(const std::string& address = "help@example.com") {
        screen->openRatingLayer2(address);
        frames(40);  // "inAni"
    }
    // Looks the button up in the open popup; _rateLayer2 is null once the popup has closed, so
    // call this and text() only while it is open.
    ControlButton* button(const std::string& name) {
        return screen->_rateLayer2->getMember<ControlButton>(name);
    }
    std::string text(const std::string& name) {
        return screen->_rateLayer2->getMember<Label>(name)->getString();
    }
    void tap(ControlButton* b) { touch.tap(b->convertToWorldSpace(Vec2(b->getContentSize()) * 0.5f)); }

    QGameLayer* screen = nullptr;
};

TEST_F(RatingPopup, OpensCentredWithItsTexts) {
    open();
    QCoreLayer* popup = screen->_rateLayer2;
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getParent(), screen);
    EXPECT_EQ(popup->convertToWorldSpace(Vec2(280, 240)), Vec2(320, 568));
    EXPECT_EQ(text("lbTitle"), "Rate My Game");
    EXPECT_EQ(text("lbTip"), "Tip");
    EXPECT_EQ(text("lbRateTitle"), "Submit");
    EXPECT_FALSE(button("btnRate")->isEnabled());
    EXPECT_EQ(screen->_feedbackMail, "help@example.com");

    // It takes every touch of the screen.
    int below = 0;
    addSingleTouchListener(
        scene, [&](Touch*, engine::Event*) { return ++below, true; }, nullptr, nullptr, nullptr, false);
    frames(1);
    touch.tap(Vec2(5, 5));
    EXPECT_EQ(below, 0);
}

TEST_F(RatingPopup, StarsLightUpToTheChosenOne) {
    open();
    Texture2D* lit =
        SpriteFrameCache::getInstance()->getSpriteFrameByName("rate_btn_xingxing_2.png")->getTexture();
    const Rect litRect =
        SpriteFrameCache::getInstance()->getSpriteFrameByName("rate_btn_xingxing_2.png")->getRect();
    auto isLit = [&](int i) {
        ui::Scale9Sprite* bg =
            button("btnStar" + std::to_string(i))->getBackgroundSpriteForState(Control::State::NORMAL);
        // Frames can share one atlas texture, so the texture alone may not tell a lit star from a
        // dark one; the rectangle within it must match as well.
        return bg->getSprite()->getTexture() == lit && bg->getSpriteFrame()->getRect() == litRect;
    };
    tap(button("btnStar3"));
    EXPECT_EQ(screen->_rateStars, 3);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(isLit(i), i <= 3) << i;
    EXPECT_TRUE(button("btnRate")->isEnabled());
    // Three stars turn the button into a feedback button, and the later choice of five turns it
    // back, so the caption follows each new choice.
    EXPECT_EQ(text("lbRateTitle"), "Feedback");

    tap(button("btnStar5"));
    EXPECT_EQ(screen->_rateStars, 5);
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(isLit(i)) << i;
    EXPECT_EQ(text("lbRateTitle"), "Submit");
}

TEST_F(RatingPopup, FiveStarsGoToTheStore) {
    open();
    tap(button("btnStar5"));
    QCoreLayer* popup = screen->_rateLayer2;
    // The popup leaves its parent when it closes; the extra reference keeps it alive for the
    // checks after that.
    popup->retain();
    tap(button("btnRate"));
    EXPECT_EQ(javaCount("NativeUtils.goRating"), 1);
    EXPECT_EQ(javaCount("NativeUtils.sendMail"), 0);
    // The answer is stored at the tap and not after the closing timeline, so quitting during
    // "closeAni" would not lose it.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("rateClicked2", 0), 1);
    EXPECT_EQ(popup->_animationManager->getRunningSequenceName(), "closeAni");
    frames(25);
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_EQ(screen->_rateLayer2, nullptr);
    EXPECT_NE(javaCalls().find("NativeUtils.onEvent(rate2shop)"), std::string::npos);
    EXPECT_EQ(javaCount("NativeUtils.onEvent"), 1);  // no "rate2close"
    popup->release();

    // Never shown again, but the address is kept.
    screen->openRatingLayer2("other@example.com");
    EXPECT_EQ(screen->_rateLayer2, nullptr);
    EXPECT_EQ(screen->_feedbackMail, "other@example.com");
}

TEST_F(RatingPopup, FewerStarsWriteAMail) {
    open("care@example.com");
    tap(button("btnStar4"));
    tap(button("btnRate"));
    // The log writes a call as name(argument,argument). The "\\n" in the expected text is a
    // backslash followed by n, not a line break.
    EXPECT_EQ(JniHelper::callStaticStringMethod(kHost, "lastCall", std::string("NativeUtils.sendMail")),
              "NativeUtils.sendMail(care@example.com,Feedback for My Game,Please tell us what you didn't "
              "like:\\n)");
    EXPECT_EQ(javaCount("NativeUtils.goRating"), 0);
    EXPECT_NE(javaCalls().find("NativeUtils.onEvent(rate2feedback)"), std::string::npos);
    // A mail counts as an answer just like a visit to the store, so the popup will not open again.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("rateClicked2", 0), 1);
    frames(25);
    EXPECT_EQ(screen->_rateLayer2, nullptr);
}

TEST_F(RatingPopup, ClosingAsksAgainNextTime) {
    open();
    tap(button("btnClose"));
    // "rate2close" is sent when the popup has closed, not at the tap, so the count goes from 0 to
    // 1 over the next 25 frames.
    EXPECT_EQ(javaCount("NativeUtils.onEvent"), 0);
    frames(25);
    EXPECT_EQ(screen->_rateLayer2, nullptr);
    EXPECT_EQ(javaCount("NativeUtils.onEvent"), 1);
    EXPECT_NE(javaCalls().find("NativeUtils.onEvent(rate2close)"), std::string::npos);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("rateClicked2", 0), 0);
    open();
    EXPECT_NE(screen->_rateLayer2, nullptr);
}

class GameSwitches : public GameScreen {
protected:
    void SetUp() override {
        GameScreen::SetUp();
        if (IsSkipped()) return;
        screen = dynamic_cast<QGameLayer*>(createQcoreLayerFromCCb("game.ccbi", json11::Json::object{}));
        ASSERT_NE(screen, nullptr);
        scene->addChild(screen);
        frames(1);
        track = writeFile("bg_track.mp3", 64);
    }
    // The cache returns the same object for the same file, so a button's picture can be compared
    // with it by pointer.
    Texture2D* texture(const char* file) { return TextureCache::getInstance()->addImage(file); }
    ControlButton* member(const char* name) { return screen->getMember<ControlButton>(name); }

    QGameLayer* screen = nullptr;
    std::string track;
};

TEST_F(GameSwitches, MusicButtonStopsAndRestartsTheTrack) {
    screen->_ctrlMusic(true, track, 1.f);
    ASSERT_EQ(g_snd->getBGTracks().count(track), 1u);
    touch.tap(Vec2(300, 1000));  // "onMusic"
    EXPECT_FALSE(g_snd->bgMusicOn);
    EXPECT_EQ(picture(member("btnMusic")), texture("btnMusicOff.png"));
    EXPECT_TRUE(g_snd->getBGTracks().empty());
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
    EXPECT_NE(javaCalls().find("NativeUtils.onEvent(onMusic)"), std::string::npos);

    touch.tap(Vec2(300, 1000));
    EXPECT_TRUE(g_snd->bgMusicOn);
    EXPECT_EQ(picture(member("btnMusic")), texture("btnMusic.png"));
    const int id = g_snd->getBGTracks().at(track);
    EXPECT_TRUE(AudioEngine::isLoop(id));
    // The restart loops the track at 0.3, not at the 1 passed to _ctrlMusic above.
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.3f);
}

TEST_F(GameSwitches, EffectButtonsFlipTheirSwitches) {
    touch.tap(Vec2(100, 1000));  // "onEffect"
    EXPECT_FALSE(g_snd->efSoundOn);
    EXPECT_EQ(picture(member("btnEffect")), texture("btnEffectOff.png"));
    EXPECT_NE(javaCalls().find("NativeUtils.onEvent(onEffect)"), std::string::npos);

    // One button for both: the music picture stays.
    screen->_updateMusicControlBtnImg();
    Texture2D* musicPicture = picture(member("btnMusic"));
    // Each switch is flipped on its own, not set to a common value: sound was off and goes on,
    // music was on and goes off. Only the effect button gets a new picture.
    screen->onEffectWithMuisc(nullptr, Ev::TOUCH_UP_INSIDE);
    EXPECT_TRUE(g_snd->efSoundOn);
    EXPECT_FALSE(g_snd->bgMusicOn);
    EXPECT_EQ(picture(member("btnEffect")), texture("btnEffect.png"));
    EXPECT_EQ(picture(member("btnMusic")), musicPicture);

    touch.tap(Vec2(500, 1000));  // "onRate"
    EXPECT_EQ(javaCount("NativeUtils.goRating"), 1);
    EXPECT_NE(javaCalls().find("NativeUtils.onEvent(onRate)"), std::string::npos);
}

TEST_F(GameSwitches, MusicWithoutATrackDoesNothing) {
    screen->_ctrlMusic(true, "", 0.5f);
    EXPECT_TRUE(g_snd->getBGTracks().empty());
    // A call that switches the music off still records the track without playing it. The last call
    // names no track and starts this remembered one.
    screen->_ctrlMusic(false, track, 0.5f);
    EXPECT_EQ(screen->_bgMusic, track);
    EXPECT_TRUE(g_snd->getBGTracks().empty());
    screen->_ctrlMusic(true, "", 0.5f);
    EXPECT_EQ(g_snd->getBGTracks().count(track), 1u);
}

}  // namespace
