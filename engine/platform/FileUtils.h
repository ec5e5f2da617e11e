#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Value.h"
#include "engine/platform/Data.h"

namespace engine {

// A packed resource container consulted by the file utilities: it may redirect name lookups to
// packed files and it deciphers packed files when they are read. The file utilities consult a
// registered container only while isInited() is true; otherwise everything behaves as if no
// container were registered. Calls may come from any thread that uses the file utilities.
class ResourceContainer {
public:
    virtual ~ResourceContainer() = default;

    // True once the container is set up.
    virtual bool isInited() const = 0;
    // Offered the directory and the file name of a lookup before they are joined; may replace both.
    virtual void targetFileNameFromDirAndFile(std::string& dir, std::string& file) = 0;
    // True when the file at this full path is stored enciphered.
    virtual bool needDecode(const std::string& fullPath) = 0;
    // Deciphers `length` bytes in place.
    virtual void rc4_crypt(unsigned char* bytes, long length) = 0;
    // Deciphered contents kept for this path, or nullptr; `size` receives their length.
    virtual unsigned char* getDataFromCache(const std::string& path, long* size) = 0;
    // Offers deciphered contents to the container's cache.
    virtual void saveDataToCache(const std::string& path, const unsigned char* bytes, long size) = 0;
};

// File access for the engine and the game: search paths, name lookup, whole-file reads and writes,
// folders and property lists. Safe to call from several threads at once.
//
// Paths. Names beginning with "assets/" are files of the app package; the host asset folder
// (setAssetsPath) plays the package's root. Names beginning with "/" are file-system paths. Both
// count as absolute. Any other name is relative: lookups and reads resolve it through the search
// paths, while operations that change files (writes, removal, folder creation, renames) place it
// under the writable path. Package files are read-only.
class FileUtils {
public:
    static FileUtils* getInstance();
    // Frees the shared instance; the next getInstance() starts afresh. Not for use while other
    // threads use the file utilities.
    static void destroyInstance();

    // --- Resource container -------------------------------------------------------------------
    // Registers the container (not owned); nullptr unregisters it. Purges the lookup cache.
    void setResourceContainer(ResourceContainer* container);
    ResourceContainer* getResourceContainer() const;

    // --- Search paths and lookup --------------------------------------------------------------
    // Root of the package's files, "assets/".
    static const std::string& getDefaultResourceRootPath();

    // Relative entries are taken inside the package root; every entry gets a trailing "/". The
    // package root itself is searched last when the list does not name it.
    void setSearchPaths(const std::vector<std::string>& searchPaths);
    void addSearchPath(const std::string& path, bool front = false);
    // The resolved list, in search order.
    std::vector<std::string> getSearchPaths() const;
    // The entries as they were given, unresolved.
    std::vector<std::string> getOriginalSearchPaths() const;

    // The full path of an existing file or folder found through the search paths, "" when none is
    // found. Absolute names are returned unchanged. Results are cached by name.
    std::string fullPathForFilename(const std::string& filename) const;
    // The same lookup without the log line of a failed search; absolute names must exist.
    std::string findFullPath(const std::string& filename) const;
    // `filename` in the folder of `relativeFile` (itself a path) when it is not absolute.
    std::string fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile) const;
    void purgeCachedEntries();

    // Whether a failed lookup writes a log line (default true).
    void setPopupNotify(bool notify);
    bool isPopupNotify() const;

    // --- Existence ----------------------------------------------------------------------------
    // True for an existing file or folder, found directly (absolute) or through the search paths.
    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& dirPath) const;
    bool isAbsolutePath(const std::string& path) const;

    // --- Locations ----------------------------------------------------------------------------
    // The host folder that holds the package's files ("assets/" in the current folder by default).
    void setAssetsPath(const std::string& hostFolder);
    std::string getAssetsPath() const;
    // Folder for the program's own files; always ends with "/" and is created on demand.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);
    // The file-system path behind a full path (package files mapped into the host asset folder).
    std::string getHostPath(const std::string& fullPath) const;

    // --- Whole-file reads and writes ----------------------------------------------------------
    // A missing or unreadable file gives an empty result.
    std::string getStringFromFile(const std::string& filename) const;
    Data getDataFromFile(const std::string& filename) const;
    // Writes go to a temporary file in the target's folder, are flushed to disk and then renamed
    // over the target, so the target holds either the old or the new contents.
    bool writeStringToFile(const std::string& text, const std::string& path) const;
    bool writeDataToFile(const Data& data, const std::string& path) const;
    bool writeBytesToFile(const unsigned char* bytes, size_t size, const std::string& path) const;

    // --- Files and folders --------------------------------------------------------------------
    // Size in bytes, -1 when the file does not exist.
    long getFileSize(const std::string& filepath) const;
    bool removeFile(const std::string& filepath) const;
    // Removes the folder and everything in it.
    bool removeDirectory(const std::string& dirPath) const;
    // Creates the folder and any missing parents; true when it exists afterwards.
    bool createDirectory(const std::string& dirPath) const;
    bool renameFile(const std::string& path, const std::string& oldname, const std::string& name) const;
    bool renameFile(const std::string& oldfullpath, const std::string& newfullpath) const;
    // Full paths of the entries of a folder, sorted; folders end with "/".
    std::vector<std::string> listFiles(const std::string& dirPath) const;

    // --- Property lists -----------------------------------------------------------------------
    // XML property lists: dict, array, key, string, integer, real, true, false, date and data
    // (date and data kept as their text). A missing or malformed list gives an empty result.
    ValueMap getValueMapFromFile(const std::string& filename) const;
    ValueMap getValueMapFromData(const char* data, int size) const;
    ValueVector getValueVectorFromFile(const std::string& filename) const;
    ValueVector getValueVectorFromData(const char* data, int size) const;

    // --- Testing ------------------------------------------------------------------------------
    // Called after a write's temporary file is on disk and before it is renamed over the target;
    // returning false abandons the write at that point, as a crash there would (the temporary
    // file is left behind). An empty hook removes it.
    using AtomicWriteHook = std::function<bool(const std::string& tempPath, const std::string& targetPath)>;
    static void setAtomicWriteHookForTesting(AtomicWriteHook hook);

private:
    FileUtils();
    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    struct CachedPath {
        std::string fullPath;
        bool withContainer = false;
    };

    ResourceContainer* activeContainer() const;
    std::string lookup(const std::string& filename, bool notify) const;
    bool existsInternal(const std::string& fullPath) const;
    std::string resolveSearchPath(const std::string& path) const;
    std::string writeTarget(const std::string& path) const;
    std::string dirTarget(const std::string& path) const;
    Data readWhole(const std::string& filename) const;

    mutable std::mutex _mutex;
    std::vector<std::string> _searchPaths;
    std::vector<std::string> _originalSearchPaths;
    mutable std::unordered_map<std::string, CachedPath> _fullPathCache;
    std::string _assetsPath;
    mutable std::string _writablePath;
    ResourceContainer* _container = nullptr;
    bool _popupNotify = true;
};

}  // namespace engine
