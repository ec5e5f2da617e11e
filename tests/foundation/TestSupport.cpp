#include "TestSupport.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "engine/platform/FileUtils.h"

namespace foundation_test {

namespace {

std::string makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "foundation_tests_XXXXXX").string();
    char* dir = mkdtemp(pattern.data());
    return dir ? std::string(dir) + "/" : std::string();
}

class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        engine::FileUtils::getInstance()->setWritablePath(writableDir());
        engine::FileUtils::getInstance()->setAssetsPath(GAME_FIXTURES_DIR "/foundation/");
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(writableDir(), ec);
    }
};

const bool registered = (::testing::AddGlobalTestEnvironment(new Environment), true);

}  // namespace

const std::string& writableDir() {
    static const std::string dir = makeTempDir();
    return dir;
}

}  // namespace foundation_test
