#include "engine/jni/JniExport.h"

#include <string>

#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Scheduler.h"
#include "engine/jni/JniHelper.h"

namespace engine {
namespace jni {

void runInEngineThread(std::function<void()> work) {
    Director::getInstance()->getScheduler()->performFunctionInEngineThread(std::move(work));
}

}  // namespace jni
}  // namespace engine

// Called by the JVM when the Java side loads the library.
ENGINE_JNI_EXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    engine::JniHelper::setJavaVM(vm);
    return JNI_VERSION_1_6;
}

// gamehost.Host.nativePostToEngine(String name, String text): on the engine thread, dispatches
// the custom event `name` with a pointer to the text (a std::string alive during the dispatch).
ENGINE_JNI_EXPORT void Java_gamehost_Host_nativePostToEngine(JNIEnv*, jclass, jstring name, jstring text) {
    std::string eventName = engine::JniHelper::jstring2string(name);
    std::string eventText = engine::JniHelper::jstring2string(text);
    engine::jni::runInEngineThread([eventName, eventText]() mutable {
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(eventName, &eventText);
    });
}
