/*
 * Tests the game's HTTP sender and downloader against a server on the local machine, and its
 * packing, scrambling and random helpers without one. The server picks its reply by the "data"
 * parameter, so a test chooses success, refusal or a body that is not gzip through what it sends.
 * Re-sends wait on the engine's scheduler, which the tests move forward by hand, so no real delay
 * passes for them. Hosts and the sender are singletons, so the fixture points the hosts at its own
 * server and takes them back afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "SdkTestSupport.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/codec/ZipUtils.h"
#include "sdk/Tool/QuorvelTool.h"
#include "sdk/net/QuorvelHosts.h"
#include "sdk/statistics/GameToolNet.h"

namespace {

GameToolNet* net() {
    return GameToolNet::getInstance();
}

std::string gzipped(const std::string& text) {
    std::string out;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in a
    // function that returns one.
    EXPECT_TRUE(engine::ZipUtils::gzipDeflate(text, out));
    return out;
}

class GameToolNetTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance()->reset();
        // Replies chosen by the "data" of the request.
        auto handler = [](const httplib::Request& request, httplib::Response& response) {
            const std::string data = request.get_param_value("data");
            if (data == "status1") {
                response.set_content(gzipped("{\"status\":1}"), "application/octet-stream");
            } else if (data == "plain-status1") {
                // The same JSON as for status1 but not packed, which shows how a sender that
                // expects gzip treats a plain body.
                response.set_content("{\"status\":1}", "application/json");
            } else if (data == "status0") {
                response.set_content(gzipped("{\"status\":0}"), "application/octet-stream");
            } else if (data == "large") {
                response.set_content(gzipped("{\"status\":1,\"pad\":\"" + std::string(100000, 'a') + "\"}"),
                                     "application/octet-stream");
            } else if (data == "text") {
                response.set_content(gzipped("any text at all"), "application/octet-stream");
            } else {
                response.set_content("as it came: " + data, "text/plain");
            }
        };
        // Both routes share one handler, but hits are counted by path. Paths without a route, such
        // as the /remain one, are never served here.
        _server.get("/statistics/www/wwwroot/gateway.php", handler);
        _server.get("/adtrack/www/wwwroot/gateway.php", handler);
        for (QuorvelService s :
             {QuorvelService::UserStatistics, QuorvelService::Attribution, QuorvelService::Retention})
            QuorvelHosts::getInstance()->setHost(s, _server.host());
    }
    void TearDown() override {
        // The hosts live in a singleton that outlasts the fixture, while _server goes away with
        // it, so its address must not stay behind.
        for (QuorvelService s :
             {QuorvelService::UserStatistics, QuorvelService::Attribution, QuorvelService::Retention})
            QuorvelHosts::getInstance()->setHost(s, "");
        engine::Director::getInstance()->reset();
    }

    // Sends and lets every re-send run; the outcome texts the callback received.
    std::vector<std::string> exchange(NET_ACT act, const std::string& data, int retries) {
        std::vector<std::string> results;
        net()->sendHttp(
            act, data, [&](const std::string& r) { results.push_back(r); }, retries, 5);
        auto* scheduler = engine::Director::getInstance()->getScheduler();
        for (int round = 0; round <= retries; ++round) {
            EXPECT_TRUE(
                sdk_test::waitFor([&] { return !results.empty() || scheduler->getTimerCount() > 0; }));
            if (!results.empty()) break;
            sdk_test::advance(5.5f);
        }
        // Moves past one more delay, so a re-send set by mistake shows up in the results or the
        // hit count. It also matters for lifetime: the callback writes to the local results and
        // must not run after the return.
        sdk_test::advance(6.f);
        return results;
    }

    // gtest builds a new fixture for each test, so each test gets its own server and its counts
    // start afresh.
    sdk_test::LoopbackServer _server;
};

TEST_F(GameToolNetTest, AddressTableHoldsOnlyItsKinds) {
    const std::string host = "http://" + _server.host();
    // Statistics addresses end in &data=, ready for the data to be appended. The attribution
    // address does not, so its data has to bring its own &data=, as a row of the next test does.
    EXPECT_EQ(net()->getUrl(NET_ACT_USER_RECORD), host + "/statistics/www/wwwroot/gateway.php?act=113&data=");
    EXPECT_EQ(net()->getUrl(NET_ACT_NETWORK_CHECK),
              host + "/statistics/www/wwwroot/gateway.php?act=115&data=");
    EXPECT_EQ(net()->getUrl(NET_ACT_ATTRIBUTION), host + "/adtrack/www/wwwroot/gateway.php?act=114");
    EXPECT_EQ(net()->getUrl(NET_ACT_ATTRIBUTION_LOG), host + "/remain/www/wwwroot/gateway.php?act=307");
    // Kinds without an entry in the table give an empty text, not an address without a path.
    for (NET_ACT act : {NET_ACT_HOUSE_AD_LIST, NET_ACT_AD_CONFIG, NET_ACT_LEVEL_RECORD, NET_ACT_SERVER_TIME})
        EXPECT_EQ(net()->getUrl(act), "") << act;
}

TEST_F(GameToolNetTest, GzipRepliesAndStatusRules) {
    struct Case {
        NET_ACT act;
        std::string data;
        int retries;
        std::string result;
        int attempts;
    };
    // 100000 equal characters pack to a tiny body, so inflating has to make room for far more than
    // it received.
    const std::string large = "{\"status\":1,\"pad\":\"" + std::string(100000, 'a') + "\"}";
    // The rule depends on the kind. A user record succeeds only with status 1 and is otherwise
    // sent again: status0 with one retry makes two attempts. Item counts take any text, even
    // status 0, at the first attempt. The network check accepts a body that does not unpack and
    // reports it as empty. Attribution hands over the body without unpacking it.
    const std::vector<Case> cases = {
        {NET_ACT_USER_RECORD, "status1", 0, "{\"status\":1}", 1},
        {NET_ACT_USER_RECORD, "plain-status1", 0, QUORVEL_NETWORK_FAIL, 1},  // not gzip: empty body
        {NET_ACT_USER_RECORD, "status0", 1, QUORVEL_NETWORK_FAIL, 2},
        {NET_ACT_USER_RECORD, "large", 0, large, 1},  // inflated to its end
        {NET_ACT_ITEM_COUNTS, "text", 3, "any text at all", 1},
        {NET_ACT_ITEM_COUNTS, "status0", 3, "{\"status\":0}", 1},
        {NET_ACT_NETWORK_CHECK, "plain-status1", 3, "", 1},
        {NET_ACT_ATTRIBUTION, "&data=[x]&test=1", 3, "as it came: [x]", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.act) + " " + c.data);
        // The server counts hits for the whole test, so the attempts of one row are the difference
        // before and after it.
        const int before = _server.hits(c.act == NET_ACT_ATTRIBUTION ? "/adtrack/www/wwwroot/gateway.php"
                                                                     : "/statistics/www/wwwroot/gateway.php");
        const auto results = exchange(c.act, c.data, c.retries);
        const int after = _server.hits(c.act == NET_ACT_ATTRIBUTION ? "/adtrack/www/wwwroot/gateway.php"
                                                                    : "/statistics/www/wwwroot/gateway.php");
        ASSERT_EQ(results.size(), 1u);
        // The size is compared first and the text only as a yes or no, so a failure does not print
        // 100000 characters.
        EXPECT_EQ(results[0].size(), c.result.size());
        EXPECT_TRUE(results[0] == c.result);
        EXPECT_EQ(after - before, c.attempts);
    }
}

TEST(GameToolNetScramble, FillersMayBeUpperCaseAndBothTransportsOpenIt) {
    std::set<char> fillers;
    const std::string text = "{\"uid\":\"u1\",\"days\":[" + std::string(3000, '1') + "]}";
    // Fillers are drawn at random, so it takes many rounds before the check for an upper-case
    // letter below can be relied on.
    for (int i = 0; i < 40; ++i) {
        const std::string out = GameToolNet::getInstance()->encrypt(text);
        // Plain base64 may contain both characters, and a + inside a query is commonly read as a
        // space.
        ASSERT_EQ(out.find_first_of("+/"), std::string::npos);
        // Every eleventh character, starting with the first, is a filler: positions 0, 11, 22 and
        // so on. Ten characters of content follow each one.
        for (size_t p = 0; p < out.size(); p += 11) {
            ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(out[p]))) << out[p];
            fillers.insert(out[p]);
        }
        ASSERT_EQ(QuorvelTool::getInstance()->decrypt(out), text);
        ASSERT_EQ(GameToolNet::getInstance()->decrypt(out), text);
    }
    EXPECT_TRUE(std::any_of(fillers.begin(), fillers.end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
    // Crosses the two classes the other way round: what QuorvelTool scrambles, GameToolNet must
    // open.
    EXPECT_EQ(GameToolNet::getInstance()->decrypt(QuorvelTool::getInstance()->encrypt(text)), text);

    std::string inflated;
    // gzip takes its input only up to the first NUL: of the five bytes given only "ab" is packed.
    // Binary data would be cut short in the same way.
    ASSERT_TRUE(engine::ZipUtils::inflateMemory(GameToolNet::getInstance()->gzip(std::string("ab\0cd", 5)),
                                                inflated));
    EXPECT_EQ(inflated, "ab");
    const auto bytes = GameToolNet::getInstance()->zip("hello");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), GameToolNet::getInstance()->gzip("hello"));
}

// Downloads hear only their outcome (no progress texts); a URL in flight is refused.
TEST_F(GameToolNetTest, DownloadsReportOnlyTheirOutcome) {
    _server.get("/files/pack.bin", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(200000, 'z'), "application/octet-stream");
    });
    const std::string dir = sdk_test::freshDir("gametool_downloads");
    std::vector<std::string> results, refused, failed;
    net()->downloadFile(
        _server.url("/files/pack.bin"), dir + "/pack.bin",
        [&](const std::string& r) { results.push_back(r); }, "");
    // Has to be started before the wait below, while the first download is still in flight. The
    // other target path shows that the URL alone decides the refusal, and the refused callback
    // hears nothing at all.
    net()->downloadFile(
        _server.url("/files/pack.bin"), dir + "/again.bin",
        [&](const std::string& r) { refused.push_back(r); }, "");
    ASSERT_TRUE(sdk_test::waitFor([&] { return !results.empty(); }));
    // Gives a late second callback time to arrive before the lists are compared.
    sdk_test::advance(0.1f);
    EXPECT_EQ(results, std::vector<std::string>{QUORVEL_DOWNLOAD_SUCCESS});
    EXPECT_TRUE(refused.empty());
    EXPECT_EQ(std::filesystem::file_size(dir + "/pack.bin"), 200000u);

    // The server has no route for this path, so the download must end in the failure text.
    net()->downloadFile(
        _server.url("/files/missing.bin"), dir + "/missing.bin",
        [&](const std::string& r) { failed.push_back(r); }, "");
    ASSERT_TRUE(sdk_test::waitFor([&] { return !failed.empty(); }));
    EXPECT_EQ(failed, std::vector<std::string>{QUORVEL_DOWNLOAD_FAIL});
}

TEST(GameToolNetScramble, OneShotInflateStopsAtItsBuffer) {
    const std::string packed = gzipped(std::string(1000, 'q'));
    // Exactly as large as the text, so the end of the stream has to be reported even when no byte
    // of room is left over.
    std::vector<unsigned char> out(1000);
    const auto* data = reinterpret_cast<const unsigned char*>(packed.data());
    EXPECT_EQ(gzDecompress(data, static_cast<int>(packed.size()), out.data(), 1000), 1 /* Z_STREAM_END */);
    EXPECT_EQ(std::string(out.begin(), out.end()), std::string(1000, 'q'));
    std::vector<unsigned char> small(10);
    // Ten bytes cannot hold the 1000, so the end of the stream is never reached and the result
    // must not claim it.
    EXPECT_NE(gzDecompress(data, static_cast<int>(packed.size()), small.data(), 10), 1);
    EXPECT_LT(gzDecompress(reinterpret_cast<const unsigned char*>("nope"), 4, out.data(), 1000), 0);
}

TEST(GameToolNetRandom, StringsUseSixtyTwoCharacters) {
    std::set<char> seen;
    for (int i = 0; i < 200; ++i) {
        for (char c : GameToolNet::getInstance()->randomString(20)) {
            ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c)));
            seen.insert(c);
        }
    }
    // 200 strings of 20 give 4000 draws. Only letters and digits were let through, and there are
    // 26 + 26 + 10 of them, so 62 means each one came up.
    EXPECT_EQ(seen.size(), 62u);
    EXPECT_EQ(GameToolNet::getInstance()->randomString(0), "");
    for (int i = 0; i < 100; ++i) {
        // Both bounds are included and the lower one may be negative: -2 to 2 allows five values.
        // The loop checks the range, not that both ends turn up.
        const int v = GameToolNet::getInstance()->randomIntEx(-2, 2);
        ASSERT_TRUE(v >= -2 && v <= 2);
    }
}

}  // namespace
