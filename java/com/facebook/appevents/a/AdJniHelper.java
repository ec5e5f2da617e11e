package com.facebook.appevents.a;

import gamehost.Host;

/** Callbacks of the ad layer into the library (bound to its native entry points). */
public final class AdJniHelper {
    static {
        Host.loadLibrary();
    }

    private AdJniHelper() {}

    public static native void nativeOnPauseGameByAd();

    public static native void nativeOnAdStartLoading(String adKey);

    public static native void nativeOnAdLoaded(String adKey);

    public static native void nativeOnAdLoadError(String adKey, boolean flag, String message);

    public static native void nativeOnChangeLoadedState2Failed(String adKey);

    public static native void onSdkAdContinue(String adKey);

    public static native void nativeOnAdShow(String adKey);

    public static native void nativeOnAdClicked(String adKey);

    public static native void nativeOnAdClosed(String adKey);

    public static native void nativeOnVideoAdRewardGot(String adKey);

    public static native void nativeCallbackOnPriceReady(String adKey, float price);

    public static native void nativeCallbackOnFacebookGotEncryptCPM(String adKey, String text);
}
