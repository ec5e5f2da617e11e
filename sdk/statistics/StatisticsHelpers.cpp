/*
 * Converts between numbers and text, formats, splits and replaces strings, reads the clock and
 * handles small text files for the statistics records. The functions keep no state of their own.
 * split1() is rt_split() on a fresh list.
 */
#include "sdk/statistics/StatisticsHelpers.h"

#include <sys/time.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>

int string2Int(const std::string& text) {
    return std::atoi(text.c_str());
}

float string2Float(const std::string& text) {
    return static_cast<float>(std::atof(text.c_str()));
}

std::string int2String(int value) {
    // The longest value, "-2147483648", needs 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

std::string long2String(long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld", value);
    return text;
}

int getTime() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<int>(tv.tv_sec);
}

std::string format(const char* fmt, ...) {
    if (!fmt) return "";
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    // This pass only measures. It runs on a copy because a va_list cannot be used again once
    // vsnprintf has read it.
    const int size = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string text;
    if (size > 0) {
        // The extra character is room for the terminator and is cut off afterwards: "%d:%d" with 3
        // and 5 measures 3, writes into 4 and leaves "3:5".
        text.resize(static_cast<size_t>(size) + 1);
        std::vsnprintf(&text[0], text.size(), fmt, args);
        text.resize(static_cast<size_t>(size));
    }
    va_end(args);
    return std::string(text.c_str());
}

void rt_split(const std::string& text, const std::string& delimiters, std::vector<std::string>& out) {
    size_t start = 0;
    if (!delimiters.empty()) {
        size_t at;
        while ((at = text.find_first_of(delimiters, start)) != std::string::npos) {
            out.push_back(text.substr(start, at - start));
            start = at + 1;
        }
    }
    // The rest after the last delimiter is added even when empty, so "a,,b" gives "a", "", "b" and
    // an empty text gives one empty piece.
    out.push_back(text.substr(start));
}

std::vector<std::string> split1(const std::string& text, const std::string& delimiters) {
    std::vector<std::string> pieces;
    rt_split(text, delimiters, pieces);
    return pieces;
}

std::string replace(const std::string& text, const std::string& pattern, const std::string& replacement) {
    // An empty pattern would match at every position without moving forward, and the loop would
    // not end.
    if (pattern.empty() || text.size() < pattern.size()) return text;
    std::string out;
    size_t from = 0;
    size_t at;
    while ((at = text.find(pattern, from)) != std::string::npos) {
        out.append(text, from, at - from);
        out += replacement;
        // The search resumes behind the match in the original text, so inserted text is not
        // searched again: "aaa" with "aa" replaced by "b" gives "ba".
        from = at + pattern.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

int write_string_to_file_append(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "a");
    if (!file) return 0;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fputc('\n', file);
    std::fflush(file);
    std::fclose(file);
    return 0;
}

std::string readFileWithPath(const std::string& path) {
    // Only line feeds are dropped, so a carriage return before one stays in the result.
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    std::string result;
    std::string line;
    while (std::getline(in, line)) result += line;
    return result;
}
