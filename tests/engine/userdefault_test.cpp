/*
 * Checks that values put into the UserDefault store come back after a restart, after a write that
 * fails and after the file is damaged. The tests share one pattern: set values on the singleton,
 * flush them to UserDefault.kv in a sandbox folder, destroy the instance, then let the next
 * getInstance load the file. A set alone changes only memory, so a test that wants its values back
 * must flush before it drops the instance. Failed writes are forced through a hook in FileUtils,
 * and damaged files are written straight into the sandbox while no instance exists.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <random>

#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "resource_test_support.h"

using engine::FileUtils;
using engine::UserDefault;
using resource_test::FileSandbox;

namespace {

// The store is one object for the whole process, so it is destroyed both before and after a test;
// otherwise values would leak into the next one. The sandbox is a member, which means it exists
// before SetUp runs and outlives TearDown.
class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override { UserDefault::destroyInstance(); }
    void TearDown() override { UserDefault::destroyInstance(); }

    // Drops the in-memory store and loads the file again, as a new process would.
    UserDefault* restart() {
        // Pointers from an earlier getInstance are dead after this, so callers must go on with the
        // returned one.
        UserDefault::destroyInstance();
        return UserDefault::getInstance();
    }
    // The name is appended with no separator, so path() has to end with one.
    std::string storeFile() const { return sandbox.writable.path() + "UserDefault.kv"; }

    FileSandbox sandbox;
};

// The same size and seed give the same bytes on each run, so a failure can be repeated. Keeping
// the low 8 bits lets NUL, newline and invalid UTF-8 occur in the text.
std::string randomBytes(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    for (auto& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

TEST_F(UserDefaultTest, EveryTypeSurvivesARestartUnchanged) {
    UserDefault* store = UserDefault::getInstance();
    const int ints[] = {0, 1, -1, INT_MAX, INT_MIN};
    // These are compared for exact equality later, so the stored form must keep enough digits.
    // 1e-45f is the smallest positive subnormal. 16777217 is 2^24 + 1, which a float cannot hold;
    // the literal is already 16777216 here, and that is what must come back.
    const float floats[] = {0.f, 0.1f, -3.4028235e38f, 1.17549435e-38f, 1e-45f, 16777217.f};
    const double doubles[] = {0.0, 0.1, -DBL_MAX, DBL_MIN, 4.9e-324, 1.0 / 3.0};
    // Every round adds 26 bytes ending in a comma, so the closing part starts with an empty object
    // to keep the JSON valid. The backslash is doubled, so the text holds the six characters of
    // the escape and not the letter itself.
    std::string json = "{\"a\":[";
    while (json.size() < 150 * 1024) json += "{\"k\":\"v\\u00e9\",\"n\":12345},";
    json += "{}]}";
    // The explicit length 10 keeps the part after the NUL, which a plain literal would lose. Two
    // texts imitate the file's own syntax, a trailer line and a "10 20" record header, so a loader
    // that looked for line ends or markers inside values would split them.
    const std::string texts[] = {
        "",
        std::string("nul\0inside", 10),
        "line\nbreaks\r\nand END 0 00000000\n",
        "10 20\nfake record",
        "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80",
        randomBytes(256 * 1024, 7),
        json,
    };
    for (size_t i = 0; i < std::size(ints); ++i) store->setIntegerForKey("i" + std::to_string(i), ints[i]);
    for (size_t i = 0; i < std::size(floats); ++i) store->setFloatForKey("f" + std::to_string(i), floats[i]);
    for (size_t i = 0; i < std::size(doubles); ++i)
        store->setDoubleForKey("d" + std::to_string(i), doubles[i]);
    for (size_t i = 0; i < std::size(texts); ++i) store->setStringForKey("s" + std::to_string(i), texts[i]);
    store->setBoolForKey("yes", true);
    store->setBoolForKey("no", false);
    // Keys may hold NUL and newline too; 14 counts 3 + 1 + 4 + 1 + 5 bytes.
    const std::string oddKey("key\0with\nbytes", 14);
    store->setStringForKey(oddKey, "odd");
    ASSERT_TRUE(store->flush());

    store = restart();
    // The defaults, here and below, differ from the stored values, so a lost key cannot pass as a
    // good one. For the bools the default is the opposite value.
    for (size_t i = 0; i < std::size(ints); ++i)
        EXPECT_EQ(store->getIntegerForKey("i" + std::to_string(i), 99), ints[i]);
    for (size_t i = 0; i < std::size(floats); ++i)
        EXPECT_EQ(store->getFloatForKey("f" + std::to_string(i), 99.f), floats[i]) << i;
    for (size_t i = 0; i < std::size(doubles); ++i)
        EXPECT_EQ(store->getDoubleForKey("d" + std::to_string(i), 99.0), doubles[i]) << i;
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_TRUE(store->getStringForKey("s" + std::to_string(i), "default") == texts[i]) << "text " << i;
    EXPECT_TRUE(store->getBoolForKey("yes", false));
    EXPECT_FALSE(store->getBoolForKey("no", true));
    EXPECT_EQ(store->getStringForKey(oddKey), "odd");
}

TEST_F(UserDefaultTest, DefaultsForMissingKeysAndDeletionPersists) {
    UserDefault* store = UserDefault::getInstance();
    EXPECT_EQ(store->getIntegerForKey("none", -7), -7);
    EXPECT_TRUE(store->getBoolForKey("none", true));
    EXPECT_EQ(store->getFloatForKey("none", 2.5f), 2.5f);
    EXPECT_EQ(store->getDoubleForKey("none", 4.5), 4.5);
    EXPECT_EQ(store->getStringForKey("none", "dflt"), "dflt");

    store->setIntegerForKey("keep", 1);
    store->setIntegerForKey("drop", 2);
    ASSERT_TRUE(store->flush());
    // The key is already in the file at this point, so the second flush has to write a file
    // without it. Reading -1 after the restart, and not 2, shows that it did.
    store->deleteValueForKey("drop");
    ASSERT_TRUE(store->flush());

    store = restart();
    EXPECT_EQ(store->getIntegerForKey("keep", 0), 1);
    EXPECT_EQ(store->getIntegerForKey("drop", -1), -1);
    // Values are texts underneath: a stored int reads as a text, "true" reads as a bool.
    store->setStringForKey("flag", "true");
    EXPECT_EQ(store->getStringForKey("keep"), "1");
    EXPECT_TRUE(store->getBoolForKey("flag"));
}

TEST_F(UserDefaultTest, CrashBetweenWriteAndRenameKeepsTheOldFile) {
    UserDefault* store = UserDefault::getInstance();
    store->setStringForKey("doc", "version 1");
    store->setIntegerForKey("n", 1);
    ASSERT_TRUE(store->flush());
    const std::string before = sandbox.writable.read("UserDefault.kv");

    store->setStringForKey("doc", std::string(200 * 1024, 'x'));
    store->setIntegerForKey("n", 2);
    bool reachedRename = false;
    // Returning false from the hook makes the flush fail before the target is replaced. The flag
    // proves the flush got that far and did not fail earlier for some other reason.
    FileUtils::setAtomicWriteHookForTesting([&](const std::string&, const std::string& target) {
        reachedRename = true;
        EXPECT_EQ(target, storeFile());
        return false;
    });
    EXPECT_FALSE(store->flush());
    // The hook is static and its lambda refers to locals of this test, so it is cleared before the
    // ASSERT below, which could leave the function.
    FileUtils::setAtomicWriteHookForTesting(nullptr);
    ASSERT_TRUE(reachedRename);
    EXPECT_TRUE(sandbox.writable.read("UserDefault.kv") == before);
}

TEST_F(UserDefaultTest, RestartAfterInterruptedFlushLoadsOldValues) {
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey("n", 1);
    ASSERT_TRUE(store->flush());
    store->setIntegerForKey("n", 2);
    FileUtils::setAtomicWriteHookForTesting([](const std::string&, const std::string&) { return false; });
    EXPECT_FALSE(store->flush());
    // The process dies here: the store in memory is lost without another write.
    UserDefault::destroyInstance();
    // The hook stays set until the instance is gone, and is cleared only before the reload.
    FileUtils::setAtomicWriteHookForTesting(nullptr);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("n", 0), 1);
}

TEST_F(UserDefaultTest, CorruptFileIsSetAsideAndTheStoreStartsEmpty) {
    UserDefault* store = UserDefault::getInstance();
    store->setStringForKey("alpha", "first value");
    store->setIntegerForKey("beta", 2);
    ASSERT_TRUE(store->flush());
    UserDefault::destroyInstance();
    const std::string good = sandbox.writable.read("UserDefault.kv");

    std::string flipped = good;
    // Changing one letter's case leaves every length in the file intact, so only a check of the
    // contents can notice it.
    flipped[flipped.find("first")] = 'F';
    struct Case {
        const char* what;
        std::string contents;
    } cases[] = {
        {"garbage", "<?xml version=\"1.0\"?><userDefaultRoot/>"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"no trailer", good.substr(0, good.find("END "))},
        {"flipped byte", flipped},
        {"length past the end", "KVSTORE 1\n5 999999\nalpha"},
        {"empty", ""},
    };
    int asideCount = 0;
    for (const auto& c : cases) {
        // The file must be in place before getInstance loads it, and the log capture must already
        // be running to catch the message. That is why each round ends by destroying the instance.
        sandbox.writable.write("UserDefault.kv", c.contents);
        engine::LogCapture capture;
        store = UserDefault::getInstance();
        EXPECT_EQ(store->getStringForKey("alpha", "none"), "none") << c.what;
        EXPECT_EQ(store->getIntegerForKey("beta", -1), -1) << c.what;
        EXPECT_TRUE(capture.contains("UserDefault")) << c.what;
        EXPECT_FALSE(sandbox.writable.exists("UserDefault.kv")) << c.what;
        // Files set aside in earlier rounds stay in the sandbox, so the names count up: round 0
        // gives ".corrupt", round 1 ".corrupt.1", round 5 ".corrupt.5".
        std::string aside = asideCount == 0 ? "UserDefault.kv.corrupt"
                                            : "UserDefault.kv.corrupt." + std::to_string(asideCount);
        EXPECT_EQ(sandbox.writable.read(aside), c.contents) << c.what;  // kept, not deleted
        ++asideCount;
        UserDefault::destroyInstance();
    }

    // The store works normally afterwards.
    store = UserDefault::getInstance();
    store->setIntegerForKey("beta", 3);
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(restart()->getIntegerForKey("beta", 0), 3);
}

}  // namespace
