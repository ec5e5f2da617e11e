/*
 * Downloads files from small servers on the local machine and checks what the handlers report and
 * what is left on disk. The fixture owns a temporary folder, the server and a downloader made on
 * first use, whose handlers write each event into a record kept by task identifier. Events arrive
 * only while frames are stepped, so each test starts its tasks, steps until they have ended and
 * then looks at the records and files. Several tests step a few more frames first, which would
 * expose a second or late event.
 */
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackServer.h"
#include "engine/base/Director.h"
#include "engine/network/Downloader.h"

using engine::network::Downloader;
using engine::network::DownloadTask;
using nettest::LoopbackServer;
using nettest::stepFramesUntil;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so comparing with non-empty content also
// proves that the file exists.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The stream is a temporary and closes at the end of its statement, so the text is on disk when
// the function returns.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Everything the handlers saw, by task identifier, in order.
struct Record {
    std::vector<std::string> events;  // "progress", "success", "error"
    // Adds up the bytes reported call by call; for a complete download it must equal the last
    // running total.
    int64_t progressSum = 0;
    int64_t lastTotal = 0;
    int64_t lastExpected = 0;
    // Becomes false and stays so once a running total falls or a call reports no new bytes.
    bool totalsIncrease = true;
    // Cleared by the first handler call on another thread. The handlers write to the records
    // without a lock, so they depend on this being true.
    bool onEngineThread = true;
    int errorCode = 0;
    int errorCodeInternal = 0;
    std::string errorText;

    int count(const std::string& event) const {
        int n = 0;
        for (const auto& e : events) n += e == event;
        return n;
    }
    // True after either outcome, so a wait also ends when a task fails, and the assertions that
    // follow can tell which it was.
    bool ended() const { return count("success") + count("error") > 0; }
};

class DownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance()->reset();
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/downloader_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        _dir = pattern;
    }

    void TearDown() override {
        // The order matters: the downloader goes first, which ends its transfers, then two frames
        // run whatever is still queued, and only then is the folder removed.
        _downloader.reset();
        nettest::stepFrames(2);
        fs::remove_all(_dir);
    }

    // Creates the downloader with its handlers on first use. Tests reach it only through here, so
    // no task can start without handlers.
    Downloader& downloader() {
        if (!_downloader) {
            _downloader = std::make_unique<Downloader>();
            install(*_downloader);
        }
        return *_downloader;
    }

    void install(Downloader& d) {
        // Taken when the handlers are installed, so the first use must come from the thread that
        // steps the frames.
        const std::thread::id engineThread = std::this_thread::get_id();
        d.onTaskProgress = [this, engineThread](const DownloadTask& task, int64_t received, int64_t total,
                                                int64_t expected) {
            // Creates the record on the first event. An identifier used twice in a test would mix
            // the events of both tasks.
            Record& r = _records[task.identifier];
            r.events.push_back("progress");
            r.progressSum += received;
            if (total < r.lastTotal || received <= 0) r.totalsIncrease = false;
            r.lastTotal = total;
            r.lastExpected = expected;
            r.onEngineThread &= std::this_thread::get_id() == engineThread;
        };
        d.onFileTaskSuccess = [this, engineThread](const DownloadTask& task) {
            Record& r = _records[task.identifier];
            r.events.push_back("success");
            r.onEngineThread &= std::this_thread::get_id() == engineThread;
        };
        d.onTaskError = [this, engineThread](const DownloadTask& task, int code, int internal,
                                             const std::string& text) {
            Record& r = _records[task.identifier];
            r.events.push_back("error");
            r.errorCode = code;
            r.errorCodeInternal = internal;
            r.errorText = text;
            r.onEngineThread &= std::this_thread::get_id() == engineThread;
        };
    }

    // Steps frames until each listed task has succeeded or failed, and hands on the result of the
    // wait. It returns at the first such moment, so a repeated event can still follow.
    bool allEnded(const std::vector<std::string>& ids) {
        return stepFramesUntil([&] {
            for (const auto& id : ids)
                if (!_records[id].ended()) return false;
            return true;
        });
    }

    fs::path _dir;
    LoopbackServer _server;
    std::unique_ptr<Downloader> _downloader;
    // Declared last and so destroyed before the downloader, while the handlers write into it. The
    // reset in TearDown removes the downloader before that can matter.
    std::map<std::string, Record> _records;
};

TEST_F(DownloaderTest, CompleteFileIsRenamedIntoPlaceInNewFoldersAfterItsProgress) {
    const size_t size = 3000000;
    // Neither "packs" nor "deep" exists yet, so the downloader must create both folders.
    const fs::path target = _dir / "packs" / "deep" / "pack.zip";
    auto task = downloader().createDownloadFileTask(_server.url("/large/" + std::to_string(size)),
                                                    target.string(), "pack");
    EXPECT_EQ(task->identifier, "pack");
    EXPECT_EQ(task->storagePath, target.string());
    ASSERT_TRUE(allEnded({"pack"}));
    nettest::stepFrames(5);

    const Record& r = _records["pack"];
    ASSERT_EQ(r.count("success"), 1) << r.errorText;
    EXPECT_EQ(r.count("error"), 0);
    // Success has to be the final event: no progress may arrive once the file is reported as
    // complete.
    EXPECT_EQ(r.events.back(), "success");
    EXPECT_GE(r.count("progress"), 1);
    EXPECT_TRUE(r.totalsIncrease);
    EXPECT_TRUE(r.onEngineThread);
    // The pieces, the running total and the announced size must all come to 3,000,000.
    EXPECT_EQ(r.progressSum, static_cast<int64_t>(size));
    EXPECT_EQ(r.lastTotal, static_cast<int64_t>(size));
    EXPECT_EQ(r.lastExpected, static_cast<int64_t>(size));
    EXPECT_EQ(readFile(target), nettest::patternBody(size));
    // The data is collected under the target name plus ".tmp"; a finished download must have
    // renamed that file and not copied it.
    EXPECT_FALSE(fs::exists(target.string() + ".tmp"));
}

TEST_F(DownloaderTest, FailuresReportOneErrorAndLeaveTheOldFileAlone) {
    // Accepts the connection but sends an empty reply, which curl reports as CURLE_GOT_NOTHING.
    nettest::RawServer hangUp("");
    const fs::path blocker = _dir / "a-file";
    writeFile(blocker, "not a folder");
    struct Case {
        const char* id;
        std::string url;
        fs::path target;
        int code;
        // Zero means that the test does not check the internal code.
        int internal;
        bool oldFile;  // a file of an earlier download lies at the target
    };
    // The last two cases cannot have an old file: a path ending in a slash names no file, and
    // "a-file" is a plain file where a folder would be needed, which gives ENOTDIR.
    const std::vector<Case> cases = {
        {"not found", _server.url("/status/404"), _dir / "404.bin", DownloadTask::ERROR_IMPL_INTERNAL, 404,
         true},
        {"truncated", _server.url("/truncated"), _dir / "truncated.bin", DownloadTask::ERROR_IMPL_INTERNAL,
         CURLE_PARTIAL_FILE, true},
        {"dropped", hangUp.url("/"), _dir / "dropped.bin", DownloadTask::ERROR_IMPL_INTERNAL,
         CURLE_GOT_NOTHING, true},
        {"refused", "http://127.0.0.1:" + std::to_string(nettest::closedPort()) + "/", _dir / "refused.bin",
         DownloadTask::ERROR_IMPL_INTERNAL, CURLE_COULDNT_CONNECT, true},
        {"empty url", "", _dir / "empty.bin", DownloadTask::ERROR_INVALID_PARAMS, 0, true},
        {"folder path", _server.url("/echo"), fs::path(_dir.string() + "/folder/"),
         DownloadTask::ERROR_INVALID_PARAMS, 0, false},
        {"parent is a file", _server.url("/echo"), blocker / "x.bin", DownloadTask::ERROR_FILE_OP_FAILED,
         ENOTDIR, false},
    };
    std::vector<std::string> ids;
    for (const auto& c : cases) {
        // The old file must be in place before the task starts, so that an early truncation or
        // removal would be noticed.
        if (c.oldFile) writeFile(c.target, "old");
        // All cases share one downloader and overlap, so a failing task must not disturb the
        // others either.
        downloader().createDownloadFileTask(c.url, c.target.string(), c.id);
        ids.push_back(c.id);
    }
    ASSERT_TRUE(allEnded(ids));
    nettest::stepFrames(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const Record& r = _records[c.id];
        EXPECT_EQ(r.count("error"), 1);
        EXPECT_EQ(r.count("success"), 0);
        EXPECT_TRUE(r.onEngineThread);
        EXPECT_EQ(r.errorCode, c.code);
        if (c.internal != 0) {
            EXPECT_EQ(r.errorCodeInternal, c.internal);
        }
        EXPECT_NE(r.errorText, "");
        if (c.oldFile) {
            // New data may only replace the target after a complete transfer, so a failure leaves
            // the earlier download readable.
            EXPECT_EQ(readFile(c.target), "old");
        }
        EXPECT_FALSE(fs::exists(c.target.string() + ".tmp"));
    }
}

TEST_F(DownloaderTest, SeveralTasksTransferAtOnce) {
    // The server answers "together" only when four downloads are inside at the same time.
    std::vector<std::string> ids;
    // A downloader working one task at a time would never bring four requests together, and the
    // files would not contain the expected word.
    for (int i = 0; i < 4; ++i) {
        ids.push_back("task" + std::to_string(i));
        downloader().createDownloadFileTask(_server.url("/barrier/4"),
                                            (_dir / (ids.back() + ".txt")).string(), ids.back());
    }
    ASSERT_TRUE(allEnded(ids));
    nettest::stepFrames(5);
    for (const auto& id : ids) {
        SCOPED_TRACE(id);
        EXPECT_EQ(_records[id].count("success"), 1);
        EXPECT_EQ(readFile(_dir / (id + ".txt")), "together");
    }
}

TEST_F(DownloaderTest, ASecondTaskForAPathInUseIsRefusedAndThePathIsFreeAfterwards) {
    const fs::path target = _dir / "same.bin";
    downloader().createDownloadFileTask(_server.url("/large/100000"), target.string(), "first");
    // Started while the first task still holds the path. Two writers would share one temporary
    // file, so the later task is refused.
    downloader().createDownloadFileTask(_server.url("/large/5"), target.string(), "second");
    ASSERT_TRUE(allEnded({"first", "second"}));
    EXPECT_EQ(_records["first"].count("success"), 1);
    EXPECT_EQ(_records["second"].errorCode, DownloadTask::ERROR_INVALID_PARAMS);
    // The full 100,000 bytes show that the refusal did not touch the running download; the second
    // task would have left 5.
    EXPECT_EQ(readFile(target), nettest::patternBody(100000));

    // The same path is accepted again after the first task has ended, and the shorter file
    // replaces the longer one completely.
    downloader().createDownloadFileTask(_server.url("/large/5"), target.string(), "third");
    ASSERT_TRUE(allEnded({"third"}));
    EXPECT_EQ(_records["third"].count("success"), 1);
    EXPECT_EQ(readFile(target), nettest::patternBody(5));
}

TEST_F(DownloaderTest, NothingIsDeliveredAfterTheDownloaderIsDestroyed) {
    const fs::path target = _dir / "stalled.bin";
    downloader().createDownloadFileTask(_server.url("/stall"), target.string(), "stalled");
    downloader().createDownloadFileTask(_server.url("/large/5"), (_dir / "quick.bin").string(), "quick");
    // Waits until the request has reached the server, so the downloader is destroyed in the middle
    // of a real transfer and not before it began.
    ASSERT_TRUE(stepFramesUntil([&] { return _server.hits("/stall") == 1; }));
    _downloader.reset();  // returns although the server never answers
    // Lets the server go on, and the frames after it give a late callback the chance to show up.
    // Nothing is asserted about "quick", since it may or may not have finished before the reset.
    _server.releaseStalls();
    nettest::stepFrames(10);
    EXPECT_TRUE(_records["stalled"].events.empty());
    EXPECT_FALSE(fs::exists(target));
    // Destroying the downloader also removes the partial file of the transfer it cut off.
    EXPECT_FALSE(fs::exists(target.string() + ".tmp"));
}

}  // namespace
