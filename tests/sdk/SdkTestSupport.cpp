/*
 * Gives the SDK tests one temporary folder per run, with the engine's writable and asset paths
 * pointed into it, and a JVM that is started at most once. resetJavaSide clears the Java records
 * between tests, while restartJavaSide reloads them and drops the native QuorvelFile, as a new
 * launch would.
 */
#include "SdkTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/jni/JniHelper.h"
#include "engine/platform/FileUtils.h"
#include "sdk/platform/QuorvelFile.h"
#include "support/TempDir.h"

using engine::JniHelper;

namespace sdk_test {

namespace {

const char* const kHost = "gamehost/Host";
const char* const kPlatform = "a/a/a/platform";

class Environment : public test_support::TempDirEnvironment {
public:
    Environment() : TempDirEnvironment(&writableDir) {}
    void SetUp() override {
        engine::FileUtils::getInstance()->setWritablePath(writableDir() + "writable/");
        engine::FileUtils::getInstance()->setAssetsPath(writableDir() + "assets/");
        std::filesystem::create_directories(writableDir() + "assets");
    }
};

// The initializer runs for its side effect: it registers the environment with gtest, which then
// owns and deletes the object.
const bool registered = (::testing::AddGlobalTestEnvironment(new Environment), true);

}  // namespace

const std::string& writableDir() {
    static const std::string dir = test_support::makeTempDir("sdk_tests_");
    return dir;
}

std::string freshDir(const std::string& name) {
    const std::string dir = writableDir() + name;
    std::error_code ec;
    // remove_all deletes a symbolic link and not its target, so links left by a test do not reach
    // other folders.
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    return dir;
}

bool startJvm() {
    // The first result is kept, a failure included, so later calls do not try again.
    static const bool started = [] {
        engine::HostJvmConfig config;
        config.writableDir = writableDir() + "java";
        std::filesystem::create_directories(config.writableDir);
        return JniHelper::startHostJvm(config);
    }();
    return started;
}

void resetJavaSide() {
    JniHelper::restoreHidden();
    JniHelper::callStaticVoidMethod(kHost, "reset");
    JniHelper::callStaticVoidMethod(kPlatform, "clearKeyStore");
    // Dropped after the clearing, so that an instance made later starts from the emptied store.
    QuorvelFile::destroyInstance();
}

void restartJavaSide() {
    JniHelper::callStaticVoidMethod(kPlatform, "reloadKeyStore");
    QuorvelFile::destroyInstance();
}

std::string lastCall(const std::string& name) {
    return JniHelper::callStaticStringMethod(kHost, "lastCall", name);
}

int countCalls(const std::string& name) {
    return JniHelper::callStaticIntMethod(kHost, "countCalls", name);
}

void setAnswer(const std::string& name, const std::string& value) {
    JniHelper::callStaticVoidMethod(kHost, "setAnswer", name, value);
}

}  // namespace sdk_test
