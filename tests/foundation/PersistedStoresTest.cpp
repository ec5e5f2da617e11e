#include <gtest/gtest.h>

#include "TestSupport.h"
#include "foundation/EnumMap.h"
#include "foundation/Locks.h"
#include "foundation/Statics.h"

using foundation_test::eraseKeys;
using foundation_test::stored;

namespace {

// The numbers matter here, not the letters: save keys are passed as plain ints, so 900 in
// addSaveKeys selects Key::E. 900, 901 and 1000 sort differently as text than as numbers, which
// the document order check relies on.
enum class Key { A = 1, B = 5, C = 200, D = 201, E = 900, F = 912, G = 1000, H = 901 };

const char* const kStore = "test_persisted_store";

engine::UserDefault* store() {
    return engine::UserDefault::getInstance();
}

class PersistedStores : public ::testing::Test {
protected:
    // UserDefault is one shared instance, so a document left by an earlier test would otherwise be
    // read or compared here.
    void SetUp() override { eraseKeys({kStore}); }
};

}  // namespace

TEST_F(PersistedStores, CountsAndDocuments) {
    kolv::tool::CCStatics<Key, kolv::tool::EnumClassHash> s;
    s.setLocalKey(kStore);
    s.addSaveKeys(900, 912, 0);
    s.setTriggeredTimes(Key::E, 3);
    // A count of zero is still a value: the document must contain "912":0 rather than leave the
    // key out.
    s.setTriggeredTimes(Key::F, 0);
    s.saveToLocal(false);
    EXPECT_EQ(stored(kStore), R"({"900":3,"912":0})");

    // Names in byte order: "1000" before "901".
    s.addSaveKeys(1000, 901, 0);
    EXPECT_EQ(s.triggerOnce(Key::G), 1);
    EXPECT_EQ(s.triggerOnce(Key::G), 2);
    s.getTriggeredTimes(Key::H);  // a read inserts 0
    s.saveToLocal(false);
    EXPECT_EQ(stored(kStore), R"({"1000":2,"900":3,"901":0,"912":0})");

    // Counts of keys that are not save keys stay in memory only.
    s.triggerOnce(Key::A);
    s.saveToLocal(false);
    EXPECT_EQ(stored(kStore), R"({"1000":2,"900":3,"901":0,"912":0})");
}

TEST_F(PersistedStores, SaveKeyListsEndAtZero) {
    kolv::tool::CCStatics<int> s;
    // The leading 0 ends the list at once, so 5 is never taken. Key 0 therefore cannot be
    // registered through this call.
    s.addSaveKeys(0, 5, 0);
    EXPECT_TRUE(s.saveKeys.empty());
    // The 7 comes after the terminator and is ignored. Upload keys are registered as save keys
    // too, which is why both sets hold 200 and 201.
    s.addUploadKeys(201, 200, 0, 7);
    EXPECT_EQ(s.saveKeys, (std::unordered_set<int>{200, 201}));
    EXPECT_EQ(s.uploadKeys, (std::unordered_set<int>{200, 201}));
    // The link runs one way: 3 and 4 bring the save keys to four and leave the upload keys at two.
    s.addSaveKeys(3, 4, 0);
    EXPECT_EQ(s.saveKeys.size(), 4u);
    EXPECT_EQ(s.uploadKeys.size(), 2u);
}

TEST_F(PersistedStores, NothingToSaveKeepsTheOldDocument) {
    store()->setStringForKey(kStore, R"({"1":4})");
    kolv::tool::CCStatics<int> s;
    s.setLocalKey(kStore);
    // Neither 7 nor 8 has a count in memory, so there is nothing to write, and the save must leave
    // the old document alone instead of replacing it with an empty one.
    s.addSaveKeys(7, 8, 0);
    s.saveToLocal(false);
    EXPECT_EQ(stored(kStore), R"({"1":4})");

    // An unbound store neither reads nor writes.
    kolv::tool::CCStatics<int> unbound;
    // The store has a save key with a value, so the missing setLocalKey call is the only thing
    // that keeps it from writing.
    unbound.saveKeys.insert(1);
    unbound.setTriggeredTimes(1, 9);
    unbound.readFromLocal(false);
    unbound.saveToLocal(false);
    EXPECT_EQ(unbound.getTriggeredTimes(1), 9);
    EXPECT_EQ(stored(kStore), R"({"1":4})");
}

TEST_F(PersistedStores, ReadingDocuments) {
    struct Case {
        std::string document;
        std::string afterSave;  // what a save writes afterwards ("" for nothing)
        int countOf7;
    };
    // Names found in a document become save keys, converted to int by their leading digits: "abc"
    // gives 0 and " 7x" gives 7. Values are cut to int, so 1.9 becomes 1, and a text value counts
    // as 0. An array, broken text or no document adds nothing.
    const Case cases[] = {
        {R"({"5":7,"abc":2})", R"({"0":2,"5":7})", 0},
        {R"({"7":1.9})", R"({"7":1})", 1},
        {R"({"7":"x","-3":4})", R"({"-3":4,"7":0})", 0},
        {R"({" 7x":6})", R"({"7":6})", 6},
        {"[1,2]", "", 0},
        {"not json", "", 0},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        eraseKeys({kStore});
        if (!c.document.empty()) store()->setStringForKey(kStore, c.document);
        kolv::tool::CCStatics<int> s;
        s.setLocalKey(kStore);
        s.readFromLocal(false);
        EXPECT_EQ(s.getTriggeredTimes(7), c.countOf7) << c.document;
        // Erasing between the read and the save proves that the text written afterwards comes from
        // memory and is not the old document left in place.
        eraseKeys({kStore});
        s.saveToLocal(false);
        EXPECT_EQ(stored(kStore), c.afterSave.empty() ? "<none>" : c.afterSave) << c.document;
    }
}

TEST_F(PersistedStores, ReadMergesIntoMemory) {
    store()->setStringForKey(kStore, R"({"1":3})");
    kolv::tool::CCStatics<int> s;
    s.setLocalKey(kStore);
    s.addSaveKeys(2, 0);
    s.setTriggeredTimes(1, 10);
    s.setTriggeredTimes(2, 20);
    // The document wins for the keys it holds, so 1 goes from 10 to 3, while 2 is not in it and
    // keeps 20.
    s.readFromLocal(false);
    EXPECT_EQ(s.getTriggeredTimes(1), 3);
    EXPECT_EQ(s.getTriggeredTimes(2), 20);
    std::map<std::string, int> out{{"1", 99}};
    // Filling the map does not overwrite entries already there: "1" stays 99 although the count in
    // memory is 3, and only "2" is added.
    s.getToSaveMap(out);
    EXPECT_EQ(out, (std::map<std::string, int>{{"1", 99}, {"2", 20}}));
}

TEST_F(PersistedStores, EnumMapClearKeepsSaveKeys) {
    kolv::jar::CCEnumMap<Key, kolv::hash::EnumClassHash> m;
    m.setLocalKey(kStore);
    m.addSaveKeys(1, 5, 0);
    m.setInt(Key::A, 4);
    // triggerOnce counts on from the value set with setInt, 4 to 5. Key::B is a save key without a
    // value and stays out of the document.
    EXPECT_EQ(m.triggerOnce(Key::A), 5);
    m.saveToLocal(false);
    EXPECT_EQ(stored(kStore), R"({"1":5})");
    // Clearing drops the values but not the save keys. The next save has nothing to write and
    // keeps the old text; Key::B is then saved without being registered again, and the cleared
    // Key::A is gone from the document.
    m.clear();
    m.saveToLocal(false);
    EXPECT_EQ(stored(kStore), R"({"1":5})");
    m.setInt(Key::B, 2);
    m.saveToLocal(false);
    EXPECT_EQ(stored(kStore), R"({"5":2})");
}

TEST_F(PersistedStores, StrMapValueTexts) {
    kolv::jar::CCEnumStrMap<int> m;
    m.setLocalKey(kStore);
    m.saveKeys.insert(2);
    // This map holds its values as text, so the number 12 is written as the JSON string "12".
    m.setInt(2, 12);
    EXPECT_EQ(m.getValueText(2), "12");
    m.saveToLocal(false);
    EXPECT_EQ(stored(kStore), R"({"2":"12"})");

    struct Case {
        std::string text;  // "<absent>" for no value
        int result;
        std::string after;
    };
    // The text is read as a number, one is added, and the result is stored as text again: "2.7" is
    // cut to 2 and becomes "3". Text that is not a plain number, such as "true" or a quoted "9",
    // counts as 0 and so becomes "1".
    const Case cases[] = {{"41", 42, "42"}, {"<absent>", 1, "1"}, {"true", 1, "1"}, {"-3", -2, "-2"},
                          {"oops", 1, "1"}, {"\"9\"", 1, "1"},    {"2.7", 3, "3"},  {"", 1, "1"}};
    for (const auto& c : cases) {
        kolv::jar::StrMap<int> plain;
        if (c.text != "<absent>") plain.setValueText(0, c.text);
        EXPECT_EQ(plain.triggerOnce(0), c.result) << c.text;
        EXPECT_EQ(plain.getValueText(0), c.after) << c.text;
    }

    kolv::jar::StrMap<int> plain;
    plain.setInt(1, 1);
    plain.setInt(2, 2);
    plain.clear(1);
    EXPECT_FALSE(plain.hasValue(1));
    EXPECT_TRUE(plain.hasValue(2));
    EXPECT_EQ(plain.getValueText(1), "");
    EXPECT_FALSE(plain.hasValue(1));  // the look-up inserts nothing
}

TEST_F(PersistedStores, StrMapReadsDocuments) {
    store()->setStringForKey(kStore, R"({"0":"7","1":12})");
    kolv::jar::CCEnumStrMap<int> m;
    m.setLocalKey(kStore);
    m.readFromLocal(false);
    EXPECT_EQ(m.saveKeys, (std::unordered_set<int>{0, 1}));
    EXPECT_EQ(m.getValueText(0), "7");
    // The number 12 in the document is not a text value, so key 1 is present but empty, and
    // triggerOnce counts it up from 0.
    EXPECT_EQ(m.getValueText(1), "");
    EXPECT_TRUE(m.hasValue(1));
    EXPECT_EQ(m.triggerOnce(1), 1);
    m.clear();
    m.saveToLocal(false);
    EXPECT_EQ(stored(kStore), R"({"0":"7","1":12})");

    // "null" parses but is no object, and the other two do not parse; in these cases no save key
    // may appear.
    for (const char* bad : {"null", "{oops", ""}) {
        store()->setStringForKey(kStore, bad);
        kolv::jar::CCEnumStrMap<int> other;
        other.setLocalKey(kStore);
        other.readFromLocal(false);
        EXPECT_TRUE(other.saveKeys.empty()) << bad;
    }
}

TEST_F(PersistedStores, Locks) {
    kolv::tool::Locks locks;
    EXPECT_FALSE(locks.getLockState("appear", false));
    // The second argument is the state assumed for an unknown name. Reversing flips that state and
    // stores it, so "appear" goes from false to true, and the next call flips the stored true
    // back.
    EXPECT_TRUE(locks.reverseLockState("appear", false));
    EXPECT_FALSE(locks.reverseLockState("appear", false));
    EXPECT_FALSE(locks.reverseLockState("hide", true));
    // The stored false from the reversal wins over the default of true.
    EXPECT_FALSE(locks.getLockState("hide", true));
    EXPECT_TRUE(locks.setLockState("x", true));
    EXPECT_TRUE(locks.getLockState("x", false));
}

TEST_F(PersistedStores, PersistedLocks) {
    kolv::jar::CCLocks unsaved;
    unsaved.setLocalKey(kStore);
    unsaved.setLockState("a", true);
    unsaved.reverseLockState("b", true);
    EXPECT_EQ(stored(kStore), "<none>");

    kolv::jar::CCLocks locks;
    locks.setLocalKey(kStore);
    locks.addSaveKeys("open", "seen");
    locks.setLockState("open", true);
    // No save call is needed: changing the state of a saved name writes the document at once.
    EXPECT_EQ(stored(kStore), R"({"open":true})");
    locks.reverseLockState("seen", true);
    locks.setLockState("other", true);
    EXPECT_EQ(stored(kStore), R"({"open":true,"seen":false})");

    store()->setStringForKey(kStore, R"({"open":false,"seen":1,"new":true})");
    kolv::jar::CCLocks reader;
    reader.setLocalKey(kStore);
    reader.addSaveKeys("open");
    // Unlike the counting maps, the locks do not turn names found in the document into save names,
    // so "new" is loaded but is missing from the text written afterwards.
    reader.readFromLocal();
    EXPECT_FALSE(reader.getLockState("open", true));
    EXPECT_FALSE(reader.getLockState("seen", true));  // not a boolean
    EXPECT_TRUE(reader.getLockState("new", false));
    // Reading saves again, but only the saved names.
    EXPECT_EQ(stored(kStore), R"({"open":false})");

    store()->setStringForKey(kStore, "{bad");
    kolv::jar::CCLocks broken;
    broken.setLocalKey(kStore);
    broken.readFromLocal();
    // Nothing was loaded from the broken text, so the caller's default comes back.
    EXPECT_TRUE(broken.getLockState("open", true));
}
