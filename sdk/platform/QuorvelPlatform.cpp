/*
 * Carries SDK calls to static methods of one Java class over JNI and takes the Java side's own
 * calls back into C++. An outgoing call builds a PlatformCall, which looks the method up, holds
 * the local references made for its arguments and frees them when its scope ends; free functions
 * wrap this for the common signatures. Incoming calls copy their text and mostly queue the work
 * for the engine thread, where the functions held in QuorvelPlatformReceivers run. Those must be
 * installed beforehand, because an empty one is passed over and its message is not kept.
 */
#include "sdk/platform/QuorvelPlatform.h"

#include <vector>

#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/jni/JniExport.h"
#include "engine/jni/JniHelper.h"
#include "sdk/platform/QuorvelFile.h"

using engine::JniHelper;
using engine::JniMethodInfo;

namespace {

// Decides only whether a failed lookup is logged. Reporting writes an error line and Quiet writes
// nothing; the call is skipped in both cases.
enum class Family { Reporting, Quiet };

// One static call of the platform class: the lookup, the local references made for it and
// their release.
class PlatformCall {
public:
    // The lookup is made anew for each call and nothing is kept between calls. Callers must test
    // found() before they use str(), done() or the accessors, which read _info without checking
    // it.
    PlatformCall(const char* method, const char* signature, Family family) {
        _found = JniHelper::getStaticMethodInfo(_info, QuorvelPlatform::kClassName, method, signature);
        if (!_found && family == Family::Reporting) {
            engine::androidLog(engine::ANDROID_LOG_ERROR, "QuorvelPlatform", "missing Java method %s.%s %s",
                               QuorvelPlatform::kClassName, method, signature);
        }
    }
    // Local references made in native code otherwise last until control returns to Java or the
    // thread detaches, so a long-running thread would pile them up. After a failed lookup there is
    // nothing to release, since callers return before making any string.
    ~PlatformCall() {
        if (!_found) return;
        for (jobject ref : _refs) _info.env->DeleteLocalRef(ref);
        _info.env->DeleteLocalRef(_info.classID);
    }
    // A copy would delete the same local references a second time.
    PlatformCall(const PlatformCall&) = delete;
    PlatformCall& operator=(const PlatformCall&) = delete;

    bool found() const { return _found; }
    JNIEnv* env() const { return _info.env; }
    jclass cls() const { return _info.classID; }
    jmethodID method() const { return _info.methodID; }

    // The reference belongs to this object and stays valid until it is destroyed, so callers pass
    // it straight into the Java call and must not delete it themselves.
    jstring str(const std::string& text) {
        jstring s = JniHelper::newStringUTF(_info.env, text);
        _refs.push_back(s);
        return s;
    }
    // A Java exception thrown by the method is cleared so the engine thread carries on.
    void done() {
        // JNI forbids most calls while an exception is pending, so this must run after each Java
        // call and before the next use of the environment.
        if (_info.env->ExceptionCheck()) _info.env->ExceptionClear();
    }
    // The exception is cleared first because reading the string needs further JNI calls. A null
    // result becomes the empty text. The result is not in _refs, so it is released here, once its
    // characters have been copied.
    std::string takeString(jobject result) {
        done();
        if (!result) return "";
        std::string text = JniHelper::jstring2string(static_cast<jstring>(result));
        _info.env->DeleteLocalRef(result);
        return text;
    }

private:
    JniMethodInfo _info;
    bool _found = false;
    std::vector<jobject> _refs;
};

std::string stringOf(const char* method, Family family) {
    PlatformCall c(method, "()Ljava/lang/String;", family);
    if (!c.found()) return "";
    // The Java call runs first and its reference passes to takeString, which frees it; the class
    // reference goes when c leaves scope.
    return c.takeString(c.env()->CallStaticObjectMethod(c.cls(), c.method()));
}

int intOf(const char* method, Family family) {
    PlatformCall c(method, "()I", family);
    // A missing method gives 0, which the caller cannot tell from a real answer of 0.
    if (!c.found()) return 0;
    const jint result = c.env()->CallStaticIntMethod(c.cls(), c.method());
    c.done();
    return result;
}

void voidOf(const char* method, Family family) {
    PlatformCall c(method, "()V", family);
    if (!c.found()) return;
    c.env()->CallStaticVoidMethod(c.cls(), c.method());
    c.done();
}

void voidOfString(const char* method, const std::string& a, Family family) {
    PlatformCall c(method, "(Ljava/lang/String;)V", family);
    if (!c.found()) return;
    // The string made for the argument is recorded in c, so it outlives the Java call and is freed
    // on return.
    c.env()->CallStaticVoidMethod(c.cls(), c.method(), c.str(a));
    c.done();
}

// Takes no family, so a missing switch method is logged for each caller.
void voidOfBool(const char* method, bool on) {
    PlatformCall c(method, "(Z)V", Family::Reporting);
    if (!c.found()) return;
    c.env()->CallStaticVoidMethod(c.cls(), c.method(), static_cast<jboolean>(on ? JNI_TRUE : JNI_FALSE));
    c.done();
}

void setKeyInt(const char* method, const std::string& key, int value, Family family) {
    PlatformCall c(method, "(Ljava/lang/String;I)V", family);
    if (!c.found()) return;
    c.env()->CallStaticVoidMethod(c.cls(), c.method(), c.str(key), static_cast<jint>(value));
    c.done();
}

int getKeyInt(const char* method, const std::string& key, int defaultValue, Family family) {
    PlatformCall c(method, "(Ljava/lang/String;I)I", family);
    if (!c.found()) return 0;
    // The default is handed to Java together with the key; nothing on this side puts it in place
    // of the answer.
    const jint result =
        c.env()->CallStaticIntMethod(c.cls(), c.method(), c.str(key), static_cast<jint>(defaultValue));
    c.done();
    return result;
}

}  // namespace

QuorvelPlatform* QuorvelPlatform::getInstance() {
    // Made on first use, with initialization that C++ guards against concurrent first calls, and
    // not deleted here. The object has no fields, so callers on different threads share no state
    // through it.
    static QuorvelPlatform* instance = new QuorvelPlatform();
    return instance;
}

// --- Key store ------------------------------------------------------------------------------

int QuorvelPlatform::getIntForKey(const std::string& key, int defaultValue) {
    return getKeyInt("getIntForKey", key, defaultValue, Family::Reporting);
}

void QuorvelPlatform::setIntForKey(const std::string& key, int value) {
    // Quiet, unlike the getter: with no Java setter the value is dropped without a log line.
    setKeyInt("setIntForKey", key, value, Family::Quiet);
}

bool QuorvelPlatform::getBoolForKey(const std::string& key) {
    // There is no default to pass, so false also stands for a missing method.
    PlatformCall c("getBoolForKey", "(Ljava/lang/String;)Z", Family::Reporting);
    if (!c.found()) return false;
    const jboolean result = c.env()->CallStaticBooleanMethod(c.cls(), c.method(), c.str(key));
    c.done();
    return result == JNI_TRUE;
}

void QuorvelPlatform::setBoolForKey(const std::string& key, bool value) {
    PlatformCall c("setBoolForKey", "(Ljava/lang/String;Z)V", Family::Reporting);
    if (!c.found()) return;
    c.env()->CallStaticVoidMethod(c.cls(), c.method(), c.str(key),
                                  static_cast<jboolean>(value ? JNI_TRUE : JNI_FALSE));
    c.done();
}

std::string QuorvelPlatform::getStringForKey(const std::string& key) {
    PlatformCall c("getStringForKey", "(Ljava/lang/String;)Ljava/lang/String;", Family::Quiet);
    if (!c.found()) return "";
    return c.takeString(c.env()->CallStaticObjectMethod(c.cls(), c.method(), c.str(key)));
}

void QuorvelPlatform::setStringForKey(const std::string& key, const std::string& value) {
    PlatformCall c("setStringForKey", "(Ljava/lang/String;Ljava/lang/String;)V", Family::Quiet);
    if (!c.found()) return;
    // C++ leaves open which of the two strings is made first; that does not matter, since each has
    // its own entry in the release list.
    c.env()->CallStaticVoidMethod(c.cls(), c.method(), c.str(key), c.str(value));
    c.done();
}

int QuorvelPlatform::getLongForKey(const std::string& key, int defaultValue) {
    // Selects the Java overload that takes a default and returns I. The overload without a default
    // is a separate Java method, told apart by its signature alone.
    return getKeyInt("getLongForKey", key, defaultValue, Family::Quiet);
}

void QuorvelPlatform::setLongForKey(const std::string& key, int value) {
    setKeyInt("setLongForKey", key, value, Family::Quiet);
}

// Calling without a default picks this overload, which returns J and so keeps all 64 bits, whereas
// the setter above passes only an int.
int64_t QuorvelPlatform::getLongForKey(const std::string& key) {
    PlatformCall c("getLongForKey", "(Ljava/lang/String;)J", Family::Quiet);
    if (!c.found()) return 0;
    const jlong result = c.env()->CallStaticLongMethod(c.cls(), c.method(), c.str(key));
    c.done();
    return result;
}

// --- App and device facts -------------------------------------------------------------------

int QuorvelPlatform::getAppVersion() {
    return intOf("getAppVersion", Family::Reporting);
}
std::string QuorvelPlatform::getPackageName() {
    return stringOf("getPackageName", Family::Quiet);
}

bool QuorvelPlatform::isNetworkAvailable() {
    // False means either no network or no such Java method; the log line tells the two apart.
    PlatformCall c("isNetworkAvailable", "()Z", Family::Reporting);
    if (!c.found()) return false;
    const jboolean result = c.env()->CallStaticBooleanMethod(c.cls(), c.method());
    c.done();
    return result == JNI_TRUE;
}

std::string QuorvelPlatform::getAndroidVersion() {
    return stringOf("getAndroidVersion", Family::Quiet);
}
int QuorvelPlatform::getAndroidAPIVersion() {
    return intOf("getAndroidAPIVersion", Family::Reporting);
}
std::string QuorvelPlatform::getDeviceResolution() {
    return stringOf("getDeviceResolution", Family::Quiet);
}
std::string QuorvelPlatform::getDeviceName() {
    return stringOf("getDeviceName", Family::Quiet);
}
std::string QuorvelPlatform::getCountryCode() {
    return stringOf("getCountryCode", Family::Quiet);
}
std::string QuorvelPlatform::getDeviceCountryCode() {
    return stringOf("getDeviceCountryCode", Family::Reporting);
}
std::string QuorvelPlatform::getScreenOrientation() {
    return stringOf("getScreenOrientation", Family::Quiet);
}
int QuorvelPlatform::getTotalMemory() {
    return intOf("getTotalMemory", Family::Reporting);
}
int QuorvelPlatform::getLocalTimeZoneHour() {
    return intOf("getLocalTimeZoneHour", Family::Reporting);
}
std::string QuorvelPlatform::getLocalSharedDeviceId() {
    return stringOf("getLocalSharedDeviceId", Family::Reporting);
}

bool QuorvelPlatform::isInstalledApp(const std::string& packageName) {
    PlatformCall c("isInstalledApp", "(Ljava/lang/String;)Z", Family::Quiet);
    if (!c.found()) return false;
    const jboolean result = c.env()->CallStaticBooleanMethod(c.cls(), c.method(), c.str(packageName));
    c.done();
    return result == JNI_TRUE;
}

void QuorvelPlatform::requestDeviceId() {
    voidOf("requestDeviceId", Family::Reporting);
}
std::string QuorvelPlatform::getSubChannel() {
    return stringOf("getSubChannel", Family::Reporting);
}
std::string QuorvelPlatform::getUserChannel() {
    return stringOf("getUserChannel", Family::Reporting);
}
std::string QuorvelPlatform::getUserSubChannel() {
    return stringOf("getUserSubChannel", Family::Reporting);
}
std::string QuorvelPlatform::getGoogleS2SAgent() {
    return stringOf("getGoogleS2SAgent", Family::Reporting);
}

// --- Store pages, update dialogs, switches ----------------------------------------------------

void QuorvelPlatform::showMarketForQuorvel(const std::string& packageName) {
    voidOfString("showMarketForQuorvel", packageName, Family::Quiet);
}
void QuorvelPlatform::showMarket(const std::string& packageName) {
    voidOfString("showMarket", packageName, Family::Quiet);
}
void QuorvelPlatform::showUpdateGameDialog(const std::string& packageName) {
    voidOfString("showUpdateGameDialog", packageName, Family::Reporting);
}
void QuorvelPlatform::forceUpdateGame(const std::string& text) {
    voidOfString("forceUpdateGame", text, Family::Reporting);
}
void QuorvelPlatform::setLogMode(bool on) {
    voidOfBool("setLogMode", on);
}
void QuorvelPlatform::setMultipleTouchEnabled(bool on) {
    voidOfBool("setMultipleTouchEnabled", on);
}
void QuorvelPlatform::setGameLaunchFinished() {
    voidOf("setGameLaunchFinished", Family::Reporting);
}
void QuorvelPlatform::setCanShowAdRovo() {
    voidOf("setCanShowAdRovo", Family::Quiet);
}
void QuorvelPlatform::setLoadingFinished() {
    voidOf("setLoadingFinished", Family::Quiet);
}

// --- Analytics and marketing sinks ------------------------------------------------------------

void QuorvelPlatform::SendGoogleAnalyticsEventLog(int eventType, const std::string& json) {
    PlatformCall c("SendGoogleAnalyticsEventLog", "(ILjava/lang/String;)V", Family::Reporting);
    if (!c.found()) return;
    c.env()->CallStaticVoidMethod(c.cls(), c.method(), static_cast<jint>(eventType), c.str(json));
    c.done();
}

void QuorvelPlatform::SetGoogleAnalyticsUserID(const std::string& userId) {
    voidOfString("SetGoogleAnalyticsUserID", userId, Family::Reporting);
}

void QuorvelPlatform::UserAdWorthEventAllIn1(int index, float value) {
    // The Java name carries an "Event" prefix that the C++ name lacks. The lookup goes by this
    // text, so renaming the C++ method is harmless while changing the text breaks the call.
    PlatformCall c("EventUserAdWorthEventAllIn1", "(IF)V", Family::Reporting);
    if (!c.found()) return;
    // A float travels as a double through the variable argument list.
    c.env()->CallStaticVoidMethod(c.cls(), c.method(), static_cast<jint>(index), static_cast<jdouble>(value));
    c.done();
}

void QuorvelPlatform::UserAdWorthChanged(float value) {
    PlatformCall c("EventUserAdWorthChanged", "(F)V", Family::Reporting);
    if (!c.found()) return;
    // The signature still says F although a double is passed; JNI narrows it back to a float.
    c.env()->CallStaticVoidMethod(c.cls(), c.method(), static_cast<jdouble>(value));
    c.done();
}

void QuorvelPlatform::UserAdWorthLogCustomerEvent(const std::string& name, const std::string& value) {
    PlatformCall c("EventUserAdWorthLogCustomerEvent", "(Ljava/lang/String;Ljava/lang/String;)V",
                   Family::Reporting);
    if (!c.found()) return;
    c.env()->CallStaticVoidMethod(c.cls(), c.method(), c.str(name), c.str(value));
    c.done();
}

void QuorvelPlatform::setReturnUserGroup(int group) {
    PlatformCall c("setReturnUserGroup", "(I)V", Family::Reporting);
    if (!c.found()) return;
    c.env()->CallStaticVoidMethod(c.cls(), c.method(), static_cast<jint>(group));
    c.done();
}

// Nothing in this group remembers what was already sent, so two calls reach Java twice; the caller
// decides when an event is due and keeps it from repeating.
void QuorvelPlatform::UserDay0Mins20() {
    voidOf("EventUserDay0Mins20", Family::Reporting);
}
void QuorvelPlatform::UserDay0Mins40() {
    voidOf("EventUserDay0Mins40", Family::Reporting);
}
void QuorvelPlatform::UserDay0Mins60() {
    voidOf("EventUserDay0Mins60", Family::Reporting);
}
void QuorvelPlatform::UserDay1Login() {
    voidOf("EventUserDay1Login", Family::Reporting);
}
void QuorvelPlatform::UserDay1Mins120() {
    voidOf("EventUserDay1Mins120", Family::Reporting);
}
void QuorvelPlatform::UserEvery10Mins() {
    voidOf("EventUserEvery10Mins", Family::Reporting);
}
void QuorvelPlatform::UserAdWorthGet0005() {
    voidOf("EventUserAdWorthGet0005", Family::Reporting);
}
void QuorvelPlatform::UserAdWorthTest11111() {
    // The five test events use the prefix "sendEvent" on the Java side, not "Event" as the ones
    // above.
    voidOf("sendEventUserAdWorthTest11111", Family::Reporting);
}
void QuorvelPlatform::UserAdWorthTest22222() {
    voidOf("sendEventUserAdWorthTest22222", Family::Reporting);
}
void QuorvelPlatform::UserAdWorthTest33333() {
    voidOf("sendEventUserAdWorthTest33333", Family::Reporting);
}
void QuorvelPlatform::UserAdWorthTest44444() {
    voidOf("sendEventUserAdWorthTest44444", Family::Reporting);
}
void QuorvelPlatform::UserAdWorthTest55555() {
    voidOf("sendEventUserAdWorthTest55555", Family::Reporting);
}

// --- Retention forwarders ---------------------------------------------------------------------

void QuorvelPlatform::setReturnIntSpareListForIndex(int index, int value) {
    // These forwarders never reach Java. They run the installed function at once on the caller's
    // thread, and a value sent before it is installed is lost, not queued.
    auto& receivers = QuorvelPlatformReceivers::get();
    if (receivers.setIntSpare) receivers.setIntSpare(index, value);
}

void QuorvelPlatform::handSendReturnRequest() {
    auto& receivers = QuorvelPlatformReceivers::get();
    // The reset comes before the request, so the request handler works on the state the reset
    // left. Each is tested by itself, so one can run without the other.
    if (receivers.resetSendDay) receivers.resetSendDay();
    if (receivers.handSendRequest) receivers.handSendRequest();
}

void QuorvelPlatform::setReturnLevelType(int levelType) {
    auto& receivers = QuorvelPlatformReceivers::get();
    if (receivers.setLevelType) receivers.setLevelType(levelType);
}

void QuorvelPlatform::resetReturnSendDay() {
    // Does only the first half of handSendReturnRequest(): no request follows.
    auto& receivers = QuorvelPlatformReceivers::get();
    if (receivers.resetSendDay) receivers.resetSendDay();
}

QuorvelPlatformReceivers& QuorvelPlatformReceivers::get() {
    // One table for the whole process, made on first use and not freed here. Callers get a
    // reference to it, so a function installed through it is seen by the next forwarder or native
    // call.
    static QuorvelPlatformReceivers* receivers = new QuorvelPlatformReceivers();
    return *receivers;
}

// --- Native entry points of a.a.a.platform ----------------------------------------------------
// The Java side may call them on any thread: texts are copied and the work is handed to the
// engine thread. The two questions answer at once, from the Java key store or the installed
// receiver.

ENGINE_JNI_EXPORT jboolean Java_a_a_a_platform_nativeIsQuorvelHasDeviceId(JNIEnv*, jclass) {
    // Asks the Java store directly instead of QuorvelFile, whose caches belong to the engine
    // thread. An empty text counts as no id, and so does a missing getStringForKey.
    const bool known = !QuorvelPlatform::getInstance()->getStringForKey(QuorvelFile::kDeviceIdKey).empty();
    return known ? JNI_TRUE : JNI_FALSE;
}

// JNI finds this function by its exported name, built from package, class and method:
// a.a.a.platform and nativeSendMessage2Cpp give Java_a_a_a_platform_nativeSendMessage2Cpp.
// Renaming either side alone breaks the link.
ENGINE_JNI_EXPORT void Java_a_a_a_platform_nativeSendMessage2Cpp(JNIEnv*, jclass, jstring name,
                                                                 jstring text) {
    // The jstring arguments are valid only during this native call, so both are converted before
    // the work is queued and the task captures the copies.
    std::string eventName = JniHelper::jstring2string(name);
    std::string eventText = JniHelper::jstring2string(text);
    engine::jni::runInEngineThread([eventName, eventText]() mutable {
        auto* director = engine::Director::getInstance();
        if (!director->getOpenGLView()) return;  // no view yet (or any more): dropped
        // Listeners receive a pointer to the task's own std::string, which is gone once the task
        // ends; one that needs the text later must copy it. The pointer is not const, hence the
        // mutable lambda.
        director->getEventDispatcher()->dispatchCustomEvent(eventName, &eventText);
    });
}

ENGINE_JNI_EXPORT void Java_a_a_a_platform_nativeQuorvelRequesInterstitialAdMapCallback(JNIEnv*, jclass,
                                                                                        jstring deviceId) {
    std::string id = JniHelper::jstring2string(deviceId);
    engine::jni::runInEngineThread([id] {
        // Loops over a copy of the list, so a receiver may add or remove entries while it runs;
        // such changes count from the next delivery. The list is read when the task runs, so
        // receivers installed after the Java call but before that still get the id.
        const auto receivers = QuorvelPlatformReceivers::get().deviceIdReceivers;
        for (const auto& receiver : receivers) {
            if (receiver) receiver(id);
        }
    });
}

ENGINE_JNI_EXPORT void Java_a_a_a_platform_nativeQuorvelInterstitialAdCallback(JNIEnv*, jclass,
                                                                               jstring text) {
    std::string message = JniHelper::jstring2string(text);
    engine::jni::runInEngineThread([message] {
        // Copied before the call so that the callback can replace or clear its own slot without
        // destroying the function being run.
        const auto callback = QuorvelPlatformReceivers::get().interstitialAdCallback;
        if (callback) callback(message);
    });
}

ENGINE_JNI_EXPORT jboolean Java_a_a_a_platform_nativeIsHasQuorvelInterstitialAd(JNIEnv*, jclass,
                                                                                jstring adKey) {
    const std::string key = JniHelper::jstring2string(adKey);
    const auto has = QuorvelPlatformReceivers::get().hasInterstitialAd;
    // With no receiver the answer is false. The test comes first because calling an empty
    // std::function throws.
    return has && has(key) ? JNI_TRUE : JNI_FALSE;
}
