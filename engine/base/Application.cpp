/*
 * Holds the application-wide settings in static members: the registered instance, the language
 * code and the handling of opened URLs. The language is stored as a short code and mapped to its
 * enum value on each request, while frame timing is passed on to the Director.
 */
#include "engine/base/Application.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"

namespace engine {

Application* Application::s_sharedApplication = nullptr;
std::string Application::s_languageCode = "en";
ApplicationProtocol::Platform Application::s_platform = ApplicationProtocol::Platform::OS_ANDROID;
std::string Application::s_version = "1.0";
std::string Application::s_lastURL;
std::function<bool(const std::string&)> Application::s_openURLHandler;

// The most recently constructed application becomes the shared one.
Application::Application() {
    s_sharedApplication = this;
}

Application::~Application() {
    // An older application destroyed after a newer one has registered must not clear the newer
    // pointer.
    if (s_sharedApplication == this) s_sharedApplication = nullptr;
}

Application* Application::getInstance() {
    return s_sharedApplication;
}

void Application::setAnimationInterval(float interval) {
    Director::getInstance()->setAnimationInterval(interval);
}

LanguageType Application::languageFromCode(const std::string& code) {
    // The position in this list is cast to LanguageType, so the order must match the enum: "it" at
    // index 3 gives the value 3. Codes not listed, including an empty one, give ENGLISH.
    static const char* const kCodes[] = {"en", "zh", "fr", "it", "de", "es", "nl", "ru", "ko",
                                         "ja", "hu", "pt", "ar", "nb", "pl", "tr", "uk", "ro",
                                         "bg", "th", "hi", "ms", "in", "vi", "tl"};
    for (size_t i = 0; i < sizeof(kCodes) / sizeof(kCodes[0]); ++i)
        if (code == kCodes[i]) return static_cast<LanguageType>(i);
    return LanguageType::ENGLISH;
}

LanguageType Application::getCurrentLanguage() {
    return languageFromCode(s_languageCode);
}

// The pointer refers to the stored string and may dangle once the code is set again.
const char* Application::getCurrentLanguageCode() {
    return s_languageCode.c_str();
}

void Application::setCurrentLanguageCode(const std::string& code) {
    // Keeps only the language part of a locale: "zh-CN" becomes "zh".
    s_languageCode = code.size() > 2 ? code.substr(0, 2) : code;
}

void Application::setOpenURLHandler(std::function<bool(const std::string&)> handler) {
    s_openURLHandler = std::move(handler);
}

bool Application::openURL(const std::string& url) {
    // Recorded before the handler runs, so the URL is kept even when the handler returns false.
    s_lastURL = url;
    if (s_openURLHandler) return s_openURLHandler(url);
    log("openURL: %s", url.c_str());
    return true;
}

}  // namespace engine
