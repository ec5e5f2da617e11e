/*
 * Runs the sound switches, the background track and the rating popups of a playable screen.
 * Presses arrive through the handlers that onResolveCCBCCControlSelector finds by name. The on/off
 * state lives in the shared audio object and button images are chosen from it, while the screen
 * keeps the track name so that music can resume. The five-star popup goes from openRatingLayer2
 * through onStarClick, which sets _rateStars, to onRateGoClick2 or onRateCloseClick2, and both end
 * in closeRate2.
 */
#include "framework/QGameLayer.h"

#include <cstdio>

#include "engine/2d/Label.h"
#include "engine/base/Director.h"
#include "engine/platform/UserDefault.h"
#include "engine/ui/ControlButton.h"
#include "foundation/NodeHelpers.h"
#include "foundation/PzCoreAudio.h"
#include "foundation/SceneFiles.h"
#include "foundation/StringTables.h"
#include "foundation/UiHelpers.h"
#include "sdk/platform/NativeUtils.h"

using namespace engine;
using engine::extension::Control;
using engine::extension::ControlButton;

namespace {

PzCoreAudio* audio() {
    return g_snd ? g_snd : PzCoreAudio::instance();
}
CGString* strings() {
    return g_str ? g_str : CGString::instance();
}

template <class T>
T* create(T* layer) {
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

void setLabel(QCoreLayer* popup, const char* name, const std::string& text) {
    if (auto* label = popup->getMember<Label>(name)) label->setString(text);
}

}  // namespace

QGameLayer* QGameLayer::create() {
    // The `::` is needed: inside the class, plain create would find this member, which takes no
    // argument. The constructor is protected, so `new` has to stay here.
    return ::create(new QGameLayer());
}

QGameFbLayer* QGameFbLayer::create() {
    return ::create(new QGameFbLayer());
}

void QGameLayer::_ctrlGamePause(bool /*paused*/) {}

// An empty `track` when switching on means the remembered one: off with "a", then on with "",
// plays "a" again. With nothing remembered either, it returns before stopAllBG, so whatever plays
// goes on.
void QGameLayer::_ctrlMusic(bool on, const std::string& track, float volume) {
    if (!on) {
        _bgMusic = track;
        audio()->stopAllBG();
        return;
    }
    const std::string name = track.empty() ? _bgMusic : track;
    if (name.empty()) return;
    _bgMusic = name;
    audio()->stopAllBG();
    audio()->playBGMusic(name, true);
    audio()->setBGMusicVolume(volume);
}

void QGameLayer::_updateEfxControlBtnImg() {
    if (auto* button = getMember<ControlButton>("btnEffect")) {
        setControlButtonImgName(button, audio()->efSoundOn ? _efxOnImg : _efxOffImg);
    }
}

void QGameLayer::_updateMusicControlBtnImg() {
    if (auto* button = getMember<ControlButton>("btnMusic")) {
        setControlButtonImgName(button, audio()->bgMusicOn ? _musicOnImg : _musicOffImg);
    }
}

void QGameLayer::_playBtnEfx() {
    audio()->playEFSound(_btnSound, -1);
}

void QGameLayer::onEffect(Ref*, EventType) {
    audio()->switchEFSound();
    _updateEfxControlBtnImg();
    _playBtnEfx();
    onEvent("onEffect");
}

void QGameLayer::onMusic(Ref*, EventType) {
    audio()->switchBGMusic();
    _updateMusicControlBtnImg();
    // Passing _bgMusic back keeps the name when switching off, so the next press starts the same
    // track.
    _ctrlMusic(audio()->bgMusicOn, _bgMusic, 0.3f);
    _playBtnEfx();
    onEvent("onMusic");
}

// One button drives both switches; the effect image and a single "onEffect" event stand for the
// pair.
void QGameLayer::onEffectWithMuisc(Ref*, EventType) {
    audio()->switchEFSound();
    _updateEfxControlBtnImg();
    _playBtnEfx();
    onEvent("onEffect");
    audio()->switchBGMusic();
    _ctrlMusic(audio()->bgMusicOn, _bgMusic, 0.3f);
}

void QGameLayer::onRate(Ref*, EventType) {
    _playBtnEfx();
    goRating();
    onEvent("onRate");
}

void QGameLayer::openRatingLayer2(const std::string& address) {
    _feedbackMail = address;
    // The flag is set by onRateGoClick2 alone, so a popup that was merely closed can open again.
    // The mail address is stored before this test in either case.
    if (UserDefault::getInstance()->getIntegerForKey("rateClicked2", 0) != 0) return;
    auto* popup = dynamic_cast<QCoreLayer*>(loadFromCCB("rateLayer_2.ccbi", this));
    if (!popup) return;
    _rateLayer2 = popup;

    setLabel(popup, "lbTitle", strings()->lString("framework.rating2.title", getAppName().c_str()));
    setLabel(popup, "lbTip", strings()->lString("framework.rating2.tip"));
    // Stays disabled until onStarClick has recorded a choice.
    if (auto* rate = popup->getMember<ControlButton>("btnRate")) rate->setEnabled(false);
    setLabel(popup, "lbRateTitle", strings()->lString("framework.rating2.submit"));

    addSwallowTouchToNode(popup, nullptr, nullptr, false, nullptr);
    // A layer normally ignores its anchor when placed; without this its corner, not its middle,
    // would land on the window's centre.
    popup->ignoreAnchorPointForPosition(false);
    popup->setAnchorPoint(Vec2(0.5f, 0.5f));
    const Size& win = Director::getInstance()->getWinSize();
    popup->setPosition(win.width / 2, win.height / 2);
    addChild(popup);
    playAnimationOther(popup, "inAni", nullptr, false);
}

void QGameLayer::onStarClick(Ref* sender, EventType) {
    if (!_rateLayer2) return;
    _rateStars = -1;
    for (int i = 1; i <= 5; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "btnStar%d", i);
        auto* star = _rateLayer2->getMember<ControlButton>(name);
        if (!star) continue;
        // The image is chosen before _rateStars is set, so the pressed star counts as part of the
        // rating. For a press on star 3, stars 1 to 3 get "rate_btn_xingxing_2.png", and 4 and 5
        // get the other image.
        setControlButtonImgName(star, _rateStars == -1 ? "rate_btn_xingxing_2.png" : "rate_btn_xingxing.png");
        if (star == sender) _rateStars = i;
    }
    if (auto* rate = _rateLayer2->getMember<ControlButton>("btnRate")) rate->setEnabled(true);
    // Only five stars lead to the shop; four or fewer ask for feedback, matching the test in
    // onRateGoClick2.
    setLabel(_rateLayer2, "lbRateTitle",
             strings()->lString(_rateStars > 4 ? "framework.rating2.submit" : "framework.rating2.feedback"));
}

void QGameLayer::onRateGoClick2(Ref*, EventType) {
    std::string event;
    if (_rateStars > 4) {
        goRating();
        event = "rate2shop";
    } else {
        char subject[512];
        std::snprintf(subject, sizeof subject, "Feedback for %s", getAppName().c_str());
        sendMail(_feedbackMail, subject, "Please tell us what you didn't like:\n");
        event = "rate2feedback";
    }
    onEvent(event);
    // Stored for both outcomes, so sending feedback also keeps the popup from opening again.
    UserDefault::getInstance()->setIntegerForKey("rateClicked2", 1);
    UserDefault::getInstance()->flush();
    _playBtnEfx();
    // False, because this path has already sent its own event.
    closeRate2(false);
}

void QGameLayer::onRateCloseClick2(Ref*, EventType) {
    _playBtnEfx();
    closeRate2(true);
}

void QGameLayer::closeRate2(bool sendEvent) {
    QCoreLayer* popup = _rateLayer2;
    if (!popup) return;
    // A second press while closing replaces the pending callback, so the popup is removed and the
    // event sent once. A popup without "closeAni" is removed at once, since playAnimation then
    // calls back immediately.
    playAnimationOther(
        popup, "closeAni",
        [this, popup, sendEvent] {
            popup->removeFromParent();
            // The pointer may name a newer popup by now; only the one just removed is cleared.
            if (_rateLayer2 == popup) _rateLayer2 = nullptr;
            if (sendEvent) onEvent("rate2close");
        },
        false);
}

void QGameLayer::onRateGoClick(Ref*, EventType) {
    goRating();
    UserDefault::getInstance()->setIntegerForKey("rateClicked", 1);
    UserDefault::getInstance()->flush();
}

void QGameLayer::onRateCloseClick(Ref*, EventType) {
    _playBtnEfx();
    QCoreLayer* popup = _rateLayer;
    if (!popup) return;
    playAnimationOther(
        popup, "closeAni",
        [this, popup] {
            popup->removeFromParent();
            if (_rateLayer == popup) _rateLayer = nullptr;
        },
        false);
}

Control::Handler QGameLayer::onResolveCCBCCControlSelector(Ref* target, const std::string& selectorName) {
    // The base goes first, so its own handler names keep their meaning here.
    if (Control::Handler handler = QCoreLayer::onResolveCCBCCControlSelector(target, selectorName))
        return handler;
    if (target != this) return nullptr;
    // Built on the first call and shared by all screens, which works because member pointers are
    // not tied to an object.
    static const std::map<std::string, Control::Handler> handlers = {
        {"onRate", cccontrol_selector(QGameLayer::onRate)},
        {"onEffect", cccontrol_selector(QGameLayer::onEffect)},
        {"onMusic", cccontrol_selector(QGameLayer::onMusic)},
        {"onEffectWithMuisc", cccontrol_selector(QGameLayer::onEffectWithMuisc)},
        {"onRateGoClick", cccontrol_selector(QGameLayer::onRateGoClick)},
        {"onRateCloseClick", cccontrol_selector(QGameLayer::onRateCloseClick)},
        {"onRateGoClick2", cccontrol_selector(QGameLayer::onRateGoClick2)},
        {"onRateCloseClick2", cccontrol_selector(QGameLayer::onRateCloseClick2)},
        {"onStarClick", cccontrol_selector(QGameLayer::onStarClick)},
    };
    auto it = handlers.find(selectorName);
    return it == handlers.end() ? nullptr : it->second;
}
