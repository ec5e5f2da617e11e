#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// Android log priorities, as the device's log defines them.
enum {
    ANDROID_LOG_UNKNOWN = 0,
    ANDROID_LOG_DEFAULT,
    ANDROID_LOG_VERBOSE,
    ANDROID_LOG_DEBUG,
    ANDROID_LOG_INFO,
    ANDROID_LOG_WARN,
    ANDROID_LOG_ERROR,
    ANDROID_LOG_FATAL,
    ANDROID_LOG_SILENT,
};

// The engine's printf-style log: one line to standard error (a newline is appended).
void log(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Stand-in for the Android log: "<P>/<tag>: <text>" to standard error.
void androidLog(int priority, const char* tag, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

struct LogRecord {
    bool android = false;  // false for engine::log lines
    int priority = ANDROID_LOG_DEBUG;
    std::string tag;  // empty for engine::log lines
    std::string text;
};

// While alive, records every log line (both kinds); nested captures each see every line.
// Lines still go to standard error unless `silent` is true.
class LogCapture {
public:
    explicit LogCapture(bool silent = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogRecord> records() const;
    // Texts of all lines, in order.
    std::vector<std::string> lines() const;
    // True when some line's text contains `needle`.
    bool contains(const std::string& needle) const;
    void clear();

    void add(const LogRecord& record);  // used by the log functions
    bool silent() const { return _silent; }

private:
    mutable std::mutex _mutex;
    std::vector<LogRecord> _records;
    bool _silent;
};

}  // namespace engine
