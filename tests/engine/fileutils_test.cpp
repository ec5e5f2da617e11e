/*
 * Exercises the file utilities against a sandbox with a package folder and a writable folder:
 * lookup through search paths, its cache, existence tests, whole-file reads and writes, folder
 * operations, property lists and use from several threads. The tests put files in place directly
 * through the sandbox and then go through the file utilities, or write through the utilities and
 * read back through the sandbox, so one side checks the other. Relative names are resolved in the
 * package through the search paths, while relative writes land in the writable folder. The write
 * hook is static state, so the test that sets it also clears it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "resource_test_support.h"

using engine::Data;
using engine::FileUtils;
using engine::Value;
using engine::ValueMap;
using engine::ValueVector;
using resource_test::FileSandbox;
using resource_test::TempFolder;

namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    FileSandbox sandbox;
    // Taken from the sandbox, which is therefore declared first.
    FileUtils* files = sandbox.files();
};

TEST_F(FileUtilsTest, LookupFollowsSearchPathOrderWithPackageRootLast) {
    // Each file's text names its folder, so a read also shows which copy was picked.
    sandbox.assets.write("a.png", "root-a");
    sandbox.assets.write("c.png", "root-c");
    sandbox.assets.write("res/a.png", "res-a");
    sandbox.assets.write("res/b.png", "res-b");
    sandbox.assets.write("hd/b.png", "hd-b");
    sandbox.assets.write("res/ui/d.png", "res-ui-d");
    TempFolder outside;
    outside.write("b.png", "outside-b");

    // The three entries cover an absolute folder, a name without a slash and a name with one.
    // Relative entries gain the "assets/" prefix and exactly one closing slash, and the package
    // root is added at the end, while the original list keeps the strings as they were passed.
    files->setSearchPaths({outside.path(), "hd", "res/"});
    EXPECT_EQ(files->getSearchPaths(),
              (std::vector<std::string>{outside.path(), "assets/hd/", "assets/res/", "assets/"}));
    EXPECT_EQ(files->getOriginalSearchPaths(), (std::vector<std::string>{outside.path(), "hd", "res/"}));

    struct Case {
        const char* name;
        std::string expected;
    } cases[] = {
        {"b.png", outside.path() + "b.png"},  // first entry wins
        {"a.png", "assets/res/a.png"},        // earlier entries lack it
        {"c.png", "assets/c.png"},            // only the package root has it
        {"ui/d.png", "assets/res/ui/d.png"},  // the name's own folder joins the search path
        {"missing.png", ""},
        {"assets/c.png", "assets/c.png"},  // absolute names come back unchanged
    };
    for (const auto& c : cases) EXPECT_EQ(files->fullPathForFilename(c.name), c.expected) << c.name;
    EXPECT_EQ(files->getStringFromFile("a.png"), "res-a");

    // The flag puts the entry in front, and without it the entry goes to the very end, behind the
    // package root. Repeating "hd" is allowed: the original list then holds it twice.
    files->addSearchPath("hd", true);
    files->addSearchPath("extra");
    EXPECT_EQ(files->getSearchPaths().front(), "assets/hd/");
    EXPECT_EQ(files->getSearchPaths().back(), "assets/extra/");
    EXPECT_EQ(files->getOriginalSearchPaths(),
              (std::vector<std::string>{"hd", outside.path(), "hd", "res/", "extra"}));
    // The same name gave the outside folder's copy before, so adding a path must also discard the
    // remembered result.
    EXPECT_EQ(files->fullPathForFilename("b.png"), "assets/hd/b.png");
}

TEST_F(FileUtilsTest, CachedLookupsStayUntilPurged) {
    sandbox.assets.write("res/x.png", "res");
    files->setSearchPaths({"hd", "res"});
    ASSERT_EQ(files->fullPathForFilename("x.png"), "assets/res/x.png");

    sandbox.assets.write("hd/x.png", "hd");
    // The new file sits in an earlier search folder and would win a fresh lookup, so the old
    // answer proves that the cache was used.
    EXPECT_EQ(files->fullPathForFilename("x.png"), "assets/res/x.png");
    files->purgeCachedEntries();
    EXPECT_EQ(files->fullPathForFilename("x.png"), "assets/hd/x.png");

    // Changing the search paths also drops the cache.
    files->setSearchPaths({"res"});
    // The "hd" copy still exists but its folder is no longer searched, so a stale cache entry
    // would show up here as "assets/hd/x.png".
    EXPECT_EQ(files->fullPathForFilename("x.png"), "assets/res/x.png");
}

TEST_F(FileUtilsTest, FailedLookupLogsUnlessNoticeIsOff) {
    engine::LogCapture capture;
    files->fullPathForFilename("nope.png");
    EXPECT_TRUE(capture.contains("nope.png"));
    // Without clearing, the message from the first lookup would still be in the capture and the
    // last check could not pass.
    capture.clear();
    files->setPopupNotify(false);
    files->fullPathForFilename("nope.png");
    // Several ways of asking are tried with the notice off, since each of them could log the
    // missing name.
    EXPECT_TRUE(files->findFullPath("nope.png").empty());
    EXPECT_FALSE(files->isFileExist("nope.png"));
    EXPECT_FALSE(capture.contains("nope.png"));
}

TEST_F(FileUtilsTest, ExistenceOfFilesAndFolders) {
    sandbox.assets.write("res/pic.png", "x");
    sandbox.writable.write("saves/slot1.dat", "y");
    // The name "res" in the cases below is found as "assets/res" through the package root, which
    // is searched after the "res" folder itself.
    files->setSearchPaths({"res"});
    struct Case {
        std::string path;
        bool file, directory;
    } cases[] = {
        {"pic.png", true, false},
        {"assets/res/pic.png", true, false},
        {"res", true, true},  // folders count for the file test too
        {sandbox.writable.path() + "saves/slot1.dat", true, false},
        {sandbox.writable.path() + "saves", true, true},
        {sandbox.writable.path() + "saves/", true, true},
        {"other.png", false, false},
        {sandbox.writable.path() + "none", false, false},
        {"", false, false},
    };
    // Each path goes through both tests, which shows that a folder satisfies both while a file
    // satisfies only the first. The empty path must fail both instead of matching a search folder.
    for (const auto& c : cases) {
        EXPECT_EQ(files->isFileExist(c.path), c.file) << c.path;
        EXPECT_EQ(files->isDirectoryExist(c.path), c.directory) << c.path;
    }
}

TEST_F(FileUtilsTest, WritablePathEndsWithSlashAndIsCreated) {
    TempFolder base;
    // The path is given without a closing slash and two levels below an existing folder, so the
    // slash has to be added and both missing levels created.
    files->setWritablePath(base.path() + "deep/er");
    EXPECT_EQ(files->getWritablePath(), base.path() + "deep/er/");
    EXPECT_TRUE(base.exists("deep/er"));
}

TEST_F(FileUtilsTest, WholeFileReadsAndWritesKeepEveryByte) {
    // The explicit length is needed because the array holds a zero byte: built from the pointer
    // alone, the string would end after "a". The line-break bytes at the end would change if the
    // file were opened in text mode on some platforms.
    std::string bytes("a\0b\xff\r\n", 6);
    std::string path = sandbox.writable.path() + "blob.bin";
    ASSERT_TRUE(files->writeStringToFile(bytes, path));
    EXPECT_EQ(files->getStringFromFile(path), bytes);
    Data data = files->getDataFromFile(path);
    EXPECT_EQ(data.toString(), bytes);
    EXPECT_EQ(files->getFileSize(path), 6);

    // Three bytes replace six, so leftovers of the old contents would be visible after "new".
    ASSERT_TRUE(files->writeDataToFile(Data(reinterpret_cast<const unsigned char*>("new"), 3), path));
    EXPECT_EQ(sandbox.writable.read("blob.bin"), "new");

    // A relative name is written under the writable folder; package files are read-only.
    EXPECT_FALSE(files->writeStringToFile("rel", "nosuchdir/rel.txt"));  // folders are not made by writes
    ASSERT_TRUE(files->createDirectory("sub"));
    ASSERT_TRUE(files->writeStringToFile("rel", "sub/rel.txt"));
    EXPECT_EQ(sandbox.writable.read("sub/rel.txt"), "rel");
    // A name that starts with the package root is refused outright and not redirected into the
    // writable folder.
    EXPECT_FALSE(files->writeStringToFile("x", "assets/new.txt"));
    EXPECT_FALSE(sandbox.assets.exists("new.txt"));

    // Missing files read as empty.
    EXPECT_EQ(files->getStringFromFile("missing.txt"), "");
    EXPECT_TRUE(files->getDataFromFile(sandbox.writable.path() + "missing.bin").isNull());
    // A missing file gives -1, which keeps it apart from an existing empty file with size 0.
    EXPECT_EQ(files->getFileSize("missing.txt"), -1);

    // No temporary file is left next to the target.
    for (const auto& entry : files->listFiles(sandbox.writable.path()))
        EXPECT_EQ(entry.find(".tmp-"), std::string::npos) << entry;
}

TEST_F(FileUtilsTest, WriteInterruptedBeforeRenameLeavesOldContents) {
    std::string path = sandbox.writable.path() + "state.txt";
    ASSERT_TRUE(files->writeStringToFile("old", path));
    std::string tempSeen;
    // The hook is called with the temporary and the target path once the new bytes are written but
    // before the rename. Returning false stops the write at that point, so the call reports
    // failure and the target is never touched.
    FileUtils::setAtomicWriteHookForTesting([&](const std::string& temp, const std::string& target) {
        tempSeen = temp;
        EXPECT_EQ(target, path);
        return false;  // "crash" here
    });
    EXPECT_FALSE(files->writeStringToFile("new contents", path));
    // The hook captures locals of this test by reference, so leaving it set would let a later
    // write use dead variables.
    FileUtils::setAtomicWriteHookForTesting(nullptr);
    EXPECT_EQ(sandbox.writable.read("state.txt"), "old");
    // The abandoned temporary file is complete and sits in the same folder.
    ASSERT_FALSE(tempSeen.empty());
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // Being in the target's folder matters because a rename replaces a file in one step only
    // within one file system.
    EXPECT_EQ(tempSeen.rfind(sandbox.writable.path(), 0), 0u);
    EXPECT_EQ(files->getStringFromFile(tempSeen), "new contents");
}

TEST_F(FileUtilsTest, FoldersCreateListRenameAndRemove) {
    std::string root = sandbox.writable.path();
    // One call creates all three levels, including the missing parents.
    ASSERT_TRUE(files->createDirectory(root + "a/b/c"));
    EXPECT_TRUE(files->isDirectoryExist(root + "a/b/c"));
    ASSERT_TRUE(files->writeStringToFile("1", root + "a/one.txt"));
    ASSERT_TRUE(files->writeStringToFile("22", root + "a/b/two.txt"));

    // The listing covers one level: "two.txt" inside "b" is absent. Entries are full paths, and
    // folders are recognizable by their closing slash.
    EXPECT_EQ(files->listFiles(root + "a"), (std::vector<std::string>{root + "a/b/", root + "a/one.txt"}));

    // Renaming comes in two forms: a folder with an old and a new name, and below, two full paths
    // that may lie in different folders.
    ASSERT_TRUE(files->renameFile(root + "a/", "one.txt", "uno.txt"));
    EXPECT_FALSE(files->isFileExist(root + "a/one.txt"));
    EXPECT_EQ(files->getStringFromFile(root + "a/uno.txt"), "1");
    ASSERT_TRUE(files->renameFile(root + "a/uno.txt", root + "a/b/uno.txt"));
    EXPECT_EQ(files->getFileSize(root + "a/b/uno.txt"), 1);

    EXPECT_FALSE(files->removeFile(root + "a/b"));  // not a file
    ASSERT_TRUE(files->removeFile(root + "a/b/two.txt"));
    EXPECT_FALSE(files->isFileExist(root + "a/b/two.txt"));
    // Removing a file that is already gone reports failure, and the same holds for the folder
    // below.
    EXPECT_FALSE(files->removeFile(root + "a/b/two.txt"));

    // The folder still holds "b/uno.txt" at this point, so removal has to work through its
    // contents.
    ASSERT_TRUE(files->removeDirectory(root + "a/"));
    EXPECT_FALSE(files->isFileExist(root + "a"));
    EXPECT_FALSE(files->removeDirectory(root + "a/"));
    EXPECT_TRUE(files->isDirectoryExist(root));  // the writable folder itself stays
}

TEST_F(FileUtilsTest, PackageFoldersAreListedButNotChanged) {
    sandbox.assets.write("levels/1.json", "{}");
    sandbox.assets.write("levels/2.json", "{}");
    // The relative folder name is resolved first, so the entries come back as package paths that
    // can be passed straight to a read.
    EXPECT_EQ(files->listFiles("levels"),
              (std::vector<std::string>{"assets/levels/1.json", "assets/levels/2.json"}));
    EXPECT_FALSE(files->removeFile("assets/levels/1.json"));
    EXPECT_FALSE(files->removeDirectory("assets/levels"));
    EXPECT_TRUE(sandbox.assets.exists("levels/1.json"));
}

// Covers the element kinds the reader must tell apart, with a few traps: blanks around a string,
// an escaped character, an empty string, an integer beyond 32 bits, and a dict and an empty array
// nested in an array.
const char kPlist[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>name</key><string>  spaced &amp; escaped  </string>
    <key>empty</key><string></string>
    <key>count</key><integer>-42</integer>
    <key>big</key><integer>3000000000</integer>
    <key>ratio</key><real>0.25</real>
    <key>on</key><true/>
    <key>off</key><false/>
    <key>when</key><date>2021-04-05T19:54:00Z</date>
    <key>frames</key>
    <array>
        <dict><key>rect</key><string>{{0,0},{8,8}}</string></dict>
        <integer>7</integer>
        <array/>
    </array>
</dict>
</plist>
)";

TEST_F(FileUtilsTest, PropertyListFromTextAndFile) {
    // The array's size includes the terminating zero, which is not part of the document, so it is
    // subtracted.
    ValueMap map = files->getValueMapFromData(kPlist, int(sizeof(kPlist) - 1));
    // Checked before the lookups below because indexing a map with an absent key would add it,
    // which would also spoil the comparison with the file version.
    ASSERT_EQ(map.size(), 9u);
    EXPECT_EQ(map["name"].asString(), "  spaced & escaped  ");
    EXPECT_EQ(map["empty"].getType(), Value::Type::STRING);
    EXPECT_EQ(map["empty"].asString(), "");
    EXPECT_EQ(map["count"].getType(), Value::Type::INTEGER);
    EXPECT_EQ(map["count"].asInt(), -42);
    // 3000000000 is above 2147483647, the largest 32-bit signed integer, so it is compared as a
    // double, which holds it exactly.
    EXPECT_DOUBLE_EQ(map["big"].asDouble(), 3000000000.0);
    EXPECT_DOUBLE_EQ(map["ratio"].asDouble(), 0.25);
    EXPECT_TRUE(map["on"].asBool());
    EXPECT_EQ(map["off"].getType(), Value::Type::BOOLEAN);
    EXPECT_FALSE(map["off"].asBool());
    // Dates have no type of their own here and are kept as their text.
    EXPECT_EQ(map["when"].asString(), "2021-04-05T19:54:00Z");
    const ValueVector& frames = map["frames"].asValueVector();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].asValueMap().at("rect").asString(), "{{0,0},{8,8}}");
    EXPECT_EQ(frames[1].asInt(), 7);
    EXPECT_TRUE(frames[2].asValueVector().empty());

    sandbox.assets.write("cfg/sheet.plist", kPlist);
    EXPECT_EQ(files->getValueMapFromFile("cfg/sheet.plist"), map);
    // A dict root is not a vector.
    EXPECT_TRUE(files->getValueVectorFromFile("cfg/sheet.plist").empty());
}

TEST_F(FileUtilsTest, PropertyListRootArrayAndMalformedInput) {
    // Neither an XML declaration nor a document type is required, and the root may be an array.
    const std::string array = "<plist><array><string>a</string><real>1.5</real></array></plist>";
    ValueVector vector = files->getValueVectorFromData(array.data(), int(array.size()));
    ASSERT_EQ(vector.size(), 2u);
    EXPECT_EQ(vector[0].asString(), "a");
    EXPECT_FLOAT_EQ(vector[1].asFloat(), 1.5f);

    const char* bad[] = {
        "",
        "not xml",
        "<plist><dict><key>a</key></dict></plist>",                      // key without value
        "<plist><dict><string>x</string></dict></plist>",                // value without key
        "<plist><dict><key>a</key><unknown/></dict></plist>",            // unknown element
        "<plist><dict><key>a</key><string>unterminated</dict></plist>",  // broken XML
    };
    // Every text goes to both readers. An error anywhere yields an empty result and not the part
    // read so far: in the case with the unknown element, key "a" must not survive.
    for (const char* text : bad) {
        EXPECT_TRUE(files->getValueMapFromData(text, int(std::strlen(text))).empty()) << text;
        EXPECT_TRUE(files->getValueVectorFromData(text, int(std::strlen(text))).empty()) << text;
    }
    EXPECT_TRUE(files->getValueMapFromFile("absent.plist").empty());
}

TEST_F(FileUtilsTest, ConcurrentLookupsAndReadsWhileSearchPathsChange) {
    sandbox.assets.write("one/f.txt", "one");
    sandbox.assets.write("two/f.txt", "two");
    files->setSearchPaths({"one"});
    // Four threads may raise this counter at once, hence the atomic. The workers only count, and
    // the single expectation runs on the main thread after they finish.
    std::atomic<int> bad{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < 300; ++i) {
                std::string path = files->fullPathForFilename("f.txt");
                std::string text = files->getStringFromFile("f.txt");
                // Path and text come from two separate calls, and the search paths may change in
                // between, so "one" as path with "two" as text is legitimate. Only a value outside
                // both sets counts as an error, such as an empty path seen halfway through a
                // change.
                if ((path != "assets/one/f.txt" && path != "assets/two/f.txt") ||
                    (text != "one" && text != "two"))
                    ++bad;
            }
        });
    }
    // Alternates from "two" at i = 0 to "one" at i = 199, and each change replaces the list and
    // drops the cache the workers are using.
    for (int i = 0; i < 200; ++i) files->setSearchPaths({i % 2 ? "one" : "two"});
    // The threads use locals by reference, and destroying a joinable thread ends the process, so
    // joining must come before the function returns.
    for (auto& w : workers) w.join();
    EXPECT_EQ(bad.load(), 0);
}

}  // namespace
