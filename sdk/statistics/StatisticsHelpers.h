#pragma once

#include <string>
#include <vector>

// Text, time and file helpers of the statistics records.

// The decimal (resp. floating) number that leads the text, as atoi / atof read it; 0 when none.
int string2Int(const std::string& text);
float string2Float(const std::string& text);
std::string int2String(int value);
std::string long2String(long value);

// Current Unix time in whole seconds.
int getTime();

// printf-style formatting into a text of whatever length the output needs.
std::string format(const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Cuts the text at every character of `delimiters` and appends the pieces (empty ones too) to
// `out`, which is not cleared: always one piece more than delimiter characters in the text.
void rt_split(const std::string& text, const std::string& delimiters, std::vector<std::string>& out);
std::vector<std::string> split1(const std::string& text, const std::string& delimiters);

// Every non-overlapping occurrence of `pattern` replaced, left to right; an empty pattern
// leaves the text as it is.
std::string replace(const std::string& text, const std::string& pattern, const std::string& replacement);

// Appends the text and a line feed to the file (created when missing); returns 0 in any case.
int write_string_to_file_append(const std::string& path, const std::string& text);
// The file's lines joined without their line feeds; "" when it cannot be read.
std::string readFileWithPath(const std::string& path);
