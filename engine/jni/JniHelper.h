#pragma once

#include <jni.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;  // a local reference: delete it when done
    jmethodID methodID = nullptr;
};

// Settings of the JVM that the host starts in-process (see JniHelper::startHostJvm).
struct HostJvmConfig {
    // Class path; empty means the built host jar (the GAME_HOST_JAR environment variable, when
    // set, or the jar of this build).
    std::string classPath;
    // Path of the library that the Java side loads (System.load); empty means the shared
    // object that holds this code.
    std::string libraryPath;
    // Writable directory handed to the Java side (its key store file lives there).
    std::string writableDir;
    // Further options, e.g. "-Dgame.answer.platform.getAppVersion=42".
    std::vector<std::string> options;
};

// The engine's JNI functions. Every lookup goes through the JNI environment of the calling
// thread; when no JVM runs, every lookup fails the same way, so callers skip the call.
class JniHelper {
public:
    // System properties set by startHostJvm.
    static const char* const kLibraryProperty;   // "game.library"
    static const char* const kWritableProperty;  // "game.writable"

    static void setJavaVM(JavaVM* javaVM);
    static JavaVM* getJavaVM();
    // The calling thread's environment, attaching the thread when needed (it is detached when
    // the thread ends); nullptr when no JVM runs.
    static JNIEnv* getEnv();

    // Starts the one JVM of this process (JNI invocation API). Returns true when a JVM runs,
    // also when it was already running (a second configuration is then ignored).
    static bool startHostJvm(const HostJvmConfig& config = HostJvmConfig());

    // False when the class or the static method is missing: the pending Java exception is
    // cleared and nothing is left to release.
    static bool getStaticMethodInfo(JniMethodInfo& methodInfo, const char* className, const char* methodName,
                                    const char* paramCode);

    // UTF-8 text of a Java string; null gives "".
    static std::string jstring2string(jstring text);
    // A new local Java string from UTF-8 text (invalid UTF-8 is replaced, never passed raw).
    static jstring newStringUTF(JNIEnv* env, const std::string& text);

    // Typed static calls. The JNI signature is built from the argument types (std::string or
    // const char* -> String, int -> I, bool -> Z, float -> F, double -> D, int64_t -> J). A
    // missing method gives the type's default (false, 0, ""); every local reference made for
    // the call is released. callStaticVoidMethod returns whether the method was called.
    template <typename... Ts>
    static bool callStaticVoidMethod(const std::string& className, const std::string& methodName, Ts... xs);
    template <typename... Ts>
    static bool callStaticBooleanMethod(const std::string& className, const std::string& methodName,
                                        Ts... xs);
    template <typename... Ts>
    static int callStaticIntMethod(const std::string& className, const std::string& methodName, Ts... xs);
    template <typename... Ts>
    static int64_t callStaticLongMethod(const std::string& className, const std::string& methodName,
                                        Ts... xs);
    template <typename... Ts>
    static float callStaticFloatMethod(const std::string& className, const std::string& methodName, Ts... xs);
    template <typename... Ts>
    static std::string callStaticStringMethod(const std::string& className, const std::string& methodName,
                                              Ts... xs);

    // Test hooks: a hidden class or static method is looked up under a name that does not
    // exist, so the JVM really reports it missing.
    static void hideClass(const std::string& className);
    static void hideStaticMethod(const std::string& className, const std::string& methodName);
    static void restoreHidden();

    template <typename... Ts>
    static std::string getJNISignature(Ts... xs) {
        return std::string("(") + argumentCodes(xs...) + ")";
    }

private:
    struct LocalRefs {
        JNIEnv* env = nullptr;
        std::vector<jobject> refs;
        ~LocalRefs();
    };

    static std::string argumentCodes() { return ""; }
    template <typename T, typename... Ts>
    static std::string argumentCodes(T x, Ts... xs) {
        return code(x) + argumentCodes(xs...);
    }
    static std::string code(bool) { return "Z"; }
    static std::string code(int) { return "I"; }
    static std::string code(float) { return "F"; }
    static std::string code(double) { return "D"; }
    static std::string code(int64_t) { return "J"; }
    static std::string code(const char*) { return "Ljava/lang/String;"; }
    static std::string code(const std::string&) { return "Ljava/lang/String;"; }

    static jboolean convert(LocalRefs&, bool x) { return x ? JNI_TRUE : JNI_FALSE; }
    static jint convert(LocalRefs&, int x) { return x; }
    static jdouble convert(LocalRefs&, float x) { return x; }  // floats travel as double in varargs
    static jdouble convert(LocalRefs&, double x) { return x; }
    static jlong convert(LocalRefs&, int64_t x) { return x; }
    static jstring convert(LocalRefs& refs, const char* x);
    static jstring convert(LocalRefs& refs, const std::string& x);

    static void deleteClass(JniMethodInfo& info);
    static void clearException(JNIEnv* env);
};

template <typename... Ts>
bool JniHelper::callStaticVoidMethod(const std::string& className, const std::string& methodName, Ts... xs) {
    JniMethodInfo t;
    const std::string signature = getJNISignature(xs...) + "V";
    if (!getStaticMethodInfo(t, className.c_str(), methodName.c_str(), signature.c_str())) return false;
    LocalRefs refs;
    refs.env = t.env;
    t.env->CallStaticVoidMethod(t.classID, t.methodID, convert(refs, xs)...);
    clearException(t.env);
    deleteClass(t);
    return true;
}

template <typename... Ts>
bool JniHelper::callStaticBooleanMethod(const std::string& className, const std::string& methodName,
                                        Ts... xs) {
    JniMethodInfo t;
    const std::string signature = getJNISignature(xs...) + "Z";
    if (!getStaticMethodInfo(t, className.c_str(), methodName.c_str(), signature.c_str())) return false;
    LocalRefs refs;
    refs.env = t.env;
    const jboolean result = t.env->CallStaticBooleanMethod(t.classID, t.methodID, convert(refs, xs)...);
    clearException(t.env);
    deleteClass(t);
    return result == JNI_TRUE;
}

template <typename... Ts>
int JniHelper::callStaticIntMethod(const std::string& className, const std::string& methodName, Ts... xs) {
    JniMethodInfo t;
    const std::string signature = getJNISignature(xs...) + "I";
    if (!getStaticMethodInfo(t, className.c_str(), methodName.c_str(), signature.c_str())) return 0;
    LocalRefs refs;
    refs.env = t.env;
    const jint result = t.env->CallStaticIntMethod(t.classID, t.methodID, convert(refs, xs)...);
    clearException(t.env);
    deleteClass(t);
    return result;
}

template <typename... Ts>
int64_t JniHelper::callStaticLongMethod(const std::string& className, const std::string& methodName,
                                        Ts... xs) {
    JniMethodInfo t;
    const std::string signature = getJNISignature(xs...) + "J";
    if (!getStaticMethodInfo(t, className.c_str(), methodName.c_str(), signature.c_str())) return 0;
    LocalRefs refs;
    refs.env = t.env;
    const jlong result = t.env->CallStaticLongMethod(t.classID, t.methodID, convert(refs, xs)...);
    clearException(t.env);
    deleteClass(t);
    return result;
}

template <typename... Ts>
float JniHelper::callStaticFloatMethod(const std::string& className, const std::string& methodName,
                                       Ts... xs) {
    JniMethodInfo t;
    const std::string signature = getJNISignature(xs...) + "F";
    if (!getStaticMethodInfo(t, className.c_str(), methodName.c_str(), signature.c_str())) return 0.f;
    LocalRefs refs;
    refs.env = t.env;
    const jfloat result = t.env->CallStaticFloatMethod(t.classID, t.methodID, convert(refs, xs)...);
    clearException(t.env);
    deleteClass(t);
    return result;
}

template <typename... Ts>
std::string JniHelper::callStaticStringMethod(const std::string& className, const std::string& methodName,
                                              Ts... xs) {
    JniMethodInfo t;
    const std::string signature = getJNISignature(xs...) + "Ljava/lang/String;";
    if (!getStaticMethodInfo(t, className.c_str(), methodName.c_str(), signature.c_str())) return "";
    LocalRefs refs;
    refs.env = t.env;
    auto result =
        static_cast<jstring>(t.env->CallStaticObjectMethod(t.classID, t.methodID, convert(refs, xs)...));
    clearException(t.env);
    std::string text = jstring2string(result);
    if (result) t.env->DeleteLocalRef(result);
    deleteClass(t);
    return text;
}

}  // namespace engine
