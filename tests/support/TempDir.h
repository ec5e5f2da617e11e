#pragma once

// The temporary writable folder of a test run, shared by the test executables.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace test_support {

// A new folder below the system's temporary folder, named `prefix` + six random characters,
// ending with "/"; "" when none can be made.
inline std::string makeTempDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    char* dir = mkdtemp(pattern.data());
    return dir ? std::string(dir) + "/" : std::string();
}

// Removes the run's folder (as `dir()` gives it), with everything in it, when the run ends.
class TempDirEnvironment : public ::testing::Environment {
public:
    explicit TempDirEnvironment(const std::string& (*dir)()) : _dir(dir) {}
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(_dir(), ec);
    }

private:
    const std::string& (*_dir)();
};

}  // namespace test_support
