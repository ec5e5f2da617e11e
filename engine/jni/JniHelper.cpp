/*
 * Connects native code to the JVM of the process. The VM pointer is stored once, either by
 * setJavaVM or by startHostJvm, and getEnv derives the environment of the calling thread from it,
 * attaching the thread if necessary. The typed calls in the header resolve their target through
 * getStaticMethodInfo, convert their arguments, and release the references and clear any exception
 * afterwards. Strings cross the border as UTF-16, converted here in both directions. The sets of
 * hidden names are shared between threads and guarded by their own mutex.
 */
#include "engine/jni/JniHelper.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <set>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"

namespace engine {

const char* const JniHelper::kLibraryProperty = "game.library";
const char* const JniHelper::kWritableProperty = "game.writable";

namespace {

// Atomic because getEnv reads it on any thread without a lock; s_startMutex only keeps two starts
// from overlapping.
std::atomic<JavaVM*> s_javaVM{nullptr};
std::mutex s_startMutex;
pthread_key_t s_detachKey;
std::once_flag s_detachKeyOnce;

std::mutex s_hiddenMutex;
std::set<std::string> s_hiddenClasses;
std::set<std::pair<std::string, std::string>> s_hiddenMethods;

const char* const kHiddenSuffix = "$hidden";

// Thread-exit destructor of s_detachKey. It ignores the stored value, because the VM detaches
// whichever thread makes the call.
void detachThread(void*) {
    JavaVM* vm = s_javaVM.load();
    if (vm) vm->DetachCurrentThread();
}

std::string lookupClassName(const char* className) {
    std::lock_guard<std::mutex> lock(s_hiddenMutex);
    std::string name(className);
    if (s_hiddenClasses.count(name)) name += kHiddenSuffix;
    return name;
}

// className must be the name as the caller gave it, without the suffix, since that is how
// hideStaticMethod stored the pair.
std::string lookupMethodName(const char* className, const char* methodName) {
    std::lock_guard<std::mutex> lock(s_hiddenMutex);
    std::string name(methodName);
    if (s_hiddenMethods.count({className, methodName})) name += kHiddenSuffix;
    return name;
}

void logMissing(const char* className, const char* methodName, const char* paramCode) {
    androidLog(ANDROID_LOG_DEBUG, "JniHelper", "Failed to find static method id of %s.%s %s", className,
               methodName, paramCode);
}

// UTF-8 to UTF-16; malformed sequences become U+FFFD.
std::u16string toUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        size_t length = 0;
        // A bad sequence costs one byte, so the loop always advances and reading resumes at the
        // very next byte.
        if (!utf8::readSequence(text, i, &cp, &length) || !utf8::isShortestScalar(cp, length)) {
            cp = utf8::kReplacementCharacter;
            length = 1;
        }
        // Surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D give D83D and whose low ten
        // bits 0x200 give DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += length;
    }
    return out;
}

// Encodes one code point in one to four bytes: U+20AC becomes E2 82 AC. It does not check for
// surrogates, so the caller has to replace unpaired ones first.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// The shared object (or executable) that holds this code.
std::string ownModulePath() {
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&ownModulePath), &info) == 0 || !info.dli_fname) return "";
    char resolved[PATH_MAX];
    // System.load accepts only absolute paths, while dladdr may report a relative one. The
    // reported name is the fallback when it cannot be resolved.
    if (realpath(info.dli_fname, resolved)) return resolved;
    return info.dli_fname;
}

}  // namespace

void JniHelper::setJavaVM(JavaVM* javaVM) {
    s_javaVM.store(javaVM);
}

JavaVM* JniHelper::getJavaVM() {
    return s_javaVM.load();
}

JNIEnv* JniHelper::getEnv() {
    JavaVM* vm = s_javaVM.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    const jint state = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    // A thread that was attached already, such as a Java thread, returns here and is never
    // registered for detaching: only whoever attached it may detach it.
    if (state == JNI_OK) return env;
    if (state != JNI_EDETACHED) return nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
    // Detach when the thread ends (the destructor runs for non-null values only).
    std::call_once(s_detachKeyOnce, [] { pthread_key_create(&s_detachKey, detachThread); });
    // Any non-null value would do; it is what makes detachThread run for this thread.
    pthread_setspecific(s_detachKey, env);
    return env;
}

bool JniHelper::startHostJvm(const HostJvmConfig& config) {
    std::lock_guard<std::mutex> lock(s_startMutex);
    // Checked under the lock, so of two threads starting at once the second finds the JVM of the
    // first. A process can hold only one.
    if (s_javaVM.load()) return true;
    // A JVM may already run in this process without having told us (it loaded the library).
    JavaVM* existing = nullptr;
    jsize count = 0;
    if (JNI_GetCreatedJavaVMs(&existing, 1, &count) == JNI_OK && count > 0) {
        setJavaVM(existing);
        return true;
    }

    std::string classPath = config.classPath;
    // Order of choice: the configuration, a non-empty environment variable, then the path compiled
    // in, if there is one.
    if (classPath.empty()) {
        const char* fromEnvironment = std::getenv("GAME_HOST_JAR");
        if (fromEnvironment && *fromEnvironment) {
            classPath = fromEnvironment;
        }
#ifdef GAME_HOST_JAR_PATH
        else {
            classPath = GAME_HOST_JAR_PATH;
        }
#endif
    }
    const std::string libraryPath = config.libraryPath.empty() ? ownModulePath() : config.libraryPath;

    std::vector<std::string> texts;
    texts.push_back("-Djava.class.path=" + classPath);
    texts.push_back(std::string("-D") + kLibraryProperty + "=" + libraryPath);
    if (!config.writableDir.empty())
        texts.push_back(std::string("-D") + kWritableProperty + "=" + config.writableDir);
    // Leave the process's own signals (interrupt, termination) alone.
    texts.push_back("-Xrs");
    for (const auto& option : config.options) texts.push_back(option);

    // The options point into the strings of texts, so texts must be complete before this loop and
    // outlive JNI_CreateJavaVM. A later push_back could move the strings and leave the pointers
    // dangling.
    std::vector<JavaVMOption> options(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        options[i].optionString = const_cast<char*>(texts[i].c_str());
        options[i].extraInfo = nullptr;
    }
    JavaVMInitArgs args;
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    // An option the JVM does not know makes the start fail instead of being dropped silently.
    args.ignoreUnrecognized = JNI_FALSE;

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    const jint result = JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args);
    if (result != JNI_OK) {
        androidLog(ANDROID_LOG_ERROR, "JniHelper", "cannot start the JVM (%d)", static_cast<int>(result));
        return false;
    }
    setJavaVM(vm);
    return true;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& methodInfo, const char* className, const char* methodName,
                                    const char* paramCode) {
    if (!className || !methodName || !paramCode) return false;
    JNIEnv* env = getEnv();
    if (!env) {
        logMissing(className, methodName, paramCode);
        return false;
    }
    jclass classID = env->FindClass(lookupClassName(className).c_str());
    if (!classID) {
        // A failed lookup leaves a Java exception pending, and most JNI functions must not be
        // called until it is cleared.
        env->ExceptionClear();
        logMissing(className, methodName, paramCode);
        return false;
    }
    jmethodID methodID =
        env->GetStaticMethodID(classID, lookupMethodName(className, methodName).c_str(), paramCode);
    if (!methodID) {
        env->ExceptionClear();
        env->DeleteLocalRef(classID);
        logMissing(className, methodName, paramCode);
        return false;
    }
    // Filled in only on success. The caller now owns the classID reference and gives it back with
    // deleteClass.
    methodInfo.env = env;
    methodInfo.classID = classID;
    methodInfo.methodID = methodID;
    return true;
}

std::string JniHelper::jstring2string(jstring text) {
    if (!text) return "";
    JNIEnv* env = getEnv();
    if (!env) return "";
    const jsize length = env->GetStringLength(text);
    // Reads UTF-16 instead of using GetStringUTFChars, whose modified UTF-8 writes characters
    // above U+FFFF as two encoded surrogates and NUL as two bytes.
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (!chars) {
        env->ExceptionClear();
        return "";
    }
    std::string out;
    out.reserve(static_cast<size_t>(length));
    for (jsize i = 0; i < length; ++i) {
        uint32_t cp = chars[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length && chars[i + 1] >= 0xDC00 &&
            chars[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra ++i skips the
            // low half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;  // unpaired surrogate
        }
        appendUtf8(out, cp);
    }
    env->ReleaseStringChars(text, chars);
    return out;
}

jstring JniHelper::newStringUTF(JNIEnv* env, const std::string& text) {
    if (!env) return nullptr;
    const std::u16string utf16 = toUtf16(text);
    // The length is passed explicitly, so a NUL inside the text does not end the string.
    jstring result =
        env->NewString(reinterpret_cast<const jchar*>(utf16.data()), static_cast<jsize>(utf16.size()));
    if (!result) env->ExceptionClear();
    return result;
}

// Takes effect at the next lookup, because method ids are not cached here. The name must be
// spelled exactly as callers pass it.
void JniHelper::hideClass(const std::string& className) {
    std::lock_guard<std::mutex> lock(s_hiddenMutex);
    s_hiddenClasses.insert(className);
}

void JniHelper::hideStaticMethod(const std::string& className, const std::string& methodName) {
    std::lock_guard<std::mutex> lock(s_hiddenMutex);
    s_hiddenMethods.insert({className, methodName});
}

void JniHelper::restoreHidden() {
    std::lock_guard<std::mutex> lock(s_hiddenMutex);
    s_hiddenClasses.clear();
    s_hiddenMethods.clear();
}

// Runs when the typed call returns. On a natively attached thread no Java frame returns to free
// local references, so they would pile up until the thread detaches. env must be set before a
// reference is added.
JniHelper::LocalRefs::~LocalRefs() {
    for (jobject ref : refs) env->DeleteLocalRef(ref);
}

jstring JniHelper::convert(LocalRefs& refs, const char* x) {
    return convert(refs, std::string(x ? x : ""));
}

jstring JniHelper::convert(LocalRefs& refs, const std::string& x) {
    jstring text = newStringUTF(refs.env, x);
    // If the string could not be created, nothing is recorded and the Java method receives null.
    if (text) refs.refs.push_back(text);
    return text;
}

// Clearing classID makes a second call do nothing.
void JniHelper::deleteClass(JniMethodInfo& info) {
    if (info.classID) info.env->DeleteLocalRef(info.classID);
    info.classID = nullptr;
}

// Has to run straight after a Java call, before the result is used through JNI. The exception is
// printed and dropped, so callers do not learn that the method threw.
void JniHelper::clearException(JNIEnv* env) {
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
    }
}

}  // namespace engine
