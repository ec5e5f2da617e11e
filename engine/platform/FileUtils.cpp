/*
 * Finds, reads, writes and lists files for the engine. Names are resolved against the search paths
 * to full paths, in which the prefix "assets/" stands for a configurable host folder and is
 * replaced just before a system call. Reads may pass through a resource container that renames,
 * decodes and caches; writes go to absolute paths or below the writable folder and are refused
 * under "assets/". Paths, settings and the lookup cache share one non-recursive mutex, so it must
 * not be held while calling another method that takes it.
 */
#include "engine/platform/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/platform/PlistParser.h"

namespace fs = std::filesystem;

namespace engine {

const Data Data::Null;

namespace {

// Marks a path as belonging to the assets. It is also the initial host folder, so until
// setAssetsPath() is called it is relative to the working directory.
const std::string kAssetsRoot = "assets/";

std::mutex s_instanceMutex;
FileUtils* s_instance = nullptr;

std::mutex s_hookMutex;
FileUtils::AtomicWriteHook s_atomicWriteHook;

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// An empty path stays empty; adding a slash would turn it into the file system root.
std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// write() may take fewer bytes than asked: if 4 of 10 are taken, the next call starts at byte 4
// with 6 left. A call interrupted by a signal is repeated, and a size of 0 succeeds at once.
bool writeAll(int fd, const unsigned char* bytes, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Writes to "<folder>/.<name>.tmp-<pid>-<n>", syncs it, renames it over the target and syncs the
// folder, so that the target holds the old or the new contents whatever happens.
bool atomicWrite(const std::string& target, const unsigned char* bytes, size_t size) {
    static std::atomic<unsigned> counter{0};
    fs::path targetPath(target);
    fs::path folder = targetPath.parent_path();
    if (folder.empty()) folder = ".";
    // The temporary file lies in the target's own folder, because rename() can't cross file
    // systems. Process id and counter keep simultaneous writes apart, and O_EXCL below refuses a
    // name that already exists.
    std::string temp = (folder / ("." + targetPath.filename().string() + ".tmp-" +
                                  std::to_string(::getpid()) + "-" + std::to_string(counter++)))
                           .string();
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The contents must reach the disk before the rename does, or a crash could leave the new name
    // on incomplete data.
    bool ok = writeAll(fd, bytes, size) && ::fsync(fd) == 0;
    // close() comes first in the expression so that the descriptor is closed even after a failed
    // write.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The hook is copied under the lock and called outside it, so it may itself replace the hook
    // without a deadlock.
    FileUtils::AtomicWriteHook hook;
    {
        std::lock_guard<std::mutex> lock(s_hookMutex);
        hook = s_atomicWriteHook;
    }
    // A hook that returns false stops the write before the rename; the temporary file is not
    // removed here.
    if (hook && !hook(temp, target)) return false;
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // Syncing the folder makes the rename itself durable. Failure here is not reported, as the
    // target already has its new contents.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

// Accepts regular files only, so a folder counts as a failure. After false, `out` may hold part of
// the file and must be discarded.
bool readFile(const std::string& hostPath, std::vector<unsigned char>& out) {
    int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    out.clear();
    // The size is just a hint for the reservation; the loop reads until end of file, even if the
    // file has grown meanwhile.
    out.reserve(static_cast<size_t>(st.st_size));
    unsigned char chunk[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof(chunk));
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (n == 0) break;
        out.insert(out.end(), chunk, chunk + n);
    }
    ::close(fd);
    return ok;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    if (!s_instance) s_instance = new FileUtils();
    return s_instance;
}

// Pointers from getInstance() are dangling after this. The next getInstance() builds a new object
// with the default paths.
void FileUtils::destroyInstance() {
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    delete s_instance;
    s_instance = nullptr;
}

FileUtils::FileUtils() : _assetsPath(kAssetsRoot) {
    _searchPaths.push_back(kAssetsRoot);
}

const std::string& FileUtils::getDefaultResourceRootPath() {
    return kAssetsRoot;
}

void FileUtils::setAtomicWriteHookForTesting(AtomicWriteHook hook) {
    std::lock_guard<std::mutex> lock(s_hookMutex);
    s_atomicWriteHook = std::move(hook);
}

// --- Resource container -----------------------------------------------------------------------

void FileUtils::setResourceContainer(ResourceContainer* container) {
    std::lock_guard<std::mutex> lock(_mutex);
    _container = container;
    // A container can change the names that files are looked up under, so paths found before no
    // longer count.
    _fullPathCache.clear();
}

ResourceContainer* FileUtils::getResourceContainer() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _container;
}

// A container that is not initialised is treated as none, which makes lookups and reads use plain
// files.
ResourceContainer* FileUtils::activeContainer() const {
    ResourceContainer* container = getResourceContainer();
    return (container && container->isInited()) ? container : nullptr;
}

// --- Search paths -----------------------------------------------------------------------------

std::string FileUtils::resolveSearchPath(const std::string& path) const {
    // "ui" becomes "assets/ui/", while "/data/ui" and "assets/ui" just gain the slash. Lookup
    // relies on that slash when it appends names.
    std::string resolved = isAbsolutePath(path) ? path : kAssetsRoot + path;
    return withTrailingSlash(resolved);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
    std::vector<std::string> resolved;
    bool hasRoot = false;
    for (const auto& path : searchPaths) {
        std::string full = resolveSearchPath(path);
        if (full == kAssetsRoot) hasRoot = true;
        resolved.push_back(full);
    }
    // The assets root is added last if the list lacks it, so it remains a fallback. The original
    // list is stored without this addition.
    if (!hasRoot) resolved.push_back(kAssetsRoot);
    std::lock_guard<std::mutex> lock(_mutex);
    _fullPathCache.clear();
    _originalSearchPaths = searchPaths;
    _searchPaths = std::move(resolved);
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::string full = resolveSearchPath(path);
    std::lock_guard<std::mutex> lock(_mutex);
    _fullPathCache.clear();
    // Front paths are searched first; a path added at the back comes after the assets root if that
    // is already listed. Duplicates are not filtered.
    if (front) {
        _originalSearchPaths.insert(_originalSearchPaths.begin(), path);
        _searchPaths.insert(_searchPaths.begin(), full);
    } else {
        _originalSearchPaths.push_back(path);
        _searchPaths.push_back(full);
    }
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _searchPaths;
}

std::vector<std::string> FileUtils::getOriginalSearchPaths() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _originalSearchPaths;
}

// A cached path is not checked against the disk again. Call this after files are moved or removed,
// or when a copy appears in an earlier search path.
void FileUtils::purgeCachedEntries() {
    std::lock_guard<std::mutex> lock(_mutex);
    _fullPathCache.clear();
}

void FileUtils::setPopupNotify(bool notify) {
    std::lock_guard<std::mutex> lock(_mutex);
    _popupNotify = notify;
}

bool FileUtils::isPopupNotify() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _popupNotify;
}

// An absolute path comes back unchecked; findFullPath() tests it and gives an empty string if
// nothing is there.
std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    return lookup(filename, true);
}

std::string FileUtils::findFullPath(const std::string& filename) const {
    if (isAbsolutePath(filename)) return existsInternal(filename) ? filename : "";
    return lookup(filename, false);
}

// The first search path that has the file wins. Hits are cached and misses are not, so a file
// created later is still found.
std::string FileUtils::lookup(const std::string& filename, bool notify) const {
    if (filename.empty()) return "";
    if (isAbsolutePath(filename)) return filename;

    ResourceContainer* container = activeContainer();
    std::vector<std::string> searchPaths;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto it = _fullPathCache.find(filename);
        // An entry counts only if a container was active both then and now, or neither time, since
        // the container may rename files.
        if (it != _fullPathCache.end() && it->second.withContainer == (container != nullptr))
            return it->second.fullPath;
        searchPaths = _searchPaths;
    }

    // "ui/a.png" splits into "ui/" and "a.png", because the container may change folder and file
    // name separately.
    std::string dirPart, filePart = filename;
    size_t slash = filename.rfind('/');
    if (slash != std::string::npos) {
        dirPart = filename.substr(0, slash + 1);
        filePart = filename.substr(slash + 1);
    }
    for (const auto& searchPath : searchPaths) {
        std::string dir = searchPath + dirPart;
        std::string file = filePart;
        if (container) container->targetFileNameFromDirAndFile(dir, file);
        std::string path = dir + file;
        // No lock is held here: the check asks for the assets path, which locks _mutex itself.
        if (existsInternal(path)) {
            std::lock_guard<std::mutex> lock(_mutex);
            _fullPathCache[filename] = CachedPath{path, container != nullptr};
            return path;
        }
    }
    if (notify && isPopupNotify())
        log("fullPathForFilename: No file found at %s. Possible missing file.", filename.c_str());
    return "";
}

// Puts the name beside the other file: "a.png" relative to "ui/x.plist" gives "ui/a.png". Nothing
// is checked on disk.
std::string FileUtils::fullPathFromRelativeFile(const std::string& filename,
                                                const std::string& relativeFile) const {
    if (isAbsolutePath(filename)) return filename;
    size_t slash = relativeFile.rfind('/');
    return (slash == std::string::npos ? std::string() : relativeFile.substr(0, slash + 1)) + filename;
}

// --- Existence --------------------------------------------------------------------------------

bool FileUtils::isAbsolutePath(const std::string& path) const {
    return (!path.empty() && path[0] == '/') || startsWith(path, kAssetsRoot);
}

// With the assets path "/opt/game/", "assets/ui/a.png" becomes "/opt/game/ui/a.png". Other paths
// pass unchanged.
std::string FileUtils::getHostPath(const std::string& fullPath) const {
    if (!startsWith(fullPath, kAssetsRoot)) return fullPath;
    return getAssetsPath() + fullPath.substr(kAssetsRoot.size());
}

// Folders count as existing too; listFiles() depends on that to find its folder.
bool FileUtils::existsInternal(const std::string& fullPath) const {
    struct stat st;
    return ::stat(getHostPath(fullPath).c_str(), &st) == 0;
}

bool FileUtils::isFileExist(const std::string& filename) const {
    if (filename.empty()) return false;
    return !findFullPath(filename).empty();
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
    if (dirPath.empty()) return false;
    // Search paths are tried directly here, without the lookup cache or the container's renaming.
    auto isDir = [this](const std::string& fullPath) {
        struct stat st;
        return ::stat(getHostPath(fullPath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    };
    if (isAbsolutePath(dirPath)) return isDir(dirPath);
    for (const auto& searchPath : getSearchPaths())
        if (isDir(searchPath + dirPath)) return true;
    return false;
}

// --- Locations --------------------------------------------------------------------------------

void FileUtils::setAssetsPath(const std::string& hostFolder) {
    std::lock_guard<std::mutex> lock(_mutex);
    _assetsPath = withTrailingSlash(hostFolder);
    // Cached paths were checked in the old host folder and may not exist in the new one.
    _fullPathCache.clear();
}

std::string FileUtils::getAssetsPath() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _assetsPath;
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard<std::mutex> lock(_mutex);
    // The default, "writable" below the working directory, is fixed on first use. The folder is
    // created on each call; an error is ignored here and shows up when a later write fails.
    if (_writablePath.empty()) {
        std::error_code ec;
        fs::path cwd = fs::current_path(ec);
        _writablePath = withTrailingSlash((cwd / "writable").string());
    }
    std::error_code ec;
    fs::create_directories(_writablePath, ec);
    return _writablePath;
}

void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(_mutex);
    _writablePath = withTrailingSlash(path);
}

// An empty result means that writing is refused. "save/a.txt" lands below the writable folder,
// which lookup does not search unless a search path leads there.
std::string FileUtils::writeTarget(const std::string& path) const {
    if (path.empty() || startsWith(path, kAssetsRoot)) return "";
    if (path[0] == '/') return path;
    return getWritablePath() + path;
}

// Trailing slashes are removed because "link/" would be followed to its folder, while
// removeDirectory() needs to see the link itself. A lone "/" is kept.
std::string FileUtils::dirTarget(const std::string& path) const {
    std::string target = writeTarget(path);
    while (target.size() > 1 && target.back() == '/') target.pop_back();
    return target;
}

// --- Reads and writes -------------------------------------------------------------------------

Data FileUtils::readWhole(const std::string& filename) const {
    std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) return Data();
    ResourceContainer* container = activeContainer();
    bool decode = false;
    if (container) {
        long size = 0;
        // Cached bytes are already decoded, so they are returned without touching the file.
        if (unsigned char* cached = container->getDataFromCache(fullPath, &size))
            return size > 0 ? Data(cached, static_cast<size_t>(size)) : Data();
        decode = container->needDecode(fullPath);
    }
    std::vector<unsigned char> bytes;
    if (!readFile(getHostPath(fullPath), bytes)) return Data();
    // Decoding happens in place, and the result is cached so that the next read skips both the
    // file and the decoding.
    if (decode && !bytes.empty()) {
        container->rc4_crypt(bytes.data(), static_cast<long>(bytes.size()));
        container->saveDataToCache(fullPath, bytes.data(), static_cast<long>(bytes.size()));
    }
    return Data(std::move(bytes));
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    return readWhole(filename).toString();
}

Data FileUtils::getDataFromFile(const std::string& filename) const {
    return readWhole(filename);
}

// Null bytes are accepted with size 0, so a null Data writes an empty file. Missing subfolders are
// not created, and the write then fails.
bool FileUtils::writeBytesToFile(const unsigned char* bytes, size_t size, const std::string& path) const {
    std::string target = writeTarget(path);
    if (target.empty() || (size > 0 && !bytes)) return false;
    return atomicWrite(target, bytes, size);
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& path) const {
    return writeBytesToFile(reinterpret_cast<const unsigned char*>(text.data()), text.size(), path);
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& path) const {
    return writeBytesToFile(data.getBytes(), data.getSize(), path);
}

// --- Files and folders ------------------------------------------------------------------------

long FileUtils::getFileSize(const std::string& filepath) const {
    std::string fullPath = findFullPath(filepath);
    if (fullPath.empty()) return -1;
    struct stat st;
    if (::stat(getHostPath(fullPath).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long>(st.st_size);
}

bool FileUtils::removeFile(const std::string& filepath) const {
    std::string target = writeTarget(filepath);
    if (target.empty()) return false;
    struct stat st;
    // lstat() looks at a link itself, so a link to a folder is removed as a link and its folder
    // stays.
    if (::lstat(target.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(target.c_str()) == 0;
}

bool FileUtils::removeDirectory(const std::string& dirPath) const {
    std::string target = dirTarget(dirPath);
    if (target.empty() || target == "/") return false;
    std::error_code ec;
    // A link to a folder is refused, since symlink_status() does not follow it.
    if (!fs::is_directory(fs::symlink_status(target, ec))) return false;
    fs::remove_all(target, ec);
    return !ec;
}

bool FileUtils::createDirectory(const std::string& dirPath) const {
    std::string target = dirTarget(dirPath);
    if (target.empty()) return false;
    std::error_code ec;
    fs::create_directories(target, ec);
    // Success is judged by the folder being there, because create_directories() also returns false
    // when it already existed.
    return fs::is_directory(target, ec);
}

bool FileUtils::renameFile(const std::string& path, const std::string& oldname,
                           const std::string& name) const {
    std::string folder = withTrailingSlash(path);
    return renameFile(folder + oldname, folder + name);
}

// Both ends must be writable targets. An existing file under the new name is replaced, as rename()
// does.
bool FileUtils::renameFile(const std::string& oldfullpath, const std::string& newfullpath) const {
    std::string from = writeTarget(oldfullpath), to = writeTarget(newfullpath);
    if (from.empty() || to.empty()) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

std::vector<std::string> FileUtils::listFiles(const std::string& dirPath) const {
    std::vector<std::string> result;
    std::string fullPath = findFullPath(dirPath);
    if (fullPath.empty()) return result;
    fullPath = withTrailingSlash(fullPath);
    std::error_code ec;
    fs::directory_iterator it(getHostPath(fullPath), ec), end;
    if (ec) return result;
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        // Entries keep the form of the full path, such as "assets/ui/a.png", so they can be passed
        // back to the other methods; folders end in a slash.
        std::string entry = fullPath + it->path().filename().string();
        if (it->is_directory(ec)) entry += '/';
        result.push_back(entry);
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(result.begin(), result.end());
    return result;
}

// --- Property lists ---------------------------------------------------------------------------

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
    Data data = getDataFromFile(filename);
    return getValueMapFromData(reinterpret_cast<const char*>(data.getBytes()),
                               static_cast<int>(data.getSize()));
}

// Missing data, a parse error and a root that is not a map all give an empty map, so the caller
// can't tell them apart from an empty list of keys.
ValueMap FileUtils::getValueMapFromData(const char* data, int size) const {
    Value root;
    if (!data || size <= 0 || !parsePropertyList(data, static_cast<size_t>(size), &root) ||
        root.getType() != Value::Type::MAP)
        return ValueMap();
    return std::move(root.asValueMap());
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) const {
    Data data = getDataFromFile(filename);
    return getValueVectorFromData(reinterpret_cast<const char*>(data.getBytes()),
                                  static_cast<int>(data.getSize()));
}

// Works like getValueMapFromData(), but the root must be an array; a property list with a map at
// the top gives an empty vector.
ValueVector FileUtils::getValueVectorFromData(const char* data, int size) const {
    Value root;
    if (!data || size <= 0 || !parsePropertyList(data, static_cast<size_t>(size), &root) ||
        root.getType() != Value::Type::VECTOR)
        return ValueVector();
    return std::move(root.asValueVector());
}

}  // namespace engine
