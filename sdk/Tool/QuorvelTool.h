#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {
class Node;
}

// The SDK's utility singleton: log lines, random numbers and texts, time since the first launch,
// first-launch A/B buckets, named start timers, file-name helpers, zip unpacking and the keyless
// payload scramble shared with the maker's services.
class QuorvelTool {
public:
    // Created on first use: seeds the SDK generator and the standard generator (srand).
    static QuorvelTool* getInstance();

    // Scramble pair: gzip, Base64, neighbours swapped in pairs, a filler character before every
    // tenth Base64 character, "+" -> "-" and "/" -> "_". decrypt also takes a zlib inner stream
    // and gives "" for anything it cannot undo.
    virtual std::string decrypt(const std::string& text);
    virtual std::string encrypt(const std::string& text);
    // Light pair: zlib stream, Base64 with "+" -> "-" and "/" -> "_"; no swap, no fillers.
    virtual std::string decompress(const std::string& text);
    virtual std::string compress(const std::string& text);

    // Log lines, printed only in log mode: "【GAME】【QuorvelTool.cpp:62】: <text>" and
    // "【AD】【QuorvelTool.cpp:72】: <text>", the text formatted printf-style from the arguments.
    static void SetLogMode(bool on);
    static bool IsLogMode();
    static void Log(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;
    static void AdLog(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;

    // The engine application's language code; "" while no application exists.
    std::string getCurrentLanguageCode();

    // The standard generator (rand) modulo (max - min + 1), plus min. min must not exceed max
    // (otherwise min is returned).
    int randomInt(int min, int max);
    // One draw of the SDK's own generator (multiplier 48271, modulus 2^31 - 1), likewise.
    int randomIntEx(int min, int max);
    float randomFloat(float min, float max);
    // `length` characters of a-z and 0-9 from the SDK generator; "" for 0 or less.
    std::string randomString(int length);

    int64_t getCurTimeSec();
    int getIntervalSecForFirstLaunch();
    int getIntervalMinForFirstLaunch();
    // The day of the first launch is day 1.
    int getIntervalDayForFirstLaunch();

    // On the first launch a value is drawn and stored under the key (Java key store); later
    // launches read it back (0 when absent).
    int getABTestForFirstLaunchRandom(const std::string& key, int min, int max);
    int getABCTestForFirstLaunchRandom(const std::string& key, const int* values, int count);

    // Named start stamps, in memory only; seconds and milliseconds timers share one table.
    void resetStartTime(const std::string& key);
    void setStartTime(const std::string& key);
    // 0 while the key holds 0 or is absent, else seconds since the stamp.
    int getIntervalTimeForStart(const std::string& key);
    // Processor time of the process, in milliseconds.
    void setStartTimeMsec(const std::string& key);
    int getIntervalTimeMsecForStart(const std::string& key);

    // File names: slash or backslash separate folders; the suffix follows the last dot.
    bool isPath(const std::string& text);
    std::string getFileNameForPath(const std::string& path);
    std::string getFileNameNoSuffix(const std::string& name);
    std::string getSuffix(const std::string& name);
    // Names of the regular files directly inside the folder, in listing order.
    std::vector<std::string> getFilePathVector(const std::string& directory);

    // Unpacks the archive into its own folder and deletes it on success. Entries whose names
    // are absolute, climb with "..", or would pass through a link are skipped; a link is never
    // written through. An empty password opens entries without one.
    bool unCompress(const char* zipPath, const std::string& password);
    // Copies a packaged archive into the writable folder when it is not there yet, then unpacks.
    bool loadZIP(const std::string& name, const std::string& password);

    // Shrinks a node on screens shorter than the 640 x 1136 design.
    void smartScaleHeightNoContentSize(engine::Node* node);
    // While the node is shown, touches do not reach the listeners below it.
    void swallowTouches(engine::Node* node);
    // Opens the maker's web site (an address from the host settings).
    void openQuorvelUrl();

protected:
    QuorvelTool();
    virtual ~QuorvelTool() = default;

private:
    uint32_t nextDraw();

    std::map<std::string, int32_t> m_startTimes;
};
