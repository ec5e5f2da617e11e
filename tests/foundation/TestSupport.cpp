/*
 * Points FileUtils at a temporary writable folder and at the foundation fixtures before the first
 * test of the program runs.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include "engine/platform/FileUtils.h"
#include "support/TempDir.h"

namespace foundation_test {

namespace {

class Environment : public test_support::TempDirEnvironment {
public:
    Environment() : TempDirEnvironment(&writableDir) {}
    void SetUp() override {
        engine::FileUtils::getInstance()->setWritablePath(writableDir());
        engine::FileUtils::getInstance()->setAssetsPath(GAME_FIXTURES_DIR "/foundation/");
    }
};

// Static initialization runs this before main, in time for googletest, which takes ownership of
// the object. The comma expression only gives the constant a value.
const bool registered = (::testing::AddGlobalTestEnvironment(new Environment), true);

}  // namespace

// The folder is made on the first call, and later calls return the same path.
const std::string& writableDir() {
    static const std::string dir = test_support::makeTempDir("foundation_tests_");
    return dir;
}

}  // namespace foundation_test
