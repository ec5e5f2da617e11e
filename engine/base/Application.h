#pragma once

#include <functional>
#include <string>

namespace engine {

// System languages, numbered as the program expects.
enum class LanguageType {
    ENGLISH = 0,
    CHINESE,
    FRENCH,
    ITALIAN,
    GERMAN,
    SPANISH,
    DUTCH,
    RUSSIAN,
    KOREAN,
    JAPANESE,
    HUNGARIAN,
    PORTUGUESE,
    ARABIC,
    NORWEGIAN,
    POLISH,
    TURKISH,
    UKRAINIAN,
    ROMANIAN,
    BULGARIAN,
    THAI,
    HINDI,
    MALAY,
    INDONESIAN,
    VIETNAMESE,
    TAGALOG,
};

// The application delegate's hooks, called by the host glue (the runner on this machine).
class ApplicationProtocol {
public:
    enum class Platform { OS_WINDOWS, OS_LINUX, OS_MAC, OS_ANDROID, OS_IPHONE, OS_IPAD };

    virtual ~ApplicationProtocol() = default;

    // The renderer has started; set up and run the first scene. False aborts start-up.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // Asked before the GL view exists: set the GL context attributes (GLView::setGLContextAttrs).
    virtual void initGLContextAttrs() {}

    virtual void setAnimationInterval(float interval) = 0;
    virtual LanguageType getCurrentLanguage() = 0;
    virtual const char* getCurrentLanguageCode() = 0;
    virtual Platform getTargetPlatform() = 0;
    virtual std::string getVersion() = 0;
    virtual bool openURL(const std::string& url) = 0;
};

// Base of the application delegate; the one instance is reachable through getInstance().
// Platform answers (language, version, platform, URL opening) are settable for tests and the
// runner.
class Application : public ApplicationProtocol {
public:
    Application();
    ~Application() override;

    // The live application, or null.
    static Application* getInstance();

    void setAnimationInterval(float interval) override;
    // From the language code: "en" 0, "zh" 1, ... "tl" 24; other codes are English.
    LanguageType getCurrentLanguage() override;
    // Two letters, "en" unless set.
    const char* getCurrentLanguageCode() override;
    Platform getTargetPlatform() override { return s_platform; }
    std::string getVersion() override { return s_version; }
    // Hands the URL to the handler (recorded when none is set); true when it was opened.
    bool openURL(const std::string& url) override;

    // Settings (process-wide, they outlive the instance).
    // Takes the first two characters of a system language name ("en_US" -> "en").
    static void setCurrentLanguageCode(const std::string& code);
    static void setTargetPlatform(Platform platform) { s_platform = platform; }
    static void setVersion(const std::string& version) { s_version = version; }
    static void setOpenURLHandler(std::function<bool(const std::string&)> handler);
    static const std::string& getLastOpenedURL() { return s_lastURL; }
    static LanguageType languageFromCode(const std::string& code);

private:
    static Application* s_sharedApplication;
    static std::string s_languageCode;
    static Platform s_platform;
    static std::string s_version;
    static std::string s_lastURL;
    static std::function<bool(const std::string&)> s_openURLHandler;
};

}  // namespace engine
