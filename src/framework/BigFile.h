#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/platform/FileUtils.h"
#include "json11/json11.hpp"

// Reader of the packed resource container: the enciphered index "bin/Data/mainData" maps the
// names the game asks for to packed files, some of them enciphered. Once registered with the file
// utilities (getInstance does it) it redirects name lookups and deciphers whole-file reads.
// Without the index, or without a package name to key the cipher, the reader stays inactive.
class BigFile : public engine::Ref, public engine::ResourceContainer {
public:
    // Name of the index, relative to the asset root.
    static const char* const INDEX_FILE;

    // The shared reader (cache off), made and registered with the file utilities on first use.
    static BigFile* getInstance();
    // Unregisters and frees the shared reader (tests).
    static void destroyInstance();

    explicit BigFile(bool cacheOn);
    ~BigFile() override;

    void setupPackName();
    void setupConfFileRoot();

    // The app's package name as the Java side reports it ("" when it cannot be asked).
    static std::string _getAndroidPackageName();
    static std::string _getIOSAppId();

    bool isActive() const { return _active; }
    bool isLoaded() const { return _loaded; }
    const std::string& getRoot() const { return _root; }
    const std::string& getIndexPath() const { return _indexPath; }

    // --- engine::ResourceContainer ------------------------------------------------------------
    bool isInited() const override { return inited; }
    void targetFileNameFromDirAndFile(std::string& dir, std::string& file) override;
    bool needDecode(const std::string& fullPath) override;
    void rc4_crypt(unsigned char* bytes, long length) override;
    unsigned char* getDataFromCache(const std::string& path, long* size) override;
    void saveDataToCache(const std::string& path, const unsigned char* bytes, long size) override;
    void clearDataCache();

    static BigFile* s_sharedBigFile;
    // The file utilities consult a registered reader only while this is true.
    static bool inited;

private:
    BigFile(const BigFile&) = delete;
    BigFile& operator=(const BigFile&) = delete;

    bool _active = false;
    std::string _root;
    std::string _indexPath;
    std::string _key;
    bool _loaded = false;
    json11::Json _index;
    json11::Json _pathTable;
    json11::Json _decodeTable;
    bool _cacheOn = false;
    // Deciphered contents by full path.
    std::map<std::string, std::vector<unsigned char>> _dataCache;
    std::mutex _cacheMutex;
};
