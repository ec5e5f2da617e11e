#pragma once

#include <string>

#include "framework/QCoreLayer.h"

// The base of the playable screens: music and effect switch buttons that follow the shared audio
// facade, a button sound, the screen's background track and the five-star rating popup.
class QGameLayer : public QCoreLayer {
public:
    static QGameLayer* create();

    // Hook for game screens; nothing here.
    virtual void _ctrlGamePause(bool paused);
    // Off: remembers the track and stops all tracks. On: plays `track` (or the remembered one)
    // looping at `volume`.
    virtual void _ctrlMusic(bool on, const std::string& track, float volume);
    virtual void _updateEfxControlBtnImg();
    virtual void _updateMusicControlBtnImg();

    void _playBtnEfx();
    // Opens "rateLayer_2.ccbi" unless it was submitted before; `address` receives the feedback mail.
    void openRatingLayer2(const std::string& address);
    // Plays the popup's "closeAni", then removes it ("rate2close" is sent when `sendEvent`).
    void closeRate2(bool sendEvent);

    void onRate(engine::Ref* sender, EventType event);
    void onEffect(engine::Ref* sender, EventType event);
    void onMusic(engine::Ref* sender, EventType event);
    void onEffectWithMuisc(engine::Ref* sender, EventType event);
    void onRateGoClick(engine::Ref* sender, EventType event);
    void onRateCloseClick(engine::Ref* sender, EventType event);
    void onRateGoClick2(engine::Ref* sender, EventType event);
    void onRateCloseClick2(engine::Ref* sender, EventType event);
    void onStarClick(engine::Ref* sender, EventType event);

    engine::extension::Control::Handler onResolveCCBCCControlSelector(
        engine::Ref* target, const std::string& selectorName) override;

    std::string _bgMusic;
    std::string _btnSound;
    std::string _efxOnImg = "btnEffect.png";
    std::string _efxOffImg = "btnEffectOff.png";
    std::string _musicOnImg = "btnMusic.png";
    std::string _musicOffImg = "btnMusicOff.png";
    QCoreLayer* _rateLayer = nullptr;
    QCoreLayer* _rateLayer2 = nullptr;
    int _rateStars = -1;
    std::string _feedbackMail;

protected:
    QGameLayer() = default;
};

// The base of the game screens.
class QGameFbLayer : public QGameLayer {
public:
    static QGameFbLayer* create();

protected:
    QGameFbLayer() = default;
};

using QGameLayerLoader = QLayerLoader<QGameLayer>;
using QGameFbLayerLoader = QLayerLoader<QGameFbLayer>;
