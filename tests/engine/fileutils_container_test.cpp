/*
 * Checks how file lookups, reads and picture loading change once a resource container is
 * registered with the file utilities. A fake container backed by in-memory tables redirects paths,
 * marks files for deciphering and can cache bytes, and it counts cipher calls and cache hits. The
 * fixture fills a sandbox with plain and enciphered files plus matching tables. A test adjusts the
 * fake, registers it, reads by ordinary names, then compares the results and counters. The
 * container is registered by pointer, so teardown unregisters it while it still exists.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "resource_test_support.h"

using engine::FileUtils;
using engine::ResourceContainer;
using resource_test::FileSandbox;

namespace {

// A tiny container shaped like the packed one: a path table keyed by the joined lookup path less
// its first seven characters ("assets/"), a decode table keyed by the full path less the root,
// an XOR cipher and an optional cache by base name.
class FakeContainer : public ResourceContainer {
public:
    // The fake answers from its tables whatever this flag says; the flag is just reported through
    // isInited, and the last lookup test flips it while the container stays registered.
    bool inited = true;
    bool cacheOn = false;
    std::string root = "assets/";
    std::map<std::string, std::string> pathTable;
    std::set<std::string> decodeTable;
    std::map<std::string, std::vector<unsigned char>> cache;
    int cryptCalls = 0;
    int cacheHits = 0;

    // The key byte depends on the position: byte 0 is XORed with 0x5A, byte 1 with 0x5B, and the
    // cast wraps it to 0 at index 166. A second pass restores the input, but only if it starts at
    // the same first byte, so a buffer must be processed whole and not in pieces.
    static void xorBytes(unsigned char* bytes, long length) {
        for (long i = 0; i < length; ++i) bytes[i] ^= static_cast<unsigned char>(0x5A + i);
    }
    static std::string enciphered(std::string text) {
        xorBytes(reinterpret_cast<unsigned char*>(text.data()), long(text.size()));
        return text;
    }
    static std::string baseName(const std::string& path) {
        size_t slash = path.rfind('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }

    bool isInited() const override { return inited; }

    // Both arguments are rewritten in place, and left alone when the table has no entry. With
    // "assets/res/" and "ui/pic.txt" the key is "res/ui/pic.txt", the redirected path is
    // "assets/pack/sub/0002.bin", and the split gives "assets/pack/sub/" and "0002.bin".
    void targetFileNameFromDirAndFile(std::string& dir, std::string& file) override {
        std::string joined = dir + file;
        // substr throws when its start lies past the end, so joined paths shorter than the prefix
        // leave early.
        if (joined.size() < 7) return;
        auto it = pathTable.find(joined.substr(7));
        if (it == pathTable.end()) return;
        std::string redirected = "assets/" + it->second;
        size_t slash = redirected.rfind('/');
        dir = redirected.substr(0, slash + 1);
        file = redirected.substr(slash + 1);
    }

    bool needDecode(const std::string& fullPath) override {
        // The length check comes first because the substr below needs at least as many characters
        // as the root has. An empty root skips the search and uses the full path as the key.
        if (fullPath.size() < root.size() || (!root.empty() && fullPath.find(root) == std::string::npos))
            return false;
        return decodeTable.count(fullPath.substr(root.size())) > 0;
    }

    void rc4_crypt(unsigned char* bytes, long length) override {
        ++cryptCalls;
        xorBytes(bytes, length);
    }

    // On a hit the pointer refers to the vector inside the map, so it is valid only until that
    // entry is replaced or removed. On a miss the size is left unwritten.
    unsigned char* getDataFromCache(const std::string& path, long* size) override {
        if (!cacheOn) return nullptr;
        auto it = cache.find(baseName(path));
        if (it == cache.end()) return nullptr;
        ++cacheHits;
        *size = long(it->second.size());
        return it->second.data();
    }

    // The bytes are copied, so the caller keeps its own buffer. A later save with the same base
    // name replaces the entry, whatever folder it came from.
    void saveDataToCache(const std::string& path, const unsigned char* bytes, long size) override {
        if (cacheOn) cache[baseName(path)].assign(bytes, bytes + size);
    }
};

class ContainerHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox.assets.write("res/plain.txt", "plain text");
        // The unpacked file at the looked-up path has different contents from the packed one, so a
        // test can tell from the text alone whether the redirect took place.
        sandbox.assets.write("res/pic.txt", "unpacked copy");
        sandbox.assets.write("pack/0001.bin", FakeContainer::enciphered("secret one"));
        sandbox.assets.write("pack/sub/0002.bin", FakeContainer::enciphered("secret two"));
        // This file is in the path table but not in the decode table, which separates redirecting
        // from deciphering.
        sandbox.assets.write("pack/raw.bin", "stored as is");
        container.pathTable = {{"res/pic.txt", "pack/0001.bin"},
                               {"res/ui/pic.txt", "pack/sub/0002.bin"},
                               {"res/raw.txt", "pack/raw.bin"}};
        container.decodeTable = {"pack/0001.bin", "pack/sub/0002.bin"};
        files->setSearchPaths({"res"});
    }
    // Runs before the fixture's members are destroyed, so the file utilities do not keep a pointer
    // to a dead container.
    void TearDown() override { files->setResourceContainer(nullptr); }

    FileSandbox sandbox;
    // Members are initialized in declaration order, so the sandbox has to stay above this line.
    FileUtils* files = sandbox.files();
    FakeContainer container;
};

TEST_F(ContainerHookTest, LookupsAreRedirectedAndSplitAtTheLastSlash) {
    files->setResourceContainer(&container);
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"pic.txt", "assets/pack/0001.bin"},
        {"ui/pic.txt", "assets/pack/sub/0002.bin"},
        {"raw.txt", "assets/pack/raw.bin"},
        {"plain.txt", "assets/res/plain.txt"},  // not in the table: unchanged
        {"gone.txt", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(files->fullPathForFilename(c.name), c.expected) << c.name;
}

TEST_F(ContainerHookTest, ReadsDecipherMarkedFilesOnly) {
    files->setResourceContainer(&container);
    EXPECT_EQ(files->getStringFromFile("pic.txt"), "secret one");
    EXPECT_EQ(files->getDataFromFile("ui/pic.txt").toString(), "secret two");
    EXPECT_EQ(files->getStringFromFile("raw.txt"), "stored as is");
    EXPECT_EQ(files->getStringFromFile("plain.txt"), "plain text");
    // Four reads but two cipher calls: the redirected raw file and the plain file never reach the
    // cipher.
    EXPECT_EQ(container.cryptCalls, 2);

    // Enciphering the result again gives the stored bytes back.
    std::string again = files->getStringFromFile("pic.txt");
    FakeContainer::xorBytes(reinterpret_cast<unsigned char*>(again.data()), long(again.size()));
    EXPECT_EQ(again, sandbox.assets.read("pack/0001.bin"));
}

TEST_F(ContainerHookTest, FailedReadsAreNotDeciphered) {
    // Both tables name a file that was never written, so the lookup is redirected and marked while
    // the read itself has nothing to return.
    container.pathTable["res/lost.txt"] = "pack/lost.bin";
    container.decodeTable.insert("pack/lost.bin");
    files->setResourceContainer(&container);
    EXPECT_EQ(files->getStringFromFile("lost.txt"), "");
    EXPECT_TRUE(files->getDataFromFile("assets/pack/lost.bin").isNull());
    EXPECT_EQ(container.cryptCalls, 0);
}

TEST_F(ContainerHookTest, CacheIsAskedFirstAndSharedByBaseName) {
    container.cacheOn = true;
    container.pathTable["res/other/pic.txt"] = "pack/other/0001.bin";
    // This file holds different text on purpose: if the cache used full paths as keys, the last
    // read would return "different".
    sandbox.assets.write("pack/other/0001.bin", FakeContainer::enciphered("different"));
    files->setResourceContainer(&container);

    EXPECT_EQ(files->getStringFromFile("pic.txt"), "secret one");
    // The first read misses the cache, deciphers once and stores the result under "0001.bin". The
    // later hits already hold plain text, so this count must stay at 1.
    EXPECT_EQ(container.cryptCalls, 1);
    ASSERT_EQ(container.cache.count("0001.bin"), 1u);

    // A hit is returned without touching the file: even a deleted file still reads.
    std::filesystem::remove(sandbox.assets.path() + "pack/0001.bin");
    EXPECT_EQ(files->getStringFromFile("pic.txt"), "secret one");
    // Another folder, same base name: one shared entry.
    EXPECT_EQ(files->getStringFromFile("other/pic.txt"), "secret one");
    EXPECT_EQ(container.cacheHits, 2);
    EXPECT_EQ(container.cryptCalls, 1);
}

TEST_F(ContainerHookTest, WithoutAnInitedContainerEverythingIsUnchanged) {
    // Shared by three situations that must behave alike. The "ui/pic.txt" name exists only in the
    // path table, so without a working container it is not found, and a packed file read by its
    // own path comes back still enciphered.
    auto expectPlain = [&](const char* when) {
        EXPECT_EQ(files->fullPathForFilename("pic.txt"), "assets/res/pic.txt") << when;
        EXPECT_EQ(files->getStringFromFile("pic.txt"), "unpacked copy") << when;
        EXPECT_EQ(files->fullPathForFilename("ui/pic.txt"), "") << when;
        EXPECT_EQ(files->getStringFromFile("assets/pack/0001.bin"), FakeContainer::enciphered("secret one"))
            << when;
    };
    expectPlain("none registered");

    container.inited = false;
    files->setResourceContainer(&container);
    expectPlain("registered, not inited");
    EXPECT_EQ(container.cryptCalls, 0);

    // Once inited, a lookup cached before is resolved afresh.
    container.inited = true;
    // The same name has already been looked up as "assets/res/pic.txt", so a remembered result
    // must not outlive a change of the flag, in either direction.
    EXPECT_EQ(files->fullPathForFilename("pic.txt"), "assets/pack/0001.bin");
    container.inited = false;
    EXPECT_EQ(files->fullPathForFilename("pic.txt"), "assets/res/pic.txt");

    files->setResourceContainer(nullptr);
    expectPlain("unregistered");
}

TEST_F(ContainerHookTest, PackedPicturesDecodeThroughTheHook) {
    // A 2 x 1 picture saved as PNG, then packed.
    const unsigned char pixels[] = {255, 0, 0, 255, 0, 0, 255, 128};
    engine::Image source;
    ASSERT_TRUE(source.initWithRawData(pixels, sizeof(pixels), 2, 1, 8));
    ASSERT_TRUE(source.saveToFile(sandbox.writable.path() + "p.png"));
    // The PNG goes to the writable folder first, because saving needs a real path, and its bytes
    // are then enciphered into the package under another name.
    sandbox.assets.write("pack/p.bin", FakeContainer::enciphered(sandbox.writable.read("p.png")));
    container.pathTable["res/p.png"] = "pack/p.bin";
    container.decodeTable.insert("pack/p.bin");
    files->setResourceContainer(&container);

    engine::Image image;
    ASSERT_TRUE(image.initWithImageFile("p.png"));
    EXPECT_EQ(image.getWidth(), 2);
    // The second pixel keeps its stored values, which shows that colour is not multiplied by alpha
    // here; that would turn the blue of 255 into about 128.
    EXPECT_EQ(image.getPixel(1, 0), engine::Color4B(0, 0, 255, 128));
}

}  // namespace
