/*
 * Lets C++ code call static methods of two Java classes through JNI. A CP helper looks a method up
 * by class, name and exact signature, makes the call, clears a Java exception and turns the result
 * into a C++ value. The global functions choose the class, the Java name and the helper; where no
 * helper has the needed signature, they do the same steps themselves or use JniHelper's own call
 * functions. CallRefs ties the local references to the scope of one call and is created only after
 * the lookup has succeeded.
 */
#include "sdk/platform/NativeUtils.h"

#include <vector>

#include "engine/jni/JniHelper.h"

#ifndef GAME_ACTIVITY_PACKAGE
// Slash form, as JNI class lookup expects. It has to match the package of the Java classes; a
// build can define its own value first.
#define GAME_ACTIVITY_PACKAGE "org/game/app"
#endif

using engine::JniHelper;
using engine::JniMethodInfo;

namespace {

// Local references made for one call, deleted when it ends.
class CallRefs {
public:
    // Keeps a reference to the JniMethodInfo, not a copy, so `info` has to outlive this object.
    // The helpers declare it first, and it is therefore destroyed last.
    explicit CallRefs(JniMethodInfo& info) : _info(info) {}
    // Local references are otherwise freed only when control returns to Java, so repeated calls
    // from a long native loop would pile them up. The class reference from the lookup is released
    // here too, so a helper must not delete it itself.
    ~CallRefs() {
        for (jobject ref : _refs) _info.env->DeleteLocalRef(ref);
        _info.env->DeleteLocalRef(_info.classID);
    }
    // The returned string stays owned by this object: it is valid until the destructor runs, after
    // the Java call, and the caller must not delete it.
    jstring str(const std::string& text) {
        jstring s = JniHelper::newStringUTF(_info.env, text);
        _refs.push_back(s);
        return s;
    }
    // Clears a Java exception thrown by the call, so the engine thread carries on.
    void check() {
        // Most JNI functions may not be called while an exception is pending, so this has to run
        // straight after the Java call and before takeString() reads the result.
        if (_info.env->ExceptionCheck()) _info.env->ExceptionClear();
    }

private:
    JniMethodInfo& _info;
    std::vector<jobject> _refs;
};

// Frees the result's local reference, which CallRefs does not hold, so `result` is unusable
// afterwards. A null result gives "", which callers cannot tell from an empty Java string.
std::string takeString(JniMethodInfo& info, jobject result) {
    if (!result) return "";
    std::string text = JniHelper::jstring2string(static_cast<jstring>(result));
    info.env->DeleteLocalRef(result);
    return text;
}

}  // namespace

namespace CP {

std::string strArgVoid(const char* cls, const char* method) {
    JniMethodInfo t;
    if (!JniHelper::getStaticMethodInfo(t, cls, method, "()Ljava/lang/String;")) return "";
    CallRefs refs(t);
    jobject result = t.env->CallStaticObjectMethod(t.classID, t.methodID);
    refs.check();
    return takeString(t, result);
}

// The lookup matches name and signature together: an overload with other parameter types is not
// found and counts as missing.
std::string strArgStr(const char* cls, const char* method, const std::string& a) {
    JniMethodInfo t;
    if (!JniHelper::getStaticMethodInfo(t, cls, method, "(Ljava/lang/String;)Ljava/lang/String;")) return "";
    CallRefs refs(t);
    jobject result = t.env->CallStaticObjectMethod(t.classID, t.methodID, refs.str(a));
    refs.check();
    return takeString(t, result);
}

void voidArgVoid(const char* cls, const char* method) {
    JniMethodInfo t;
    if (!JniHelper::getStaticMethodInfo(t, cls, method, "()V")) return;
    CallRefs refs(t);
    t.env->CallStaticVoidMethod(t.classID, t.methodID);
    refs.check();
}

void voidArgStr(const char* cls, const char* method, const std::string& a) {
    JniMethodInfo t;
    if (!JniHelper::getStaticMethodInfo(t, cls, method, "(Ljava/lang/String;)V")) return;
    CallRefs refs(t);
    t.env->CallStaticVoidMethod(t.classID, t.methodID, refs.str(a));
    refs.check();
}

void voidArgStrStr(const char* cls, const char* method, const std::string& a, const std::string& b) {
    JniMethodInfo t;
    if (!JniHelper::getStaticMethodInfo(t, cls, method, "(Ljava/lang/String;Ljava/lang/String;)V")) return;
    CallRefs refs(t);
    // C++ does not fix which refs.str() runs first, but each string still lands in its own
    // parameter and refs frees both.
    t.env->CallStaticVoidMethod(t.classID, t.methodID, refs.str(a), refs.str(b));
    refs.check();
}

void voidArgStrStrStr(const char* cls, const char* method, const std::string& a, const std::string& b,
                      const std::string& c) {
    JniMethodInfo t;
    if (!JniHelper::getStaticMethodInfo(t, cls, method,
                                        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"))
        return;
    CallRefs refs(t);
    t.env->CallStaticVoidMethod(t.classID, t.methodID, refs.str(a), refs.str(b), refs.str(c));
    refs.check();
}

// False means either that Java answered false or that the method is missing.
bool boolArgStr(const char* cls, const char* method, const std::string& a) {
    JniMethodInfo t;
    if (!JniHelper::getStaticMethodInfo(t, cls, method, "(Ljava/lang/String;)Z")) return false;
    CallRefs refs(t);
    jboolean result = t.env->CallStaticBooleanMethod(t.classID, t.methodID, refs.str(a));
    refs.check();
    return result == JNI_TRUE;
}

// A Java method that can itself return -1 looks the same to the caller as a missing one.
int intArgVoid(const char* cls, const char* method) {
    JniMethodInfo t;
    if (!JniHelper::getStaticMethodInfo(t, cls, method, "()I")) return -1;
    CallRefs refs(t);
    jint result = t.env->CallStaticIntMethod(t.classID, t.methodID);
    refs.check();
    return result;
}

void voidArgInt(const char* cls, const char* method, int n) {
    JniMethodInfo t;
    if (!JniHelper::getStaticMethodInfo(t, cls, method, "(I)V")) return;
    CallRefs refs(t);
    t.env->CallStaticVoidMethod(t.classID, t.methodID, static_cast<jint>(n));
    refs.check();
}

void voidArgStrInt(const char* cls, const char* method, const std::string& a, int n) {
    JniMethodInfo t;
    if (!JniHelper::getStaticMethodInfo(t, cls, method, "(Ljava/lang/String;I)V")) return;
    CallRefs refs(t);
    t.env->CallStaticVoidMethod(t.classID, t.methodID, refs.str(a), static_cast<jint>(n));
    refs.check();
}

void voidArgStrStrInt(const char* cls, const char* method, const std::string& a, const std::string& b,
                      int n) {
    JniMethodInfo t;
    if (!JniHelper::getStaticMethodInfo(t, cls, method, "(Ljava/lang/String;Ljava/lang/String;I)V")) return;
    CallRefs refs(t);
    t.env->CallStaticVoidMethod(t.classID, t.methodID, refs.str(a), refs.str(b), static_cast<jint>(n));
    refs.check();
}

}  // namespace CP

// The static string is built on the first call and kept, so the returned pointer stays valid after
// the function returns. With the default package it reads "org/game/app/NativeUtils".
const char* nativeUtilsClass() {
    static const std::string cls = std::string(GAME_ACTIVITY_PACKAGE) + "/NativeUtils";
    return cls.c_str();
}

const char* appActivityClass() {
    static const std::string cls = std::string(GAME_ACTIVITY_PACKAGE) + "/AppActivity";
    return cls.c_str();
}

namespace NativeUtils {

// Goes through JniHelper's own call function, as no CP helper takes two ints and a string.
void onEvent_startLevel(const int& levelType, const int& level, const std::string& text) {
    JniHelper::callStaticVoidMethod(nativeUtilsClass(), "onEvent_startLevel", levelType, level, text);
}

void onEvent_failLevel(const int& levelType, const int& level, const std::string& a, const std::string& b) {
    JniHelper::callStaticVoidMethod(nativeUtilsClass(), "onEvent_failLevel", levelType, level, a, b);
}

void onEvent_finishLevel(const int& levelType, const int& level, const std::string& text) {
    JniHelper::callStaticVoidMethod(nativeUtilsClass(), "onEvent_finishLevel", levelType, level, text);
}

}  // namespace NativeUtils

void onEvent(const std::string& name) {
    CP::voidArgStr(nativeUtilsClass(), "onEvent", name);
}

void goRating() {
    CP::voidArgVoid(nativeUtilsClass(), "goRating");
}

void sendMail(const std::string& to, const std::string& subject, const std::string& body) {
    CP::voidArgStrStrStr(nativeUtilsClass(), "sendMail", to, subject, body);
}

std::string getAppName() {
    return CP::strArgVoid(nativeUtilsClass(), "getAppName");
}

// Written out because no CP helper has the signature (II)V. The Java name carries a "return_"
// prefix that the C++ name lacks, as it does for setGroup1_10().
void setIntSpareListForIndex(const int& index, const int& value) {
    JniMethodInfo t;
    if (!JniHelper::getStaticMethodInfo(t, nativeUtilsClass(), "return_setIntSpareListForIndex", "(II)V"))
        return;
    CallRefs refs(t);
    t.env->CallStaticVoidMethod(t.classID, t.methodID, static_cast<jint>(index), static_cast<jint>(value));
    refs.check();
}

void setGroup1_10(int group) {
    CP::voidArgInt(nativeUtilsClass(), "return_setGroup1_10", group);
}

// The Java name starts with a lower-case letter, unlike that of ShowShare(); JNI lookup is
// case-sensitive.
void ShowHighScore(int score, const std::string& leaderboardKey) {
    JniHelper::callStaticVoidMethod(nativeUtilsClass(), "showHighScore", score, leaderboardKey);
}

void ShowShare(const std::string& text) {
    CP::voidArgStr(nativeUtilsClass(), "ShowShare", text);
}

void showEvaluateDialogForDefault() {
    CP::voidArgVoid(nativeUtilsClass(), "showEvaluateDialogForDefault");
}

std::string getUmAppKey() {
    return CP::strArgVoid(nativeUtilsClass(), "getUmAppKey");
}

// Asks AppActivity, not NativeUtils; a change of class here would make the lookup fail unless the
// Java method moves too.
bool beOfferWallPlayer() {
    return JniHelper::callStaticBooleanMethod(appActivityClass(), "beOfferWallPlayer");
}

void goMoreApp(const std::string& a) {
    CP::voidArgStr(nativeUtilsClass(), "goMoreApp", a);
}

std::string getCurVersion() {
    return CP::strArgVoid(nativeUtilsClass(), "getCurVersion");
}

std::string getAppIdOrPackageName() {
    return CP::strArgVoid(nativeUtilsClass(), "getPackNameStr");
}

std::string getOpenUUid() {
    return CP::strArgVoid(nativeUtilsClass(), "getInstallationUUID");
}

std::string getDeviceInfo() {
    return CP::strArgVoid(nativeUtilsClass(), "getDeviceInfo");
}

bool isAppInstalled(const std::string& pkg) {
    return CP::boolArgStr(nativeUtilsClass(), "isAppInstalled", pkg);
}

void goToAppStore(const std::string& pkg) {
    CP::voidArgStr(nativeUtilsClass(), "goToAppStore", pkg);
}

void putInt(const std::string& a, const std::string& key, int value) {
    CP::voidArgStrStrInt(appActivityClass(), "putIntForKey", a, key, value);
}

void putString(const std::string& a, const std::string& key, const std::string& value) {
    CP::voidArgStrStrStr(appActivityClass(), "putStringForKey", a, key, value);
}

// Written out because no CP helper takes two strings and returns an int. `a` and `key` go over in
// the same order as in putInt(). The result for a missing method is -1, not 0, so a caller should
// not take -1 for a number that was put there.
int getInt(const std::string& a, const std::string& key) {
    JniMethodInfo t;
    if (!JniHelper::getStaticMethodInfo(t, appActivityClass(), "getIntForKey",
                                        "(Ljava/lang/String;Ljava/lang/String;)I"))
        return -1;
    CallRefs refs(t);
    const jint result = t.env->CallStaticIntMethod(t.classID, t.methodID, refs.str(a), refs.str(key));
    refs.check();
    return result;
}

std::string getString(const std::string& a, const std::string& key) {
    return JniHelper::callStaticStringMethod(appActivityClass(), "getStringForKey", a, key);
}

// Has three outcomes: a missing method gives `fallback`, a null result gives "", and otherwise the
// Java text is returned. CP::strArgStr would not do here, because it answers "" for a missing
// method as well.
std::string GetConfig(const std::string& key, const std::string& fallback) {
    JniMethodInfo t;
    if (!JniHelper::getStaticMethodInfo(t, nativeUtilsClass(), "GetUMConfig",
                                        "(Ljava/lang/String;)Ljava/lang/String;"))
        return fallback;
    CallRefs refs(t);
    jobject result = t.env->CallStaticObjectMethod(t.classID, t.methodID, refs.str(key));
    refs.check();
    return takeString(t, result);
}

std::string getCrashReportId() {
    return CP::strArgVoid(nativeUtilsClass(), "getCrashKey");
}

std::string getChannel() {
    return CP::strArgVoid(nativeUtilsClass(), "getSdkChannel");
}

void sendGpCustomEvent(const std::string& name, int value) {
    CP::voidArgStrInt(nativeUtilsClass(), "sendGpCustomEvent", name, value);
}

void setScreenKeepOn() {
    CP::voidArgVoid(nativeUtilsClass(), "setScreenKeepOn");
}

void createSaveImg(const std::string& dir, const std::string& name) {
    CP::voidArgStrStr(nativeUtilsClass(), "createSaveImg", dir, name);
}

void createShareImg(const std::string& dir, const std::string& name) {
    CP::voidArgStrStr(nativeUtilsClass(), "createShareImg", dir, name);
}

// The two strings change places on the way: prefix "p", lastFrame 59 and dir "d" reach Java as
// ("d", "p", 59). Both have the same type, so the compiler would not notice a wrong order.
void createSaveMp4(int, int, const std::string& prefix, int lastFrame, const std::string& dir, float) {
    CP::voidArgStrStrInt(nativeUtilsClass(), "createSaveMp4", dir, prefix, lastFrame);
}

void createShareMp4(int, int, const std::string& prefix, int lastFrame, const std::string& dir, float) {
    CP::voidArgStrStrInt(nativeUtilsClass(), "createShareMp4", dir, prefix, lastFrame);
}

int getDeviceMemory() {
    return CP::intArgVoid(nativeUtilsClass(), "getDeviceMemory");
}

std::string getPrefXmlsSize() {
    return CP::strArgVoid(nativeUtilsClass(), "getPrefXmlSizeInfo");
}

// Looked up in AppActivity, while getDeviceMemory() uses NativeUtils.
int getABTestManual() {
    return CP::intArgVoid(appActivityClass(), "getABTestManual");
}

// The ellipsis accepts whatever arguments a caller passes, so call sites compile although nothing
// happens.
void shakeDevice(...) {}

float getSafeAeraTopPercent() {
    return 0.f;
}
