/*
 * Formats printf-style messages into records and hands each one to the live captures, then to
 * standard error unless a capture is silent. Both log functions meet in emit(); captures join a
 * shared list when constructed and leave it when destroyed. One mutex guards that list and each
 * capture has another for its records, taken in that order when a line is added.
 */
#include "engine/base/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace engine {

namespace {

// Built on first use, so code running in another file's static initialiser can already log.
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

std::vector<LogCapture*>& sinks() {
    static std::vector<LogCapture*> s;
    return s;
}

std::string vformat(const char* format, va_list args) {
    if (!format) return std::string();
    // Measuring uses up an argument list, so the first pass gets a copy and the second the
    // original.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return std::string();
    // One extra byte for the terminator vsnprintf writes: "abc" gives n = 3, a 4-byte buffer, then
    // a resize back to 3.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(&out[0], out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

char priorityLetter(int priority) {
    switch (priority) {
        case ANDROID_LOG_VERBOSE:
            return 'V';
        case ANDROID_LOG_DEBUG:
            return 'D';
        case ANDROID_LOG_INFO:
            return 'I';
        case ANDROID_LOG_WARN:
            return 'W';
        case ANDROID_LOG_ERROR:
            return 'E';
        case ANDROID_LOG_FATAL:
            return 'F';
        default:
            return '?';
    }
}

void emit(const LogRecord& record) {
    bool toStderr = true;
    {
        // Held while the sinks are called, so a capture cannot finish its destructor halfway
        // through add().
        std::lock_guard<std::mutex> lock(sinkMutex());
        for (LogCapture* sink : sinks()) {
            sink->add(record);
            // One silent capture is enough to mute the line, even when others are not silent.
            if (sink->silent()) toStderr = false;
        }
    }
    if (!toStderr) return;
    if (record.android)
        std::fprintf(stderr, "%c/%s: %s\n", priorityLetter(record.priority), record.tag.c_str(),
                     record.text.c_str());
    else
        std::fprintf(stderr, "%s\n", record.text.c_str());
}

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogRecord record;
    record.text = vformat(format, args);
    va_end(args);
    emit(record);
}

void androidLog(int priority, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogRecord record;
    record.android = true;
    record.priority = priority;
    record.tag = tag ? tag : "";
    record.text = vformat(format, args);
    va_end(args);
    emit(record);
}

LogCapture::LogCapture(bool silent) : _silent(silent) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    sinks().push_back(this);
}

LogCapture::~LogCapture() {
    // Waits for a delivery in progress; once off the list, no later line reaches this capture.
    std::lock_guard<std::mutex> lock(sinkMutex());
    auto& s = sinks();
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
}

void LogCapture::add(const LogRecord& record) {
    std::lock_guard<std::mutex> lock(_mutex);
    _records.push_back(record);
}

std::vector<LogRecord> LogCapture::records() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _records;
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<std::string> out;
    out.reserve(_records.size());
    for (const auto& r : _records) out.push_back(r.text);
    return out;
}

bool LogCapture::contains(const std::string& needle) const {
    std::lock_guard<std::mutex> lock(_mutex);
    for (const auto& r : _records)
        if (r.text.find(needle) != std::string::npos) return true;
    return false;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _records.clear();
}

}  // namespace engine
