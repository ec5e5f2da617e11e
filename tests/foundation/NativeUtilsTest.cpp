/*
 * Checks that the native wrappers arrive at their Java methods with the right arguments, using a
 * Java machine started on the host. A helper class there records the calls as text and can be told
 * what to answer; the tests call a wrapper and then ask for the record. Methods or the whole class
 * can be hidden to show that a wrapper does without its Java side.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/jni/JniHelper.h"
#include "foundation/DataFunctions.h"
#include "sdk/platform/NativeUtils.h"

using engine::JniHelper;

namespace {

const char* const kHost = "gamehost/Host";

std::string lastCall(const std::string& name) {
    // The record is looked up by class and method; the text that comes back holds the arguments
    // too, so one comparison covers both.
    return JniHelper::callStaticStringMethod(kHost, "lastCall", "NativeUtils." + name);
}
int countCalls(const std::string& name) {
    return JniHelper::callStaticIntMethod(kHost, "countCalls", "NativeUtils." + name);
}

class NativeUtilsCalls : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        engine::HostJvmConfig config;
        config.writableDir = foundation_test::writableDir();
        // Started once for the whole suite and not per test, since a process cannot simply create
        // a second Java machine. The result is kept so that tests are skipped where none starts.
        s_jvm = JniHelper::startHostJvm(config);
    }
    void SetUp() override {
        if (!s_jvm) GTEST_SKIP() << "no JVM";
        // Records and prepared answers live on the Java side and survive a test, so they are
        // cleared before the next one counts calls.
        JniHelper::callStaticVoidMethod(kHost, "clearCalls");
        JniHelper::callStaticVoidMethod(kHost, "clearAnswers");
    }
    // Runs after a failed test too, so hidden methods do not stay hidden for the tests that
    // follow.
    void TearDown() override { JniHelper::restoreHidden(); }

    static bool s_jvm;
};
bool NativeUtilsCalls::s_jvm = false;

}  // namespace

TEST_F(NativeUtilsCalls, WrappersReachTheJavaSide) {
    onEvent("onRate");
    EXPECT_EQ(lastCall("onEvent"), "NativeUtils.onEvent(onRate)");
    goRating();
    EXPECT_EQ(lastCall("goRating"), "NativeUtils.goRating()");
    sendMail("a@b.c", "Feedback for My Game", "Please tell us what you didn't like:\n");
    // The recorder writes the line break as a backslash and an n, hence the doubled backslash in
    // the expected text.
    EXPECT_EQ(lastCall("sendMail"),
              "NativeUtils.sendMail(a@b.c,Feedback for My Game,Please tell us what you didn't like:\\n)");
    setIntSpareListForIndex(10, -3);
    EXPECT_EQ(lastCall("return_setIntSpareListForIndex"),
              "NativeUtils.return_setIntSpareListForIndex(10,-3)");

    EXPECT_EQ(getAppName(), "My Game");
    JniHelper::callStaticVoidMethod(kHost, "setAnswer", std::string("NativeUtils.getAppName"),
                                    std::string("Jeu \xC3\xA9t\xC3\xA9 \xE4\xB8\xAD"));
    // The answer mixes characters of one, two and three bytes in UTF-8 and must come back byte for
    // byte.
    EXPECT_EQ(getAppName(), "Jeu \xC3\xA9t\xC3\xA9 \xE4\xB8\xAD");
}

TEST_F(NativeUtilsCalls, AbTestValuesGoToTheJavaSide) {
    foundation_test::eraseKeys({"ab_java"});
    setAbTestValue("ab_java", 7, 4);
    // The wrapper takes the value before the index, while the Java method gets the index first:
    // (7, 4) arrives as (4,7).
    EXPECT_EQ(lastCall("return_setIntSpareListForIndex"), "NativeUtils.return_setIntSpareListForIndex(4,7)");
    // The key already holds 7, so the group passed here, 3, is not used; the existing value is
    // returned and sent on under the new index 5.
    EXPECT_EQ(setAbTestGroup("ab_java", 3, 5, 0), 7);
    EXPECT_EQ(lastCall("return_setIntSpareListForIndex"), "NativeUtils.return_setIntSpareListForIndex(5,7)");
}

TEST_F(NativeUtilsCalls, MissingMethodsAreSkipped) {
    const std::string cls = nativeUtilsClass();
    for (const char* method :
         {"onEvent", "goRating", "sendMail", "getAppName", "return_setIntSpareListForIndex"})
        JniHelper::hideStaticMethod(cls, method);
    onEvent("x");
    goRating();
    sendMail("a", "b", "c");
    setIntSpareListForIndex(1, 2);
    // Without the method the wrapper returns empty text instead of failing.
    EXPECT_EQ(getAppName(), "");
    for (const char* method :
         {"onEvent", "goRating", "sendMail", "getAppName", "return_setIntSpareListForIndex"})
        EXPECT_EQ(countCalls(method), 0) << method;

    JniHelper::hideClass(cls);
    onEvent("y");
    EXPECT_EQ(getAppName(), "");
    JniHelper::restoreHidden();
    onEvent("z");
    // Works again once the class is back, so a failed lookup is not remembered. The count of 1
    // also shows that "x" and "y" were dropped and not delivered late.
    EXPECT_EQ(countCalls("onEvent"), 1);
}
