package a.a.a;

import gamehost.Host;
import java.io.File;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.Properties;
import java.util.TimeZone;

/**
 * The SDK's platform class: a key store persisted in the writable directory, app and device
 * facts answered from settings ("platform.<method>", see {@link Host}), and sinks that record
 * what they are given.
 */
public final class platform {
    public static final String KEY_STORE_FILE = "platform_keystore.properties";
    private static final String CLS = "platform";

    private static Properties store;

    static {
        Host.loadLibrary();
    }

    private platform() {}

    // --- key store --------------------------------------------------------------------------
    // The four families (int, bool, string, long) are kept apart by a prefix.

    private static synchronized Properties store() {
        if (store == null) {
            store = new Properties();
            File file = storeFile();
            if (file != null && file.isFile()) {
                try (InputStream in = new FileInputStream(file)) {
                    store.load(in);
                } catch (IOException e) {
                    store.clear();
                }
            }
        }
        return store;
    }

    private static File storeFile() {
        String dir = Host.writableDir();
        return dir.isEmpty() ? null : new File(dir, KEY_STORE_FILE);
    }

    private static synchronized void put(String key, String value) {
        store().setProperty(key, value);
        File file = storeFile();
        if (file == null) return;
        File temp = new File(file.getPath() + ".tmp");
        try {
            try (OutputStream out = new FileOutputStream(temp)) {
                store.store(out, null);
            }
            Files.move(temp.toPath(), file.toPath(), StandardCopyOption.REPLACE_EXISTING,
                    StandardCopyOption.ATOMIC_MOVE);
        } catch (IOException e) {
            temp.delete();
        }
    }

    private static synchronized String get(String key) {
        return store().getProperty(key);
    }

    /** Forgets the store in memory; the next access reads the file again (an app restart). */
    public static synchronized void reloadKeyStore() {
        store = null;
    }

    /** Empties the store and removes its file. */
    public static synchronized void clearKeyStore() {
        store = new Properties();
        File file = storeFile();
        if (file != null) file.delete();
    }

    private static int parseInt(String text, int fallback) {
        if (text == null) return fallback;
        try {
            return Integer.parseInt(text);
        } catch (NumberFormatException e) {
            return fallback;
        }
    }

    public static int getIntForKey(String key, int defaultValue) {
        Host.record(CLS, "getIntForKey", key, defaultValue);
        return parseInt(get("int." + key), defaultValue);
    }

    public static void setIntForKey(String key, int value) {
        Host.record(CLS, "setIntForKey", key, value);
        put("int." + key, Integer.toString(value));
    }

    public static boolean getBoolForKey(String key) {
        Host.record(CLS, "getBoolForKey", key);
        return "true".equals(get("bool." + key));
    }

    public static void setBoolForKey(String key, boolean value) {
        Host.record(CLS, "setBoolForKey", key, value);
        put("bool." + key, value ? "true" : "false");
    }

    public static String getStringForKey(String key) {
        Host.record(CLS, "getStringForKey", key);
        String value = get("string." + key);
        return value == null ? "" : value;
    }

    public static void setStringForKey(String key, String value) {
        Host.record(CLS, "setStringForKey", key, value);
        put("string." + key, value == null ? "" : value);
    }

    public static int getLongForKey(String key, int defaultValue) {
        Host.record(CLS, "getLongForKey", key, defaultValue);
        String value = get("long." + key);
        if (value == null) return defaultValue;
        try {
            return (int) Long.parseLong(value);
        } catch (NumberFormatException e) {
            return defaultValue;
        }
    }

    public static void setLongForKey(String key, int value) {
        Host.record(CLS, "setLongForKey", key, value);
        put("long." + key, Integer.toString(value));
    }

    /** A long-family write made by the Java side itself (not recorded as a call). */
    public static void hostSetLongForKey(String key, int value) {
        put("long." + key, Integer.toString(value));
    }

    public static long getLongForKey(String key) {
        Host.record(CLS, "getLongForKey", key);
        String value = get("long." + key);
        if (value == null) return 0;
        try {
            return Long.parseLong(value);
        } catch (NumberFormatException e) {
            return 0;
        }
    }

    // --- app and device facts ---------------------------------------------------------------

    private static String fact(String method, String fallback) {
        Host.record(CLS, method);
        return Host.answer(CLS + "." + method, fallback);
    }

    private static int intFact(String method, int fallback) {
        Host.record(CLS, method);
        return Host.answerInt(CLS + "." + method, fallback);
    }

    public static int getAppVersion() {
        return intFact("getAppVersion", 1);
    }

    public static String getPackageName() {
        return fact("getPackageName", gamehost.BuildInfo.PACKAGE_NAME);
    }

    public static boolean isNetworkAvailable() {
        Host.record(CLS, "isNetworkAvailable");
        return Host.answerBool(CLS + ".isNetworkAvailable", true);
    }

    public static String getAndroidVersion() {
        return fact("getAndroidVersion", "13");
    }

    public static int getAndroidAPIVersion() {
        return intFact("getAndroidAPIVersion", 33);
    }

    public static String getDeviceResolution() {
        return fact("getDeviceResolution", "1080*1920");
    }

    public static String getDeviceName() {
        return fact("getDeviceName", "host");
    }

    public static String getCountryCode() {
        return fact("getCountryCode", "US");
    }

    public static String getDeviceCountryCode() {
        return fact("getDeviceCountryCode", "US");
    }

    public static String getScreenOrientation() {
        return fact("getScreenOrientation", "portrait");
    }

    public static int getTotalMemory() {
        return intFact("getTotalMemory", 4096);
    }

    public static int getLocalTimeZoneHour() {
        return intFact("getLocalTimeZoneHour", TimeZone.getDefault().getRawOffset() / 3600000);
    }

    public static String getLocalSharedDeviceId() {
        return fact("getLocalSharedDeviceId", "");
    }

    public static String getSubChannel() {
        return fact("getSubChannel", "");
    }

    public static String getUserChannel() {
        return fact("getUserChannel", "");
    }

    public static String getUserSubChannel() {
        return fact("getUserSubChannel", "");
    }

    public static String getGoogleS2SAgent() {
        return fact("getGoogleS2SAgent", "");
    }

    /** Installed packages: the comma-separated answer "platform.isInstalledApp". */
    public static boolean isInstalledApp(String packageName) {
        Host.record(CLS, "isInstalledApp", packageName);
        return Host.answerListContains(CLS + ".isInstalledApp", packageName);
    }

    /** Queues the device id ("platform.deviceId") for nativeQuorvelRequesInterstitialAdMapCallback. */
    public static void requestDeviceId() {
        Host.record(CLS, "requestDeviceId");
        final String deviceId = Host.answer(CLS + ".deviceId", "host-device-id");
        Host.queue(() -> Host.callNative("nativeQuorvelRequesInterstitialAdMapCallback",
                () -> nativeQuorvelRequesInterstitialAdMapCallback(deviceId)));
    }

    // --- store pages, update dialogs, switches -------------------------------------------

    public static void showMarketForQuorvel(String packageName) {
        Host.record(CLS, "showMarketForQuorvel", packageName);
    }

    public static void showMarket(String packageName) {
        Host.record(CLS, "showMarket", packageName);
    }

    public static void showUpdateGameDialog(String packageName) {
        Host.record(CLS, "showUpdateGameDialog", packageName);
    }

    public static void forceUpdateGame(String text) {
        Host.record(CLS, "forceUpdateGame", text);
    }

    public static void setLogMode(boolean on) {
        Host.record(CLS, "setLogMode", on);
    }

    public static void setMultipleTouchEnabled(boolean on) {
        Host.record(CLS, "setMultipleTouchEnabled", on);
    }

    public static void setGameLaunchFinished() {
        Host.record(CLS, "setGameLaunchFinished");
    }

    public static void setCanShowAdRovo() {
        Host.record(CLS, "setCanShowAdRovo");
    }

    public static void setLoadingFinished() {
        Host.record(CLS, "setLoadingFinished");
    }

    // --- analytics and marketing sinks ---------------------------------------------------

    public static void SendGoogleAnalyticsEventLog(int eventType, String json) {
        Host.record(CLS, "SendGoogleAnalyticsEventLog", eventType, json);
    }

    public static void SetGoogleAnalyticsUserID(String userId) {
        Host.record(CLS, "SetGoogleAnalyticsUserID", userId);
    }

    public static void EventUserAdWorthEventAllIn1(int index, float value) {
        Host.record(CLS, "EventUserAdWorthEventAllIn1", index, value);
    }

    public static void EventUserAdWorthChanged(float value) {
        Host.record(CLS, "EventUserAdWorthChanged", value);
    }

    public static void EventUserAdWorthLogCustomerEvent(String name, String value) {
        Host.record(CLS, "EventUserAdWorthLogCustomerEvent", name, value);
    }

    public static void setReturnUserGroup(int group) {
        Host.record(CLS, "setReturnUserGroup", group);
    }

    public static void EventUserDay0Mins20() {
        Host.record(CLS, "EventUserDay0Mins20");
    }

    public static void EventUserDay0Mins40() {
        Host.record(CLS, "EventUserDay0Mins40");
    }

    public static void EventUserDay0Mins60() {
        Host.record(CLS, "EventUserDay0Mins60");
    }

    public static void EventUserDay1Login() {
        Host.record(CLS, "EventUserDay1Login");
    }

    public static void EventUserDay1Mins120() {
        Host.record(CLS, "EventUserDay1Mins120");
    }

    public static void EventUserEvery10Mins() {
        Host.record(CLS, "EventUserEvery10Mins");
    }

    public static void EventUserAdWorthGet0005() {
        Host.record(CLS, "EventUserAdWorthGet0005");
    }

    public static void sendEventUserAdWorthTest11111() {
        Host.record(CLS, "sendEventUserAdWorthTest11111");
    }

    public static void sendEventUserAdWorthTest22222() {
        Host.record(CLS, "sendEventUserAdWorthTest22222");
    }

    public static void sendEventUserAdWorthTest33333() {
        Host.record(CLS, "sendEventUserAdWorthTest33333");
    }

    public static void sendEventUserAdWorthTest44444() {
        Host.record(CLS, "sendEventUserAdWorthTest44444");
    }

    public static void sendEventUserAdWorthTest55555() {
        Host.record(CLS, "sendEventUserAdWorthTest55555");
    }

    // --- native entry points of the library ----------------------------------------------

    public static native boolean nativeIsQuorvelHasDeviceId();

    public static native void nativeSendMessage2Cpp(String name, String text);

    public static native void nativeQuorvelRequesInterstitialAdMapCallback(String deviceId);

    public static native void nativeQuorvelInterstitialAdCallback(String text);

    public static native boolean nativeIsHasQuorvelInterstitialAd(String adKey);
}
