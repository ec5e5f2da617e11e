package com.facebook.appevents.a;

import gamehost.Host;
import java.util.HashSet;
import java.util.Set;

/**
 * Scripted ad layer. Every call is recorded. What the layer reports back is told by a test or
 * the runner, either at once with {@link #report} or as replies to the library's calls: the
 * answer "AdUtils.reply.<method>" (e.g. "AdUtils.reply.preload" = "startLoading,loaded") lists
 * the events queued for the ad key of each such call, delivered by Host.deliverPending.
 *
 * <p>Events: pauseGame, startLoading, loaded, loadError (flag "AdUtils.loadErrorFlag", message
 * "AdUtils.loadErrorMessage"), loadedToFailed, continue, shown, clicked, closed, rewarded,
 * price=&lt;float&gt;, encryptCpm=&lt;text&gt;.
 */
public final class AdUtils {
    private static final String CLS = "AdUtils";
    private static final Set<String> loaded = new HashSet<>();

    static {
        Host.loadLibrary();
    }

    private AdUtils() {}

    /** Reports one event of an ad unit through the native entry points, on the calling thread. */
    public static boolean report(final String adKey, String event) {
        synchronized (loaded) {
            if (event.equals("loaded")) {
                loaded.add(adKey);
            } else if (event.equals("loadError") || event.equals("loadedToFailed") || event.equals("shown")) {
                loaded.remove(adKey);
            }
        }
        if (event.startsWith("price=")) {
            final float price = Float.parseFloat(event.substring("price=".length()));
            return Host.callNative("nativeCallbackOnPriceReady",
                    () -> AdJniHelper.nativeCallbackOnPriceReady(adKey, price));
        }
        if (event.startsWith("encryptCpm=")) {
            final String text = event.substring("encryptCpm=".length());
            return Host.callNative("nativeCallbackOnFacebookGotEncryptCPM",
                    () -> AdJniHelper.nativeCallbackOnFacebookGotEncryptCPM(adKey, text));
        }
        switch (event) {
            case "pauseGame":
                return Host.callNative("nativeOnPauseGameByAd", () -> AdJniHelper.nativeOnPauseGameByAd());
            case "startLoading":
                return Host.callNative("nativeOnAdStartLoading", () -> AdJniHelper.nativeOnAdStartLoading(adKey));
            case "loaded":
                return Host.callNative("nativeOnAdLoaded", () -> AdJniHelper.nativeOnAdLoaded(adKey));
            case "loadError": {
                final boolean flag = Host.answerBool(CLS + ".loadErrorFlag", false);
                final String message = Host.answer(CLS + ".loadErrorMessage", "no fill");
                return Host.callNative("nativeOnAdLoadError",
                        () -> AdJniHelper.nativeOnAdLoadError(adKey, flag, message));
            }
            case "loadedToFailed":
                return Host.callNative("nativeOnChangeLoadedState2Failed",
                        () -> AdJniHelper.nativeOnChangeLoadedState2Failed(adKey));
            case "continue":
                return Host.callNative("onSdkAdContinue", () -> AdJniHelper.onSdkAdContinue(adKey));
            case "shown":
                return Host.callNative("nativeOnAdShow", () -> AdJniHelper.nativeOnAdShow(adKey));
            case "clicked":
                return Host.callNative("nativeOnAdClicked", () -> AdJniHelper.nativeOnAdClicked(adKey));
            case "closed":
                return Host.callNative("nativeOnAdClosed", () -> AdJniHelper.nativeOnAdClosed(adKey));
            case "rewarded":
                return Host.callNative("nativeOnVideoAdRewardGot", () -> AdJniHelper.nativeOnVideoAdRewardGot(adKey));
            default:
                Host.record(CLS, "unknownEvent", adKey, event);
                return false;
        }
    }

    /** Forgets which units are loaded. */
    public static void reset() {
        synchronized (loaded) {
            loaded.clear();
        }
    }

    private static void reply(String method, final String adKey) {
        for (String event : Host.answer(CLS + ".reply." + method, "").split(",")) {
            final String trimmed = event.trim();
            if (!trimmed.isEmpty()) Host.queue(() -> report(adKey, trimmed));
        }
    }

    public static void init(String adName, String adKey, int adType) {
        Host.record(CLS, "init", adName, adKey, adType);
        reply("init", adKey);
    }

    public static void initPlatformAdpters(int platform, String appId) {
        Host.record(CLS, "initPlatformAdpters", platform, appId);
    }

    public static void initPlatformAdpters(int platform, String appId, String extra) {
        Host.record(CLS, "initPlatformAdpters", platform, appId, extra);
    }

    public static void preload(String adKey) {
        Host.record(CLS, "preload", adKey);
        reply("preload", adKey);
    }

    /** True while the unit has reported loaded and not been shown or failed since. */
    public static boolean isReady(String adKey) {
        Host.record(CLS, "isReady", adKey);
        synchronized (loaded) {
            return loaded.contains(adKey);
        }
    }

    public static void show(String adKey) {
        Host.record(CLS, "show", adKey);
        reply("show", adKey);
    }

    public static void showBanner(String adKey) {
        Host.record(CLS, "showBanner", adKey);
        reply("showBanner", adKey);
    }

    public static void hideBanner(String adKey) {
        Host.record(CLS, "hideBanner", adKey);
    }

    public static void showWithAlpha(String adKey, float alpha) {
        Host.record(CLS, "showWithAlpha", adKey, alpha);
    }

    public static void nativeAdShow(String adKey) {
        Host.record(CLS, "nativeAdShow", adKey);
        reply("nativeAdShow", adKey);
    }

    public static void nativeAdClicked(String adKey) {
        Host.record(CLS, "nativeAdClicked", adKey);
    }

    public static void nativeAdClosed(String adKey) {
        Host.record(CLS, "nativeAdClosed", adKey);
    }

    public static void nativeAdChoiceClicked(String adKey) {
        Host.record(CLS, "nativeAdChoiceClicked", adKey);
    }

    public static void bidQueryPrice(String adKey) {
        Host.record(CLS, "bidQueryPrice", adKey);
        reply("bidQueryPrice", adKey);
    }

    public static void bidNotifyWin(String adKey) {
        Host.record(CLS, "bidNotifyWin", adKey);
    }

    public static void bidNotifyLoss(String adKey) {
        Host.record(CLS, "bidNotifyLoss", adKey);
    }

    public static void preInit_vungle(String a, String b) {
        Host.record(CLS, "preInit_vungle", a, b);
    }

    public static String getNativeAdContent(String adKey) {
        Host.record(CLS, "getNativeAdContent", adKey);
        return Host.answer(CLS + ".getNativeAdContent", "");
    }

    public static String getFacebookAdCacheDir() {
        Host.record(CLS, "getFacebookAdCacheDir");
        return Host.answer(CLS + ".getFacebookAdCacheDir", Host.writableDir());
    }
}
