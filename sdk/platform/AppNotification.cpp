/*
 * Brings notifications from the Java activity into the engine: the JNI entry point copies the two
 * strings and hands a task to the engine thread, where they are parsed, dispatched and recorded.
 */
#include "sdk/platform/AppNotification.h"

#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/jni/JniExport.h"
#include "engine/jni/JniHelper.h"

#ifndef GAME_ACTIVITY_JNI_PACKAGE
#define GAME_ACTIVITY_JNI_PACKAGE org_game_app
#endif

std::map<std::string, std::vector<json11::Json>> g_notifyEventsMap;

void executeCppNotiFun(std::string name, std::string args) {
    std::string error;
    json11::Json value = json11::Json::parse(args, error);
    if (!error.empty()) value = json11::Json();
    // `value` is a local, so a listener that needs the data later has to copy it.
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(name, &value);
    g_notifyEventsMap[name].push_back(value);
}

// AppActivity.CPPNotiFun(String name, String args): logged at once, handed to the engine thread.
ENGINE_JNI_EXPORT void GAME_ACTIVITY_JNI(AppActivity_CPPNotiFun)(JNIEnv*, jclass, jstring name,
                                                                 jstring args) {
    // Converted before the hand-over, because the jstring references are valid only until this
    // native call returns.
    std::string eventName = engine::JniHelper::jstring2string(name);
    std::string eventArgs = engine::JniHelper::jstring2string(args);
    engine::androidLog(engine::ANDROID_LOG_DEBUG, "CPPNotiFun", "%s", eventName.c_str());
    engine::jni::runInEngineThread([eventName, eventArgs] { executeCppNotiFun(eventName, eventArgs); });
}
