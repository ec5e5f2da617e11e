/*
 * Gathers helpers for a game around one shared object: gated logging, random numbers, first-launch
 * timing and test buckets, start timers, file names, zip extraction, node tweaks and text
 * scrambling. The longest path is extraction: loadZIP() copies an archive into the writable folder
 * and hands it to unCompress(), which writes the entries beside the archive and sends encrypted
 * ones through copyEncryptedEntry(). Two random sources are kept apart, std::rand() and the file's
 * own s_state, and both are seeded when getInstance() first builds the object. Log mode starts
 * off, so Log() and AdLog() print only after SetLogMode(true).
 */
#include "sdk/Tool/QuorvelTool.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <zlib.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "engine/base/Application.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListener.h"
#include "engine/base/Log.h"
#include "engine/2d/Node.h"
#include "engine/platform/FileUtils.h"
#include "sdk/Tool/Scramble.h"
#include "sdk/net/QuorvelHosts.h"
#include "sdk/platform/QuorvelFile.h"
#include "sdk/platform/QuorvelPlatform.h"

namespace {

const char* const kSourceName = "QuorvelTool.cpp";
const int kGameLine = 62;
const int kAdLine = 72;
const uint64_t kModulus = 2147483647u;
const uint64_t kMultiplier = 48271u;
const char kRandomChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";

bool s_logMode = false;
// State of the generator in nextDraw(). It must not become 0, because 0 times the multiplier stays
// 0 and every later draw would repeat it.
uint64_t s_state = 1;
QuorvelTool* s_instance = nullptr;

// Formats in two passes: the first only measures, the second writes. An empty result and a
// formatting error both give "".
std::string vformat(const char* format, va_list args) {
    va_list copy;
    // Reading a va_list uses it up, so the measuring pass works on a copy and leaves args intact
    // for the second pass.
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (size <= 0) return "";
    // vsnprintf() also writes a terminating zero, hence the extra byte, which the resize below
    // drops again.
    std::string text(static_cast<size_t>(size) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<size_t>(size));
    return text;
}

size_t lastSeparator(const std::string& path) {
    return path.find_last_of("/\\");
}

// A relative entry name that names nothing above its folder.
bool isContainedName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    if (name.size() > 1 && name[1] == ':') return false;  // drive letter
    size_t start = 0;
    // Checks the text between separators one component at a time: "a/../b" fails at its second
    // component, while "..a" passes because only an exact ".." counts. Both slash kinds separate,
    // so "a\..\b" fails too.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// True when no existing component of `name` below `folder` is a link, so writing the entry
// cannot leave the folder.
bool passesNoLink(const std::string& folder, const std::string& name) {
    std::string path = folder;
    size_t start = 0;
    while (start < name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (end > start) {
            path += "/" + name.substr(start, end - start);
            struct stat st;
            // lstat() reports on a link itself, where stat() would follow it and hide it.
            if (lstat(path.c_str(), &st) != 0) return true;  // the rest is created afresh
            if (S_ISLNK(st.st_mode)) return false;
        }
        start = end + 1;
    }
    return true;
}

// Traditional zip encryption: the three keys set from the password, each byte decrypted with
// the stream byte and fed back into the keys.
class ZipCryptoKeys {
public:
    explicit ZipCryptoKeys(const std::string& password) : _table(get_crc_table()) {
        // The keys start from their fixed values and take in the password byte by byte, so one
        // object serves one entry; the next entry needs a new one.
        for (unsigned char c : password) update(c);
    }
    unsigned char decrypt(unsigned char c) {
        // temp is at most 65535, so the product below is at most 65535 * 65534 and still fits 32
        // bits.
        const unsigned temp = (_k2 | 2u) & 0xffffu;
        const auto plain = static_cast<unsigned char>(c ^ ((temp * (temp ^ 1u)) >> 8));
        // The keys advance with the plain byte, not the encrypted one, so bytes must be decrypted
        // in order with none left out.
        update(plain);
        return plain;
    }

private:
    uint32_t crc(uint32_t value, unsigned char byte) const {
        return _table[(value ^ byte) & 0xffu] ^ (value >> 8);
    }
    void update(unsigned char c) {
        // The order matters: _k1 uses the new _k0, and _k2 uses the new _k1. The unsigned
        // arithmetic is meant to wrap at 32 bits.
        _k0 = crc(_k0, c);
        _k1 = (_k1 + (_k0 & 0xffu)) * 134775813u + 1u;
        _k2 = crc(_k2, static_cast<unsigned char>(_k1 >> 24));
    }

    const z_crc_t* _table;
    uint32_t _k0 = 0x12345678u, _k1 = 0x23456789u, _k2 = 0x34567890u;
};

// Copies the open (raw) entry to `out`, decrypting and inflating it; the password's check byte
// and the entry's checksum must match. Returns 0, or a negative minizip or zlib code.
int copyEncryptedEntry(unzFile zip, const unz_file_info64& info, int method, const std::string& password,
                       FILE* out) {
    ZipCryptoKeys keys(password);
    unsigned char buffer[1024];
    unsigned char plain[4096];
    // Counts the bytes of the 12-byte encryption header taken so far. It lives outside the read
    // loop because the header may be spread over several reads.
    size_t header = 0;
    unsigned char check = 0;
    bool checked = false;
    uLong crc = crc32(0L, Z_NULL, 0);
    z_stream stream{};
    const bool deflated = method == Z_DEFLATED;
    // Negative window bits select raw deflate data, since zip entries carry no zlib header or
    // trailer.
    if (deflated && inflateInit2(&stream, -MAX_WBITS) != Z_OK) return UNZ_INTERNALERROR;
    int result = UNZ_OK;
    // A stored entry has no end marker, so it counts as ended from the start; a deflated one must
    // reach Z_STREAM_END.
    bool ended = !deflated;
    int read = 0;
    while (result == UNZ_OK && (read = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
        size_t at = 0;
        for (; header < 12 && at < static_cast<size_t>(read); ++at, ++header)
            check = keys.decrypt(buffer[at]);
        if (header == 12 && !checked) {
            checked = true;
            // The last header byte should equal the top byte of the checksum or, in archives that
            // write the checksum after the data, the high byte of the modification time. One byte
            // lets some wrong passwords through, so the full checksum at the end is still needed.
            if (check != static_cast<unsigned char>(info.crc >> 24) &&
                check != static_cast<unsigned char>(info.dosDate >> 8)) {
                result = UNZ_BADZIPFILE;  // the password does not open this entry
                break;
            }
        }
        // Only the bytes after the header are data: a first read of 1024 bytes leaves at = 12 and
        // 1012 bytes to decrypt in place.
        for (size_t i = at; i < static_cast<size_t>(read); ++i) buffer[i] = keys.decrypt(buffer[i]);
        const unsigned char* data = buffer + at;
        const size_t size = static_cast<size_t>(read) - at;
        if (!deflated) {
            crc = crc32(crc, data, static_cast<uInt>(size));
            if (std::fwrite(data, 1, size, out) != size) result = UNZ_ERRNO;
            continue;
        }
        stream.next_in = const_cast<unsigned char*>(data);
        stream.avail_in = static_cast<uInt>(size);
        // One chunk can inflate to more than the 4096 bytes of plain, so the loop also goes on
        // when the output was filled completely, even with no input left.
        do {
            stream.next_out = plain;
            stream.avail_out = sizeof plain;
            const int z = inflate(&stream, Z_NO_FLUSH);
            // Having neither input nor pending output is normal between chunks. The stream keeps
            // its state and carries on with the next read.
            if (z == Z_BUF_ERROR && stream.avail_in == 0) break;  // needs the next chunk
            if (z != Z_OK && z != Z_STREAM_END) result = z == Z_BUF_ERROR ? UNZ_BADZIPFILE : z;
            ended = z == Z_STREAM_END;
            const size_t produced = sizeof plain - stream.avail_out;
            crc = crc32(crc, plain, static_cast<uInt>(produced));
            if (std::fwrite(plain, 1, produced, out) != produced) result = UNZ_ERRNO;
        } while (result == UNZ_OK && !ended && (stream.avail_in > 0 || stream.avail_out == 0));
    }
    // A negative count is a read error from minizip, which would otherwise look like the normal
    // end of the entry.
    if (read < 0) result = read;
    if (deflated) inflateEnd(&stream);
    // Raw reading bypasses minizip's own checksum test, so it is made here. A short header or an
    // unfinished deflate stream reports the same code as a wrong checksum.
    if (result == UNZ_OK && (header < 12 || !ended || crc != info.crc)) result = UNZ_CRCERROR;
    return result;
}

}  // namespace

QuorvelTool* QuorvelTool::getInstance() {
    if (!s_instance) s_instance = new QuorvelTool();
    return s_instance;
}

QuorvelTool::QuorvelTool() {
    // Seeds from addresses that differ between runs and the clock.
    s_state = quorvel_scramble::processSeed();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

// Multiplicative generator modulo 2^31 - 1. Once the state is below the modulus, the product stays
// under 2^47 and cannot overflow 64 bits.
uint32_t QuorvelTool::nextDraw() {
    s_state = s_state * kMultiplier % kModulus;
    return static_cast<uint32_t>(s_state);
}

// --- Log lines --------------------------------------------------------------------------------

void QuorvelTool::SetLogMode(bool on) {
    s_logMode = on;
}
bool QuorvelTool::IsLogMode() {
    return s_logMode;
}

void QuorvelTool::Log(const char* format, ...) {
    if (!s_logMode || !format) return;
    va_list args;
    va_start(args, format);
    // The caller's text is formatted on its own and then passed as an argument, so nothing it
    // holds is ever read as a format.
    const std::string text = vformat(format, args);
    va_end(args);
    engine::log("【GAME】【%s:%d】: %s", kSourceName, kGameLine, text.c_str());
}

void QuorvelTool::AdLog(const char* format, ...) {
    if (!s_logMode || !format) return;
    va_list args;
    va_start(args, format);
    const std::string text = vformat(format, args);
    va_end(args);
    engine::log("【AD】【%s:%d】: %s", kSourceName, kAdLine, text.c_str());
}

// --- Random numbers and texts -----------------------------------------------------------------

std::string QuorvelTool::getCurrentLanguageCode() {
    auto* app = engine::Application::getInstance();
    if (!app) return "";
    const char* code = app->getCurrentLanguageCode();
    // Building a std::string from a null pointer is undefined, so a null code becomes "".
    return code ? code : "";
}

// Both bounds can be returned, and a reversed range gives min. For 3 to 5 the span is 3, and a
// draw of 7 gives 3 + 7 % 3 = 4.
int QuorvelTool::randomInt(int min, int max) {
    if (min > max) return min;
    // Widened first, because max - min can exceed the int range, as it does from INT_MIN to
    // INT_MAX.
    const int64_t span = static_cast<int64_t>(max) - min + 1;
    return static_cast<int>(min + std::rand() % span);
}

// Same contract as randomInt(), but drawn from nextDraw(), so calls to std::srand() or std::rand()
// elsewhere do not affect it.
int QuorvelTool::randomIntEx(int min, int max) {
    if (min > max) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min + 1);
    return static_cast<int>(min + static_cast<int64_t>(nextDraw() % span));
}

// Scales a draw to 0..1 where RAND_MAX is 2147483647, then maps it to the range: 0.5 between 2 and
// 6 gives 4.
float QuorvelTool::randomFloat(float min, float max) {
    const double value = std::rand() / 2147483647.0;
    return static_cast<float>(value * (static_cast<double>(max) - min) + min);
}

std::string QuorvelTool::randomString(int length) {
    std::string text;
    // Index 35 is the last of the 36 characters; the array's terminating zero at 36 must stay out
    // of reach. A length of 0 or less gives "".
    for (int i = 0; i < length; ++i) text.push_back(kRandomChars[randomIntEx(0, 35)]);
    return text;
}

// --- Time since the first launch and A/B buckets ----------------------------------------------

int64_t QuorvelTool::getCurTimeSec() {
    return static_cast<int64_t>(std::time(nullptr));
}

int QuorvelTool::getIntervalSecForFirstLaunch() {
    return static_cast<int>(getCurTimeSec() - QuorvelFile::getInstance()->getFirstLaunchSec());
}

int QuorvelTool::getIntervalMinForFirstLaunch() {
    // Each side is in whole minutes before the subtraction, so the result can differ by one from
    // the elapsed seconds divided by 60.
    return static_cast<int>(getCurTimeSec() / 60 - QuorvelFile::getInstance()->getFirstLaunchMin());
}

// Day numbers start at 1 and follow 24-hour spans from the first launch, not calendar dates: 1439
// minutes is day 1, 1440 is day 2.
int QuorvelTool::getIntervalDayForFirstLaunch() {
    return getIntervalMinForFirstLaunch() / 1440 + 1;
}

// Draws and stores a bucket while isFirstLaunchGame() holds, and afterwards only reads it back,
// with 0 as the default. Keep 0 out of the range if callers must tell "no bucket" apart.
int QuorvelTool::getABTestForFirstLaunchRandom(const std::string& key, int min, int max) {
    if (QuorvelFile::getInstance()->isFirstLaunchGame()) {
        const int value = randomInt(min, max);
        QuorvelPlatform::getInstance()->setIntForKey(key, value);
        return value;
    }
    return QuorvelPlatform::getInstance()->getIntForKey(key, 0);
}

// Like getABTestForFirstLaunchRandom(), but picks one of the given values by index. A null or
// empty list gives 0 and stores nothing.
int QuorvelTool::getABCTestForFirstLaunchRandom(const std::string& key, const int* values, int count) {
    if (QuorvelFile::getInstance()->isFirstLaunchGame()) {
        if (!values || count < 1) return 0;
        const int value = values[randomInt(0, count - 1)];
        QuorvelPlatform::getInstance()->setIntForKey(key, value);
        return value;
    }
    return QuorvelPlatform::getInstance()->getIntForKey(key, 0);
}

// --- Start timers -----------------------------------------------------------------------------

void QuorvelTool::resetStartTime(const std::string& key) {
    // Zero marks a timer that is not running; both interval readers return 0 for it.
    m_startTimes[key] = 0;
}

void QuorvelTool::setStartTime(const std::string& key) {
    m_startTimes[key] = static_cast<int32_t>(getCurTimeSec());
}

int QuorvelTool::getIntervalTimeForStart(const std::string& key) {
    const int32_t stamp = m_startTimes[key];
    if (stamp == 0) return 0;
    return static_cast<int>(getCurTimeSec() - stamp);
}

void QuorvelTool::setStartTimeMsec(const std::string& key) {
    // Goes into the same map as the stamps of setStartTime(), so a key must be read with the
    // reader that matches its setter. Starting it with the other one replaces the stamp.
    m_startTimes[key] = static_cast<int32_t>(std::clock() / 1000);
}

int QuorvelTool::getIntervalTimeMsecForStart(const std::string& key) {
    const int32_t stamp = m_startTimes[key];
    if (stamp == 0) return 0;
    return static_cast<int>(static_cast<int32_t>(std::clock() / 1000) - stamp);
}

// --- File names -------------------------------------------------------------------------------

bool QuorvelTool::isPath(const std::string& text) {
    return lastSeparator(text) != std::string::npos;
}

std::string QuorvelTool::getFileNameForPath(const std::string& path) {
    const size_t at = lastSeparator(path);
    // A path ending in a separator gives "", since substr() accepts a start equal to the length.
    return at == std::string::npos ? path : path.substr(at + 1);
}

// Cuts at the last dot only: "a.tar.gz" becomes "a.tar". Pass a bare file name, because dots in
// folder names are not told apart.
std::string QuorvelTool::getFileNameNoSuffix(const std::string& name) {
    const size_t at = name.rfind('.');
    return at == std::string::npos ? name : name.substr(0, at);
}

std::string QuorvelTool::getSuffix(const std::string& name) {
    const size_t at = name.rfind('.');
    // The dot is left out, and a name without one comes back whole, so an empty result means the
    // name ends in a dot or is empty.
    return at == std::string::npos ? name : name.substr(at + 1);
}

// Returns bare names, not paths, in whatever order readdir() yields them. A folder that cannot be
// opened gives an empty list.
std::vector<std::string> QuorvelTool::getFilePathVector(const std::string& directory) {
    std::vector<std::string> names;
    DIR* dir = opendir(directory.c_str());
    if (!dir) {
        std::fprintf(stderr, "cannot open %s\n", directory.c_str());
        return names;
    }
    while (struct dirent* entry = readdir(dir)) {
        const std::string path = directory + "/" + entry->d_name;
        struct stat st;
        // stat() follows links, so a link to a regular file is listed; subfolders, "." and ".."
        // are not.
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

// --- Zip archives -----------------------------------------------------------------------------

bool QuorvelTool::unCompress(const char* zipPath, const std::string& password) {
    if (!zipPath) {
        AdLog("unCompress() - invalid arguments");
        return false;
    }
    auto* files = engine::FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(zipPath);
    const std::string hostPath = fullPath.empty() ? std::string() : files->getHostPath(fullPath);
    unzFile zip = hostPath.empty() ? nullptr : unzOpen64(hostPath.c_str());
    if (!zip) {
        AdLog("can not open downloaded zip file %s", zipPath);
        return false;
    }
    unz_global_info64 global;
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) {
        AdLog("can not read file global info of %s", zipPath);
        unzClose(zip);
        return false;
    }
    AdLog("start uncompressing");
    const size_t slash = hostPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : hostPath.substr(0, slash);

    // Shared exit for errors: an entry still open must be closed before the archive. Pass true
    // only between a successful open and the close of that entry.
    auto fail = [&](bool entryOpen) {
        if (entryOpen) unzCloseCurrentFile(zip);
        unzClose(zip);
        return false;
    };

    for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
        char name[1024];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            AdLog("can not read file info");
            return fail(false);
        }
        const std::string entry(name);
        const std::string target = folder + "/" + entry;
        // isContainedName() also refuses an empty name, which the call to entry.back() below
        // relies on.
        if (info.size_filename >= sizeof name || !isContainedName(entry) || !passesNoLink(folder, entry)) {
            AdLog("skipping entry outside the folder: %s", entry.c_str());
        } else if (entry.back() == '/') {
            // Folders come only from entries ending in '/', so a file entry needs its folder to
            // exist already or its open() fails.
            if (!files->createDirectory(target)) {
                AdLog("can not create directory %s", target.c_str());
                return fail(false);
            }
        } else {
            // Encrypted entries are read raw and decrypted here; plain ones need no password.
            const bool encrypted = (info.flag & 1u) != 0;
            int method = 0;
            int level = 0;
            // The final 1 asks for raw mode: bytes arrive still encrypted and compressed, and
            // method tells how to unpack them.
            const int opened =
                encrypted ? unzOpenCurrentFile2(zip, &method, &level, 1) : unzOpenCurrentFile(zip);
            if (opened != UNZ_OK ||
                (encrypted && (password.empty() || (method != 0 && method != Z_DEFLATED)))) {
                AdLog("can not open file %s", entry.c_str());
                return fail(opened == UNZ_OK);
            }
            // O_NOFOLLOW makes the open fail if the last component is a link, even one that
            // appeared after passesNoLink() ran. An existing file is emptied and rewritten.
            const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
            FILE* out = fd < 0 ? nullptr : fdopen(fd, "wb");
            if (!out) {
                // When fdopen() fails the descriptor still belongs to this code; when it succeeds,
                // fclose() closes both.
                if (fd >= 0) close(fd);
                AdLog("can not open destination file %s", target.c_str());
                return fail(true);
            }
            int error = UNZ_OK;
            if (encrypted) {
                error = copyEncryptedEntry(zip, info, method, password, out);
            } else {
                char buffer[1024];
                int read = 0;
                while ((read = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
                    if (std::fwrite(buffer, 1, static_cast<size_t>(read), out) != static_cast<size_t>(read)) {
                        read = UNZ_ERRNO;
                        break;
                    }
                }
                // Here read is 0 at the normal end, negative after a read error, or UNZ_ERRNO
                // after a short write.
                error = read;
            }
            // Closing flushes buffered data, so a full disk may show only here. An earlier error
            // is kept, as it is the cause.
            if (std::fclose(out) != 0 && error == UNZ_OK) error = UNZ_ERRNO;
            // Damaged data shows as a checksum error when a plain entry is closed.
            const int closed = unzCloseCurrentFile(zip);
            if (error == UNZ_OK) error = closed;
            if (error != UNZ_OK) {
                AdLog("can not read zip file %s, error code is %d", entry.c_str(), error);
                return fail(false);
            }
        }
        // Asking for a next entry after the last one returns an error code, so the last pass must
        // not advance.
        if (i + 1 < global.number_entry && unzGoToNextFile(zip) != UNZ_OK) {
            AdLog("can not read next file");
            return fail(false);
        }
    }
    AdLog("end uncompressing");
    unzClose(zip);
    // Only done after unzClose() has released the file. A failed removal is logged but the
    // extraction still counts as a success.
    if (std::remove(hostPath.c_str()) != 0) AdLog("can not remove downloaded zip file %s", zipPath);
    return true;
}

// Copies the archive to the writable folder only if none is there. Since unCompress() removes it
// on success, a later call copies and extracts again, while a copy left by a failed run is reused.
bool QuorvelTool::loadZIP(const std::string& name, const std::string& password) {
    // The name is placed under the writable folder; it may not lead out of it.
    if (!isContainedName(name)) return false;
    auto* files = engine::FileUtils::getInstance();
    const std::string destination = files->getWritablePath() + name;
    if (!files->isFileExist(destination)) {
        const std::string source = files->fullPathForFilename(name);
        AdLog("strPath:%s", source.c_str());
        const engine::Data data = files->getDataFromFile(source);
        AdLog("file:%s, len:%zd", destination.c_str(), static_cast<ssize_t>(data.getSize()));
        // A failed copy is only logged here; the result comes from unCompress().
        if (data.isNull() || !files->writeDataToFile(data, destination)) AdLog("file not found!");
    }
    return unCompress(destination.c_str(), password);
}

// --- Nodes and the web site -------------------------------------------------------------------

void QuorvelTool::smartScaleHeightNoContentSize(engine::Node* node) {
    if (!node) return;
    // Works out as height / 1136: a height of 1022.4 gives 0.9.
    const float factor = engine::Director::getInstance()->getVisibleSize().height / (1136.f / 640.f) / 640.f;
    // The shortfall is subtracted, not multiplied: at factor 0.9 a scale of 1 becomes 0.9 and 0.5
    // becomes 0.4. Each call shrinks the node again, so call it once per node.
    if (factor < 1.f) node->setScale(node->getScale() + factor - 1.f);
}

void QuorvelTool::swallowTouches(engine::Node* node) {
    if (!node) return;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch; a listener that declines it would have nothing to swallow.
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                  node);
}

void QuorvelTool::openQuorvelUrl() {
    auto* app = engine::Application::getInstance();
    const std::string site = QuorvelHosts::getInstance()->getWebSite();
    if (app && !site.empty()) app->openURL(site);
}

// --- Scramble ---------------------------------------------------------------------------------

std::string QuorvelTool::encrypt(const std::string& text) {
    // The encoder gets its random characters through randomString(), so each one it asks for
    // advances s_state and the output may differ between calls for the same text.
    return quorvel_scramble::encode(text, [this] { return randomString(1)[0]; });
}

std::string QuorvelTool::decrypt(const std::string& text) {
    return quorvel_scramble::decode(text);
}

std::string QuorvelTool::compress(const std::string& text) {
    return quorvel_scramble::compressLight(text);
}

std::string QuorvelTool::decompress(const std::string& text) {
    return quorvel_scramble::decompressLight(text);
}
