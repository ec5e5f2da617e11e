package gamehost;

import java.lang.reflect.Method;
import java.util.concurrent.atomic.AtomicBoolean;

/**
 * Calls the library's native entry points from a new Java thread and waits for that thread, as
 * the app's Java side does when its own threads report back.
 */
public final class JavaThreadCalls {
    private JavaThreadCalls() {}

    private interface Call {
        void run() throws Exception;
    }

    private static void onJavaThread(Call call) throws InterruptedException {
        Thread thread = new Thread(() -> {
            try {
                call.run();
            } catch (Exception e) {
                Host.record("JavaThreadCalls", "failed", e.toString());
            }
        }, "host-java-thread");
        thread.start();
        thread.join();
    }

    public static void sendMessage2Cpp(String name, String text) throws InterruptedException {
        onJavaThread(() -> a.a.a.platform.nativeSendMessage2Cpp(name, text));
    }

    public static void requestInterstitialAdMapCallback(String deviceId) throws InterruptedException {
        onJavaThread(() -> a.a.a.platform.nativeQuorvelRequesInterstitialAdMapCallback(deviceId));
    }

    public static void interstitialAdCallback(String text) throws InterruptedException {
        onJavaThread(() -> a.a.a.platform.nativeQuorvelInterstitialAdCallback(text));
    }

    public static boolean isHasDeviceId() throws InterruptedException {
        AtomicBoolean answer = new AtomicBoolean();
        onJavaThread(() -> answer.set(a.a.a.platform.nativeIsQuorvelHasDeviceId()));
        return answer.get();
    }

    public static boolean isHasInterstitialAd(String adKey) throws InterruptedException {
        AtomicBoolean answer = new AtomicBoolean();
        onJavaThread(() -> answer.set(a.a.a.platform.nativeIsHasQuorvelInterstitialAd(adKey)));
        return answer.get();
    }

    /** AppActivity.CPPNotiFun(name, args); the activity's package is a build setting. */
    public static void cppNotiFun(String name, String args) throws InterruptedException {
        onJavaThread(() -> {
            Class<?> activity = Class.forName(BuildInfo.PACKAGE_NAME + ".AppActivity");
            Method method = activity.getMethod("CPPNotiFun", String.class, String.class);
            method.invoke(null, name, args);
        });
    }
}
