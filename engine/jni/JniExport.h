#pragma once

#include <jni.h>

#include <functional>

// Declares a native entry point of the library: C linkage, exported from libgame.so under its
// JNI name (Java_<package>_<class>_<method>, with '_' in names written "_1"), so that the JVM
// binds the Java class's `native` method to it when the class loads the library.
#define ENGINE_JNI_EXPORT extern "C" JNIEXPORT

#define ENGINE_JNI_CONCAT2(a, b) a##b
#define ENGINE_JNI_CONCAT(a, b) ENGINE_JNI_CONCAT2(a, b)
// JNI name of a native method of a class in the app's activity package (a build setting):
// GAME_ACTIVITY_JNI(AppActivity_CPPNotiFun) is Java_<package>_AppActivity_CPPNotiFun.
#define GAME_ACTIVITY_JNI(classAndMethod)                                  \
    ENGINE_JNI_CONCAT(ENGINE_JNI_CONCAT(Java_, GAME_ACTIVITY_JNI_PACKAGE), \
                      ENGINE_JNI_CONCAT(_, classAndMethod))

namespace engine {
namespace jni {

// Entry points are called on Java threads: they copy their arguments (see
// JniHelper::jstring2string) and hand the work to the engine thread with this.
void runInEngineThread(std::function<void()> work);

}  // namespace jni
}  // namespace engine
