/*
 * Redirects resource names to packed files and decides which files need deciphering. The
 * constructor works in a fixed order: it finds the index, derives the root from its path, fetches
 * the package name as the cipher key, then deciphers and parses the index into the path and decode
 * tables. Later lookups only read those tables; the optional data cache is separate and has its
 * own lock.
 */
#include "framework/BigFile.h"

#include "engine/jni/JniHelper.h"
#include "framework/BigFileCipher.h"

using engine::FileUtils;

namespace {

const char* const kPlatformClass = "a/a/a/platform";
// Lookups are formed under the asset root; path-table keys leave it out.
const std::string kAssetRoot = "assets/";

}  // namespace

const char* const BigFile::INDEX_FILE = "bin/Data/mainData";
BigFile* BigFile::s_sharedBigFile = nullptr;
bool BigFile::inited = false;

BigFile* BigFile::getInstance() {
    if (!s_sharedBigFile) {
        // The constructor reads the index through the file utilities before this reader is
        // registered, so that read is not routed through the reader itself.
        s_sharedBigFile = new BigFile(false);
        inited = true;
        FileUtils::getInstance()->setResourceContainer(s_sharedBigFile);
    }
    return s_sharedBigFile;
}

void BigFile::destroyInstance() {
    if (!s_sharedBigFile) return;
    // Withdrawn here and not left to the destructor, because release() does not destroy the reader
    // while someone else holds a reference. A different container registered meanwhile is left in
    // place.
    if (FileUtils::getInstance()->getResourceContainer() == s_sharedBigFile)
        FileUtils::getInstance()->setResourceContainer(nullptr);
    inited = false;
    s_sharedBigFile->release();
    s_sharedBigFile = nullptr;
}

BigFile::BigFile(bool cacheOn) : _cacheOn(cacheOn) {
    // A missing index is the normal case of an unpacked package: no log line for it.
    _indexPath = FileUtils::getInstance()->findFullPath(INDEX_FILE);
    _active = !_indexPath.empty();
    if (_active) {
        const size_t at = _indexPath.find(INDEX_FILE);
        // An index at "assets/bin/Data/mainData" gives the root "assets/".
        _root = at == std::string::npos ? std::string() : _indexPath.substr(0, at);
    }
    setupPackName();
    // Without a key nothing packed can be read.
    if (_key.empty()) _active = false;
    if (_active) setupConfFileRoot();
}

BigFile::~BigFile() {
    if (FileUtils::getInstance()->getResourceContainer() == this)
        FileUtils::getInstance()->setResourceContainer(nullptr);
}

std::string BigFile::_getAndroidPackageName() {
    return engine::JniHelper::callStaticStringMethod(kPlatformClass, "getPackageName");
}

std::string BigFile::_getIOSAppId() {
    return "";
}

void BigFile::setupPackName() {
    _key = _getAndroidPackageName();
}

void BigFile::setupConfFileRoot() {
    engine::Data data = FileUtils::getInstance()->getDataFromFile(_indexPath);
    std::string text = data.toString();
    rc4_crypt(reinterpret_cast<unsigned char*>(text.data()), static_cast<long>(text.size()));
    std::string error;
    _index = json11::Json::parse(text, error);
    // After a parse error both tables stay null. Looking up a name in a null Json yields null, so
    // names pass unchanged and no file is reported as enciphered.
    if (error.empty()) {
        _pathTable = _index["path"];
        _decodeTable = _index["decode"];
    }
    _loaded = true;
}

void BigFile::targetFileNameFromDirAndFile(std::string& dir, std::string& file) {
    if (!_active || !_loaded) return;
    const std::string joined = dir + file;
    if (joined.size() < kAssetRoot.size()) return;
    // The root is cut off by its length alone, so names must come in under "assets/". For example
    // "assets/img/" and "a.png" look up "img/a.png"; an entry with fileName "p/01" turns them into
    // "assets/p/" and "01".
    const json11::Json& entry = _pathTable[joined.substr(kAssetRoot.size())];
    if (entry.is_null()) return;
    const std::string redirected = kAssetRoot + entry["fileName"].string_value();
    const size_t slash = redirected.rfind('/');
    dir = redirected.substr(0, slash + 1);
    file = redirected.substr(slash + 1);
}

bool BigFile::needDecode(const std::string& fullPath) {
    if (!_active || fullPath.size() < _root.size()) return false;
    if (!_root.empty() && fullPath.find(_root) == std::string::npos) return false;
    // The presence of an entry decides, not its value: even false counts as enciphered.
    return !_decodeTable[fullPath.substr(_root.size())].is_null();
}

void BigFile::rc4_crypt(unsigned char* bytes, long length) {
    bigFileCipher(_key, bytes, length);
}

// The bytes stay owned by the cache: the caller must not free them, and the pointer holds only
// until the path is saved again or the cache is cleared.
unsigned char* BigFile::getDataFromCache(const std::string& path, long* size) {
    if (!_cacheOn) return nullptr;
    std::lock_guard<std::mutex> lock(_cacheMutex);
    auto it = _dataCache.find(path);
    if (it == _dataCache.end()) return nullptr;
    if (size) *size = static_cast<long>(it->second.size());
    return it->second.data();
}

void BigFile::saveDataToCache(const std::string& path, const unsigned char* bytes, long size) {
    if (!_cacheOn || (!bytes && size > 0) || size < 0) return;
    std::lock_guard<std::mutex> lock(_cacheMutex);
    _dataCache[path].assign(bytes, bytes + size);
}

void BigFile::clearDataCache() {
    std::lock_guard<std::mutex> lock(_cacheMutex);
    _dataCache.clear();
}
