/*
 * Checks the two string tables. PzMultiLang looks a key up in the current language, then in
 * English, and ends on the text "null"; CGString is one shared instance that formats the strings
 * of whatever dictionary it was last given.
 */
#include <gtest/gtest.h>

#include "engine/base/Application.h"
#include "foundation/StringTables.h"

namespace {

class TestApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

class StringTables : public ::testing::Test {
protected:
    // The language code is static state of Application, so it goes back to English for the next
    // test.
    void TearDown() override { engine::Application::setCurrentLanguageCode("en"); }
};

}  // namespace

TEST_F(StringTables, LanguageThenEnglishThenNull) {
    TestApp app;
    engine::Application::setCurrentLanguageCode("fr_FR");
    PzMultiLang table;
    table.initWithPlist("lang_");
    struct Case {
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"title", "Défi du jour"}, {"only_en", "English only"}, {"missing", "null"}, {"number", "null"}};
    for (const auto& c : cases) EXPECT_EQ(table.getLang(c.key), c.text) << c.key;
    EXPECT_EQ(table.getFMTLang("score", 42), "Points : 42");
    EXPECT_EQ(table.getFMTLang("missing", 42), "null");
    // A text without a placeholder comes back unchanged, and the unused argument is ignored.
    EXPECT_EQ(table.getFMTLang("only_en", 42), "English only");

    // A second call only adds keys.
    engine::Application::setCurrentLanguageCode("en");
    table.initWithPlist("lang_");
    EXPECT_EQ(table.getLang("title"), "Défi du jour");
}

TEST_F(StringTables, MissingFilesGiveEmptyTables) {
    TestApp app;
    engine::Application::setCurrentLanguageCode("de");
    PzMultiLang table;
    table.initWithPlist("lang_");
    EXPECT_EQ(table.getLang("title"), "Daily Challenge");
    EXPECT_EQ(table.getFMTLang("percent"), "100% done");
    PzMultiLang none;
    none.initWithPlist("no_such_prefix_");
    EXPECT_EQ(none.getLang("title"), "null");
}

TEST_F(StringTables, SharedFormatStrings) {
    CGString* strings = CGString::instance();
    EXPECT_EQ(strings, CGString::instance());
    EXPECT_EQ(strings->lString("anything"), "");

    engine::ValueMap dict;
    dict["plain"] = engine::Value("50% off");
    dict["count"] = engine::Value("%d pieces");
    dict["long"] = engine::Value(std::string("%s"));
    strings->setDictionary(dict);
    EXPECT_EQ(strings->lString("count", 12), "12 pieces");
    EXPECT_EQ(strings->lString("missing", 12), "");
    // Long results are cut: 20000 characters go in and 10239, one less than 10240, come out.
    EXPECT_EQ(strings->lString("long", std::string(20000, 'x').c_str()), std::string(10239, 'x'));

    engine::ValueMap other;
    other["plain"] = engine::Value("no percent");
    // The new dictionary replaces the old one instead of merging with it, so "count" gives an
    // empty string from here on.
    strings->setDictionary(other);
    EXPECT_EQ(strings->lString("plain", 1), "no percent");
    EXPECT_EQ(strings->lString("count", 1), "");
    // The shared instance outlives the test, so its entries are cleared again.
    strings->setDictionary({});
}
