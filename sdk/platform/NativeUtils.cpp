#include "sdk/platform/NativeUtils.h"

#include <vector>

#include "engine/jni/JniHelper.h"

#ifndef GAME_ACTIVITY_PACKAGE
#define GAME_ACTIVITY_PACKAGE "org/game/app"
#endif

using engine::JniHelper;
using engine::JniMethodInfo;

namespace {

// Local references made for one call, deleted when it ends.
class CallRefs {
public:
    explicit CallRefs(JniMethodInfo& info) : _info(info) {}
    ~CallRefs() {
        for (jobject ref : _refs) _info.env->DeleteLocalRef(ref);
        _info.env->DeleteLocalRef(_info.classID);
    }
    jstring str(const std::string& text) {
        jstring s = JniHelper::newStringUTF(_info.env, text);
        _refs.push_back(s);
        return s;
    }
    // Clears a Java exception thrown by the call, so the engine thread carries on.
    void check() {
        if (_info.env->ExceptionCheck()) _info.env->ExceptionClear();
    }

private:
    JniMethodInfo& _info;
    std::vector<jobject> _refs;
};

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

bool boolArgStr(const char* cls, const char* method, const std::string& a) {
    JniMethodInfo t;
    if (!JniHelper::getStaticMethodInfo(t, cls, method, "(Ljava/lang/String;)Z")) return false;
    CallRefs refs(t);
    jboolean result = t.env->CallStaticBooleanMethod(t.classID, t.methodID, refs.str(a));
    refs.check();
    return result == JNI_TRUE;
}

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

const char* nativeUtilsClass() {
    static const std::string cls = std::string(GAME_ACTIVITY_PACKAGE) + "/NativeUtils";
    return cls.c_str();
}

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

void setIntSpareListForIndex(const int& index, const int& value) {
    JniMethodInfo t;
    if (!JniHelper::getStaticMethodInfo(t, nativeUtilsClass(), "return_setIntSpareListForIndex", "(II)V"))
        return;
    CallRefs refs(t);
    t.env->CallStaticVoidMethod(t.classID, t.methodID, static_cast<jint>(index), static_cast<jint>(value));
    refs.check();
}
