package com.facebook.appevents.b;

import a.a.a.platform;
import gamehost.Host;

/**
 * Attribution sources. Each request is recorded and its answer queued for Host.deliverPending:
 * the referrer texts "AdSourceUtils.googleReferrerBroadcast" and "AdSourceUtils.googleReferrerApi"
 * (default empty: an organic install), the deferred link "AdSourceUtils.facebookApi" (default
 * "null": none), and for requestServerDate the server time "AdSourceUtils.serverDate" (seconds,
 * default now) stored under "ReturnServerLoginDate2" in the platform key store.
 */
public final class AdSourceUtils {
    private static final String CLS = "AdSourceUtils";

    static {
        Host.loadLibrary();
    }

    private AdSourceUtils() {}

    public static void requestGoogleReferrerBroadcast() {
        Host.record(CLS, "requestGoogleReferrerBroadcast");
        final String referrer = Host.answer(CLS + ".googleReferrerBroadcast", "");
        Host.queue(() -> Host.callNative("receiveGoogleReferrerBroadcast", () -> receiveGoogleReferrerBroadcast(referrer)));
    }

    public static void callGoogleReferrerApi() {
        Host.record(CLS, "callGoogleReferrerApi");
        final String referrer = Host.answer(CLS + ".googleReferrerApi", "");
        Host.queue(() -> Host.callNative("receiveGoogleReferrerApi", () -> receiveGoogleReferrerApi(referrer)));
    }

    /** Starts the deferred-link request of the Facebook attribution. */
    public static void callFacebookApi() {
        Host.record(CLS, "callFacebookApi");
        final String link = Host.answer(CLS + ".facebookApi", "null");
        Host.queue(() -> Host.callNative("receiveFacebookApi", () -> receiveFacebookApi(link)));
    }

    public static void sendUserRetain() {
        Host.record(CLS, "sendUserRetain");
    }

    public static void requestServerDate() {
        Host.record(CLS, "requestServerDate");
        final int seconds = Host.answerInt(CLS + ".serverDate", (int) (System.currentTimeMillis() / 1000L));
        Host.queue(() -> platform.hostSetLongForKey("ReturnServerLoginDate2", seconds));
    }

    public static native void nativeCallS2S();

    public static native void nativeSendLog();

    public static native void receiveGoogleReferrerApi(String referrer);

    public static native void receiveGoogleReferrerBroadcast(String referrer);

    public static native void receiveFacebookApi(String text);
}
