#pragma once

#include <string>

// Static calls into the app's Java classes, one helper per JNI signature. A class or method
// that the Java side lacks is skipped and the helper gives its default ("", false, -1).
namespace CP {
std::string strArgVoid(const char* cls, const char* method);                       // ()String
std::string strArgStr(const char* cls, const char* method, const std::string& a);  // (String)String
void voidArgVoid(const char* cls, const char* method);                             // ()V
void voidArgStr(const char* cls, const char* method, const std::string& a);        // (String)V
void voidArgStrStr(const char* cls, const char* method, const std::string& a, const std::string& b);
void voidArgStrStrStr(const char* cls, const char* method, const std::string& a, const std::string& b,
                      const std::string& c);
bool boolArgStr(const char* cls, const char* method, const std::string& a);  // (String)Z
int intArgVoid(const char* cls, const char* method);                         // ()I
void voidArgInt(const char* cls, const char* method, int n);                 // (I)V
void voidArgStrInt(const char* cls, const char* method, const std::string& a, int n);
void voidArgStrStrInt(const char* cls, const char* method, const std::string& a, const std::string& b, int n);
}  // namespace CP

// JNI class paths of the app's NativeUtils and AppActivity classes.
const char* nativeUtilsClass();
const char* appActivityClass();

// The level events of the Java side, kept apart from the game-facing level hooks of the same
// names, which call them.
namespace NativeUtils {
void onEvent_startLevel(const int& levelType, const int& level, const std::string& text);
void onEvent_failLevel(const int& levelType, const int& level, const std::string& a, const std::string& b);
void onEvent_finishLevel(const int& levelType, const int& level, const std::string& text);
}  // namespace NativeUtils

// Wrappers of NativeUtils' and AppActivity's static methods. A missing method is skipped;
// texts then come back "", flags false and numbers -1.
void onEvent(const std::string& name);
void goRating();
void sendMail(const std::string& to, const std::string& subject, const std::string& body);
// The app's display name; "" when the Java side cannot tell.
std::string getAppName();
void setIntSpareListForIndex(const int& index, const int& value);
void setGroup1_10(int group);
void ShowHighScore(int score, const std::string& leaderboardKey);
void ShowShare(const std::string& text);
void showEvaluateDialogForDefault();
std::string getUmAppKey();
bool beOfferWallPlayer();
void goMoreApp(const std::string& a);
std::string getCurVersion();
std::string getAppIdOrPackageName();
// The installation id.
std::string getOpenUUid();
std::string getDeviceInfo();
bool isAppInstalled(const std::string& pkg);
void goToAppStore(const std::string& pkg);
void putInt(const std::string& a, const std::string& key, int value);
void putString(const std::string& a, const std::string& key, const std::string& value);
int getInt(const std::string& a, const std::string& key);
std::string getString(const std::string& a, const std::string& key);
// The fallback only when the Java side lacks the method.
std::string GetConfig(const std::string& key, const std::string& fallback);
std::string getCrashReportId();
// The distribution channel.
std::string getChannel();
void sendGpCustomEvent(const std::string& name, int value);
void setScreenKeepOn();
void createSaveImg(const std::string& dir, const std::string& name);
void createShareImg(const std::string& dir, const std::string& name);
// The Java side takes the folder first, then the prefix and the last frame index; the size and
// the float are not passed.
void createSaveMp4(int width, int height, const std::string& prefix, int lastFrame, const std::string& dir,
                   float value);
void createShareMp4(int width, int height, const std::string& prefix, int lastFrame, const std::string& dir,
                    float value);
int getDeviceMemory();
std::string getPrefXmlsSize();
int getABTestManual();

// Without a Java call: nothing to shake, and no top safe area on this platform.
void shakeDevice(...);
float getSafeAeraTopPercent();
