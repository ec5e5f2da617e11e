#pragma once

// Helpers shared by the tests of the packed resource container.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace container_test {

// A fresh folder under the system temp dir, removed with its contents on destruction.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "container-XXXXXX").string();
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

private:
    std::string _path;
};

inline std::string readHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeHostFile(const std::string& path, const std::string& contents) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

// Runs the packer tool; returns its exit status.
int runPacker(const std::string& source, const std::string& packageName, const std::string& output);

// Starts the host JVM once per process; false when it cannot run.
bool startJvm();
// Clears the host Java side and sets the package name it reports from now on.
void setPackageName(const std::string& name);

}  // namespace container_test
