package gamehost;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * Shared machinery of the host Java side: loads the game library, records every call the
 * library makes into Java, answers with configurable values and holds the replies that the
 * Java side sends back later (delivered by {@link #deliverPending}).
 *
 * <p>Answers are looked up by name ("Class.method" or a name documented by the class), first
 * among the values set with {@link #setAnswer}, then in the system property "game.answer." +
 * name, then the built-in default.
 */
public final class Host {
    public static final String LIBRARY_PROPERTY = "game.library";
    public static final String WRITABLE_PROPERTY = "game.writable";
    public static final String ANSWER_PROPERTY_PREFIX = "game.answer.";

    private static boolean loaded;
    private static final List<String> calls = new ArrayList<>();
    private static final Map<String, String> answers = new HashMap<>();
    private static final List<Runnable> pending = new ArrayList<>();

    static {
        loadLibrary();
    }

    private Host() {}

    /** Loads the library named by the system property "game.library" once. */
    public static synchronized void loadLibrary() {
        if (loaded) return;
        String path = System.getProperty(LIBRARY_PROPERTY);
        if (path == null || path.isEmpty()) return;
        System.load(path);
        loaded = true;
    }

    public static String writableDir() {
        return System.getProperty(WRITABLE_PROPERTY, "");
    }

    // --- recorded calls -------------------------------------------------------------------

    /** Records "Class.method(arg,arg)"; newlines and backslashes in arguments are escaped. */
    public static synchronized void record(String cls, String method, Object... args) {
        StringBuilder line = new StringBuilder(cls).append('.').append(method).append('(');
        for (int i = 0; i < args.length; ++i) {
            if (i > 0) line.append(',');
            line.append(escape(String.valueOf(args[i])));
        }
        calls.add(line.append(')').toString());
    }

    /** Every recorded call in order, one per line. */
    public static synchronized String calls() {
        return String.join("\n", calls);
    }

    /** The last recorded call of "Class.method", or "" when there is none. */
    public static synchronized String lastCall(String name) {
        String prefix = name + "(";
        for (int i = calls.size() - 1; i >= 0; --i) {
            if (calls.get(i).startsWith(prefix)) return calls.get(i);
        }
        return "";
    }

    public static synchronized int countCalls(String name) {
        String prefix = name + "(";
        int count = 0;
        for (String call : calls) {
            if (call.startsWith(prefix)) ++count;
        }
        return count;
    }

    public static synchronized void clearCalls() {
        calls.clear();
    }

    private static String escape(String text) {
        return text.replace("\\", "\\\\").replace("\n", "\\n");
    }

    // --- answers --------------------------------------------------------------------------

    public static synchronized void setAnswer(String name, String value) {
        answers.put(name, value);
    }

    public static synchronized void clearAnswers() {
        answers.clear();
    }

    public static synchronized String answer(String name, String fallback) {
        String value = answers.get(name);
        if (value == null) value = System.getProperty(ANSWER_PROPERTY_PREFIX + name);
        return value == null ? fallback : value;
    }

    public static int answerInt(String name, int fallback) {
        try {
            return Integer.parseInt(answer(name, Integer.toString(fallback)).trim());
        } catch (NumberFormatException e) {
            return fallback;
        }
    }

    public static boolean answerBool(String name, boolean fallback) {
        String value = answer(name, fallback ? "true" : "false").trim();
        return value.equals("true") || value.equals("1");
    }

    /** Whether the comma-separated list answered under `name` holds `item`. */
    public static boolean answerListContains(String name, String item) {
        for (String entry : answer(name, "").split(",")) {
            if (!entry.isEmpty() && entry.trim().equals(item)) return true;
        }
        return false;
    }

    // --- replies of the Java side ---------------------------------------------------------

    public static synchronized void queue(Runnable reply) {
        pending.add(reply);
    }

    public static synchronized int pendingCount() {
        return pending.size();
    }

    public static synchronized void clearPending() {
        pending.clear();
    }

    /**
     * Runs the queued replies in order on the calling thread (the engine thread, as the app's
     * Java side would post them), also those queued meanwhile; returns how many ran.
     */
    public static int deliverPending() {
        int count = 0;
        for (;;) {
            Runnable reply;
            synchronized (Host.class) {
                if (pending.isEmpty()) return count;
                reply = pending.remove(0);
            }
            reply.run();
            ++count;
        }
    }

    /** Calls a native entry point; one the library does not export is recorded as unbound. */
    public static boolean callNative(String name, Runnable call) {
        try {
            call.run();
            return true;
        } catch (UnsatisfiedLinkError e) {
            record("Host", "unbound", name);
            return false;
        }
    }

    /** Resets recorded calls, answers and pending replies (between tests). */
    public static synchronized void reset() {
        calls.clear();
        answers.clear();
        pending.clear();
    }

    // --- engine entry point ---------------------------------------------------------------

    /** The engine dispatches the custom event `name` with the text, on the engine thread. */
    public static native void nativePostToEngine(String name, String text);

    /** Calls {@link #nativePostToEngine} from a new Java thread and waits for that thread. */
    public static void postToEngineFromJavaThread(String name, String text) throws InterruptedException {
        Thread thread = new Thread(() -> nativePostToEngine(name, text), "host-java-thread");
        thread.start();
        thread.join();
    }
}
