#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/FileUtils.h"

namespace resource_test {

// A fresh folder under the test temp dir, removed with everything in it on destruction.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/restest-XXXXXX";
        char* made = mkdtemp(pattern.data());
        _path = made ? std::string(made) + "/" : std::string();
    }
    ~TempFolder() {
        std::error_code ec;
        if (!_path.empty()) std::filesystem::remove_all(_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Ends with "/".
    const std::string& path() const { return _path; }

    // Writes `contents` to path() + relative, creating folders.
    std::string write(const std::string& relative, const std::string& contents) const {
        std::filesystem::path file(_path + relative);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << contents;
        return file.string();
    }

    std::string read(const std::string& relative) const {
        std::ifstream in(_path + relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool exists(const std::string& relative) const { return std::filesystem::exists(_path + relative); }

private:
    std::string _path;
};

// Gives the file utilities a fresh state with the host asset folder and the writable folder in
// temporary folders; restores a fresh default instance afterwards.
class FileSandbox {
public:
    FileSandbox() {
        engine::FileUtils::destroyInstance();
        files()->setAssetsPath(assets.path());
        files()->setWritablePath(writable.path());
    }
    ~FileSandbox() {
        engine::FileUtils::setAtomicWriteHookForTesting(nullptr);
        engine::FileUtils::destroyInstance();
    }
    engine::FileUtils* files() const { return engine::FileUtils::getInstance(); }

    TempFolder assets;
    TempFolder writable;
};

}  // namespace resource_test
