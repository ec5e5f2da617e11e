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

// JNI class path of the app's NativeUtils class.
const char* nativeUtilsClass();

// Wrappers of NativeUtils' static methods.
void onEvent(const std::string& name);
void goRating();
void sendMail(const std::string& to, const std::string& subject, const std::string& body);
// The app's display name; "" when the Java side cannot tell.
std::string getAppName();
void setIntSpareListForIndex(const int& index, const int& value);
