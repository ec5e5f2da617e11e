/*
 * Packs a fixture folder once with the packer tool, then reads it back through FileUtils with a
 * BigFile reader registered as its resource container. A lookup of a plain name is redirected to
 * the enciphered copy below bin/Data/files/, and a read of that path is deciphered with the
 * package name as key. Tests call startReader after SetUp has set the assets path and the package
 * name, because a reader is built against both. The packed folder, the FileUtils singleton and
 * BigFile::inited are shared between tests, so whatever a test changes there has to be put back.
 * The cipher and the packer's refusals are tested without that fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "container_support.h"
#include "engine/platform/FileUtils.h"
#include "framework/BigFile.h"
#include "framework/BigFileCipher.h"

using container_test::TempFolder;
using engine::FileUtils;

namespace {

// The trailing slash matters, because relative names are appended directly: "hello.txt" gives
// ".../packsrc/hello.txt".
const std::string kSource = GAME_FIXTURES_DIR "/framework/packsrc/";
// Serves both as the packer's key and as the package name the reader sees; the two must match for
// files to be found and deciphered.
const std::string kPackage = "org.example.puzzle";

// Two digits per byte, high half first. The loop variable is unsigned because a negative char
// would index before the digits.
std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Takes the text by value, since the cipher works in place and the caller's string must stay as it
// was. The same call enciphers and deciphers.
std::string ciphered(const std::string& key, std::string text) {
    bigFileCipher(key, reinterpret_cast<unsigned char*>(text.data()), static_cast<long>(text.size()));
    return text;
}

// Relative names of every file of the fixture folder.
std::vector<std::string> sourceNames() {
    std::vector<std::string> names;
    // The iteration order is unspecified, so callers must not rely on it. generic_string gives
    // forward slashes, which the names need when they are joined to package paths.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSource))
        if (entry.is_regular_file())
            names.push_back(std::filesystem::relative(entry.path(), kSource).generic_string());
    return names;
}

TEST(BigFileCipherTest, KnownVectorsAndInvolution) {
    // Pins the exact output. The round trips below would still pass if the algorithm changed into
    // another one that undoes itself.
    EXPECT_EQ(hex(ciphered("Key", "Plaintext")), "af1e23299c707de8e4");

    struct Case {
        std::string key, text;
    };
    std::string long_text;
    // The cast wraps modulo 256, and as 7 is odd the 700 bytes run through all 256 values.
    for (int i = 0; i < 700; ++i) long_text += static_cast<char>(i * 7);  // past one turn of the state
    // The explicit length 4 keeps the zero bytes in the third text; built from a plain literal,
    // the string would end at the first one.
    const std::vector<Case> cases = {
        {"Key", "Plaintext"}, {kPackage, long_text}, {"k", std::string("\0\1\2\0", 4)}, {"Key", ""}};
    for (const auto& c : cases) {
        const std::string once = ciphered(c.key, c.text);
        // An empty text has nothing to change, so only the round trip is checked for it.
        if (!c.text.empty()) {
            EXPECT_NE(once, c.text) << c.key;
        }
        EXPECT_EQ(ciphered(c.key, once), c.text) << c.key;
    }
    EXPECT_EQ(ciphered("", "Plaintext"), "Plaintext");
}

// A folder packed by the packer tool, read back through the file utilities.
class BigFileTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, so packing is paid for once. Tests that overwrite a packed
    // file must therefore write the stored bytes back.
    static void SetUpTestSuite() {
        s_packed = std::make_unique<TempFolder>();
        s_packedRoot = s_packed->path() + "out/";
        s_packerStatus = container_test::runPacker(kSource, kPackage, s_packedRoot);
    }
    static void TearDownTestSuite() { s_packed.reset(); }

    void SetUp() override {
        // The status is kept from the suite's set-up and asserted here, so a failed packing stops
        // each test before its body instead of giving misleading read errors.
        ASSERT_EQ(s_packerStatus, 0);
        ASSERT_TRUE(container_test::startJvm());
        // Has to be read before useAssets replaces it; TearDown puts it back.
        _oldAssets = FileUtils::getInstance()->getAssetsPath();
        useAssets(s_packedRoot);
        container_test::setPackageName(kPackage);
    }
    void TearDown() override {
        // Hands the reader back through release(), then clears the flag and the registration, so
        // the next test does not look files up through a reader that is gone.
        _reader.reset();
        BigFile::inited = false;
        FileUtils::getInstance()->setResourceContainer(nullptr);
        FileUtils::getInstance()->setAssetsPath(_oldAssets);
        container_test::setPackageName(kPackage);
    }

    // Also drops the registered container, so lookups in the new folder do not go through a reader
    // made for the previous one.
    static void useAssets(const std::string& folder) {
        FileUtils::getInstance()->setAssetsPath(folder);
        FileUtils::getInstance()->setResourceContainer(nullptr);
    }

    // A reader registered with the file utilities, as start-up does with the shared one.
    BigFile* startReader(bool cacheOn) {
        _reader.reset(new BigFile(cacheOn));
        FileUtils::getInstance()->setResourceContainer(_reader.get());
        // Set by hand because this reader does not come from getInstance(), after which the flag
        // is expected to be set.
        BigFile::inited = true;
        return _reader.get();
    }

    // Lets unique_ptr give the reader up with release() in place of its default delete.
    struct Releaser {
        void operator()(BigFile* file) const { file->release(); }
    };
    std::unique_ptr<BigFile, Releaser> _reader;
    std::string _oldAssets;

    static std::unique_ptr<TempFolder> s_packed;
    static std::string s_packedRoot;
    static int s_packerStatus;
};

std::unique_ptr<TempFolder> BigFileTest::s_packed;
std::string BigFileTest::s_packedRoot;
// Stays nonzero until the packer has run, so SetUp fails if it never did.
int BigFileTest::s_packerStatus = -1;

TEST_F(BigFileTest, PackedFilesReadBackByteForByte) {
    BigFile* reader = startReader(false);
    ASSERT_TRUE(reader->isActive());
    ASSERT_TRUE(reader->isLoaded());
    EXPECT_EQ(reader->getRoot(), "assets/");
    EXPECT_EQ(reader->getIndexPath(), "assets/bin/Data/mainData");

    const auto names = sourceNames();
    // Without a minimum, an empty fixture folder would let the loop pass with nothing checked.
    ASSERT_GE(names.size(), 5u);
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const std::string original = container_test::readHostFile(kSource + name);
        const std::string packedPath = "bin/Data/files/" + name;
        // Only the packed, enciphered copy exists in the package.
        EXPECT_FALSE(std::filesystem::exists(s_packedRoot + name));
        // An empty file has the same bytes enciphered or not, so it cannot differ from its
        // original.
        if (!original.empty()) {
            EXPECT_NE(container_test::readHostFile(s_packedRoot + packedPath), original);
        }

        // For example "hello.txt" resolves to "assets/bin/Data/files/hello.txt"; the two reads
        // below then have to return the deciphered content as text and as data.
        EXPECT_EQ(FileUtils::getInstance()->fullPathForFilename(name), "assets/" + packedPath);
        EXPECT_TRUE(FileUtils::getInstance()->isFileExist(name));
        EXPECT_EQ(FileUtils::getInstance()->getStringFromFile(name), original);
        EXPECT_EQ(FileUtils::getInstance()->getDataFromFile(name).toString(), original);
    }
}

TEST_F(BigFileTest, SearchPathLookupsAreRedirected) {
    startReader(false);
    FileUtils::getInstance()->setSearchPaths({"res"});
    // The search path is joined first, giving "res/ui/panel.json", and that name is what the
    // reader redirects.
    EXPECT_EQ(FileUtils::getInstance()->fullPathForFilename("ui/panel.json"),
              "assets/bin/Data/files/res/ui/panel.json");
    EXPECT_EQ(FileUtils::getInstance()->getStringFromFile("ui/panel.json"),
              container_test::readHostFile(kSource + "res/ui/panel.json"));
    // TearDown does not reset the search paths. The checks above are EXPECTs, so this line is
    // reached even when they fail.
    FileUtils::getInstance()->setSearchPaths({});
}

// In the third case the reader does become active and loaded, but with the wrong key it redirects
// nothing and the packed file comes back still enciphered.
TEST_F(BigFileTest, ReaderStaysInactive) {
    TempFolder plain;
    container_test::writeHostFile(plain.path() + "hello.txt", "plain hello");
    const std::string storedHello = container_test::readHostFile(s_packedRoot + "bin/Data/files/hello.txt");
    struct Case {
        const char* what;
        std::string assets;
        std::string package;
        bool active;
        bool loaded;
        std::string helloPath;    // lookup of "hello.txt"
        std::string packedHello;  // read of the packed file by its own name
    };
    const std::vector<Case> cases = {
        {"no index in the package", plain.path(), kPackage, false, false, "assets/hello.txt", ""},
        {"empty package name", s_packedRoot, "", false, false, "", storedHello},
        {"another package's key", s_packedRoot, "org.other.app", true, true, "", storedHello},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        useAssets(c.assets);
        container_test::setPackageName(c.package);
        BigFile* reader = startReader(true);
        EXPECT_EQ(reader->isActive(), c.active);
        EXPECT_EQ(reader->isLoaded(), c.loaded);
        // Lookups and reads behave as without a reader: only real files are found, as stored.
        EXPECT_EQ(FileUtils::getInstance()->fullPathForFilename("hello.txt"), c.helloPath);
        // With the right key this path would be deciphered, so getting the stored bytes shows that
        // the reader kept out of the read.
        EXPECT_EQ(FileUtils::getInstance()->getStringFromFile("bin/Data/files/hello.txt"), c.packedHello);
        _reader.reset();
        BigFile::inited = false;
    }
}

TEST_F(BigFileTest, CacheKeepsFilesOfTheSameBaseNameApart) {
    startReader(true);
    const std::string first = container_test::readHostFile(kSource + "a/same.txt");
    const std::string second = container_test::readHostFile(kSource + "b/same.txt");
    // If both files were equal, a cache that mixed them up would go unnoticed.
    ASSERT_NE(first, second);
    // The first round fills the cache and the second is answered from it.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(FileUtils::getInstance()->getStringFromFile("a/same.txt"), first);
        EXPECT_EQ(FileUtils::getInstance()->getStringFromFile("b/same.txt"), second);
    }

    // A cached file is not read again; clearing the cache reads the package again.
    const std::string packed = s_packedRoot + "bin/Data/files/hello.txt";
    const std::string stored = container_test::readHostFile(packed);
    const std::string original = FileUtils::getInstance()->getStringFromFile("hello.txt");
    // Changes the file behind the reader's back, enciphered with the right key so that a fresh
    // read yields "changed".
    container_test::writeHostFile(packed, ciphered(kPackage, "changed"));
    EXPECT_EQ(FileUtils::getInstance()->getStringFromFile("hello.txt"), original);
    _reader->clearDataCache();
    EXPECT_EQ(FileUtils::getInstance()->getStringFromFile("hello.txt"), "changed");
    // Later tests read the same packed folder.
    container_test::writeHostFile(packed, stored);
}

TEST_F(BigFileTest, WithoutCacheEveryReadDeciphersAgain) {
    startReader(false);
    const std::string packed = s_packedRoot + "bin/Data/files/hello.txt";
    const std::string stored = container_test::readHostFile(packed);
    // The result is dropped on purpose: this read would fill a cache if one were in use.
    FileUtils::getInstance()->getStringFromFile("hello.txt");
    container_test::writeHostFile(packed, ciphered(kPackage, "changed"));
    EXPECT_EQ(FileUtils::getInstance()->getStringFromFile("hello.txt"), "changed");
    container_test::writeHostFile(packed, stored);
}

TEST_F(BigFileTest, LookupRedirectAndDecodeRules) {
    BigFile* reader = startReader(false);

    struct Lookup {
        std::string dir, file;
        std::string wantDir, wantFile;
    };
    const std::vector<Lookup> lookups = {
        {"assets/", "hello.txt", "assets/bin/Data/files/", "hello.txt"},
        {"assets/res/ui/", "panel.json", "assets/bin/Data/files/res/ui/", "panel.json"},
        {"assets/", "missing.txt", "assets/", "missing.txt"},
        // Joined names shorter than the asset root are left alone.
        {"", "ab", "", "ab"},
        {"res/", "", "res/", ""},
    };
    for (const auto& l : lookups) {
        // The call rewrites both arguments in place, so it gets copies and the originals remain
        // for the messages.
        std::string dir = l.dir, file = l.file;
        reader->targetFileNameFromDirAndFile(dir, file);
        EXPECT_EQ(dir, l.wantDir) << l.dir << l.file;
        EXPECT_EQ(file, l.wantFile) << l.dir << l.file;
    }

    struct Decode {
        std::string fullPath;
        bool want;
    };
    // Only the location decides: below "assets/bin/Data/files/" is true, while the same tail under
    // /tmp is false.
    const std::vector<Decode> decodes = {
        {"assets/bin/Data/files/hello.txt", true},
        {"assets/bin/Data/files/res/bytes.bin", true},
        {"assets/hello.txt", false},
        {"/tmp/bin/Data/files/hello.txt", false},
        {"asset", false},
        {"", false},
    };
    for (const auto& d : decodes) EXPECT_EQ(reader->needDecode(d.fullPath), d.want) << d.fullPath;
}

TEST_F(BigFileTest, SharedReaderRegistersItself) {
    // The other tests build their own readers, so no shared one may exist yet.
    ASSERT_EQ(BigFile::s_sharedBigFile, nullptr);
    BigFile* shared = BigFile::getInstance();
    EXPECT_EQ(BigFile::getInstance(), shared);
    EXPECT_TRUE(BigFile::inited);
    EXPECT_EQ(FileUtils::getInstance()->getResourceContainer(), shared);
    EXPECT_EQ(FileUtils::getInstance()->getStringFromFile("hello.txt"),
              container_test::readHostFile(kSource + "hello.txt"));
    BigFile::destroyInstance();
    EXPECT_FALSE(BigFile::inited);
    EXPECT_EQ(FileUtils::getInstance()->getResourceContainer(), nullptr);
    // The package holds just the enciphered copy, so without a reader the name is not found and
    // the read is empty.
    EXPECT_EQ(FileUtils::getInstance()->getStringFromFile("hello.txt"), "");
}

TEST(PackerToolTest, RefusesBadInput) {
    TempFolder temp;
    container_test::writeHostFile(temp.path() + "src/a.txt", "a");
    container_test::writeHostFile(temp.path() + "full/x.txt", "x");
    struct Case {
        const char* what;
        std::string source, package, output;
    };
    // Each case spoils one argument and keeps the others valid, so the refusal can be put down to
    // that argument.
    const std::vector<Case> cases = {
        {"missing source", temp.path() + "nowhere", kPackage, temp.path() + "o1"},
        {"empty package name", temp.path() + "src", "", temp.path() + "o2"},
        {"output inside source", temp.path() + "src", kPackage, temp.path() + "src/out"},
        {"output not empty", temp.path() + "src", kPackage, temp.path() + "full"},
    };
    for (const auto& c : cases)
        EXPECT_NE(container_test::runPacker(c.source, c.package, c.output), 0) << c.what;
    // The refusal must come before any output folder is created.
    EXPECT_FALSE(std::filesystem::exists(temp.path() + "src/out"));
    EXPECT_FALSE(std::filesystem::exists(temp.path() + "o2"));
}

}  // namespace
