/*
 * Runs the HTTP layer against a small server in the same process, and the form encoder by itself.
 * Requests leave through QuorvelNet, whose addresses come from QuorvelHosts, so the fixture points
 * the services at the loopback server before each test. The text sent with a request picks the
 * reply, and the server counts hits per text. A failed request waits as a timer of the engine's
 * scheduler, so tests pump frames and move the clock forward to let replies and re-sends happen.
 * Downloads have their own fixture, which can hold a reply back until the test releases it.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "SdkTestSupport.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "sdk/net/QuorvelHosts.h"
#include "sdk/net/QuorvelNet.h"
#include "sdk/net/UrlEncodeHelper.h"

namespace {

// pointHostsAt walks this table, so a service left out of it would keep its own host during the
// tests.
const QuorvelService kServices[] = {
    QuorvelService::HouseAds,  QuorvelService::Attribution,     QuorvelService::Reports,
    QuorvelService::AdConfig,  QuorvelService::LevelStatistics, QuorvelService::UserStatistics,
    QuorvelService::Retention,
};

void pointHostsAt(const std::string& host) {
    for (QuorvelService service : kServices) QuorvelHosts::getInstance()->setHost(service, host);
}

// These tests take one scheduler timer for one waiting re-send, which holds as long as nothing
// else schedules timers here. The reset of the director in SetUp gives a clean start.
size_t pendingTimers() {
    return engine::Director::getInstance()->getScheduler()->getTimerCount();
}

QuorvelNet* net() {
    return QuorvelNet::getInstance();
}

// Replies chosen by the request's "data" (GET) or by the body (POST).
void reply(const std::string& mode, int hit, httplib::Response& response) {
    if (mode == "ok") {
        response.set_content("{\"status\":1,\"list\":[]}", "application/json");
    } else if (mode == "zero") {
        response.set_content("{\"status\":0}", "application/json");
    } else if (mode == "garbage") {
        // The percent signs are there on purpose: the body has to come back letter for letter, so
        // it must not be used as a format string on the way.
        response.set_content("<html>oops %s %n", "text/html");
    } else if (mode == "404") {
        response.status = 404;
    } else if (mode == "slow") {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        response.set_content("{\"status\":1}", "application/json");
    } else if (mode == "flaky") {
        // Hits count from 1, so the first request of this mode gets a 500 and the second succeeds.
        if (hit < 2)
            response.status = 500;
        else
            response.set_content("{\"status\":1,\"n\":2}", "application/json");
    } else {
        // Any other text is echoed, which lets a test see exactly what the server received.
        response.set_content("echo:" + mode, "text/plain");
    }
}

class QuorvelNetTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance()->reset();
        auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            // A POST body is taken raw, while the GET parameter has been decoded by the server. An
            // echoed POST therefore still shows its percent escapes.
            const std::string mode =
                request.method == "POST" ? request.body : request.get_param_value("data");
            int hit;
            {
                // The lock covers the bookkeeping and not the reply. If it also covered reply(),
                // the 300 ms sleep of "slow" would block every other request and hits() as well.
                std::lock_guard<std::mutex> lock(_mutex);
                hit = ++_hitsByMode[mode];
                if (request.method == "POST") _posts.push_back(request.path + " " + request.body);
            }
            reply(mode, hit, response);
        };
        for (const char* path : {"/newPush/www/wwwroot/gateway.php", "/adsaccount/www/gateway.php",
                                 "/remain/www/wwwroot/gateway.php"})
            _server.get(path, handler);
        _server.post("/appfloor/selfpush/gameframe/www/wwwroot/gateway.php", handler);
        _server.post("/remain/www/wwwroot/gateway.php", handler);
        pointHostsAt(_server.host());
    }
    void TearDown() override {
        pointHostsAt("");
        engine::Director::getInstance()->reset();
    }

    // _results has no lock, unlike the hit counts, so this relies on the callback running on the
    // test's own thread. A new kind of callback must keep to that.
    QuorvelNetCallback record() {
        return [this](const std::string& result) { _results.push_back(result); };
    }

    // Lets replies arrive and re-sends fire until the callback has run; every re-send must wait
    // its full delay. Returns the number of re-sends.
    int settle(int delay) {
        int resends = 0;
        // The limit of ten rounds stops a request that would re-send forever. It lies well above
        // the largest retry count used here, which is 4.
        for (int guard = 0; guard < 10; ++guard) {
            // Either the callback has run or a re-send is waiting. If neither comes in time, the
            // check fails and the break below ends the loop.
            EXPECT_TRUE(sdk_test::waitFor([&] { return !_results.empty() || pendingTimers() > 0; }));
            if (!_results.empty() || pendingTimers() == 0) break;
            EXPECT_EQ(pendingTimers(), 1u);
            if (delay > 0) {
                // With a delay of 5 this moves the clock by 4.75 seconds, at which point the timer
                // must still be pending. A delay of 0 has no such window and skips the step.
                sdk_test::advance(static_cast<float>(delay) - 0.25f);
                EXPECT_EQ(pendingTimers(), 1u) << "re-sent before its delay";
            }
            // Step up to the re-send and no further, so that a quick reply to it cannot start
            // the next delay inside this window.
            for (int i = 0; i < 30 && pendingTimers() > 0; ++i) sdk_test::frame();
            EXPECT_EQ(pendingTimers(), 0u);
            ++resends;
        }
        return resends;
    }

    int hits(const std::string& mode) {
        std::lock_guard<std::mutex> lock(_mutex);
        // Indexing the map adds an unknown text with 0, so a text never sent reads as zero hits.
        return _hitsByMode[mode];
    }

    sdk_test::LoopbackServer _server;
    std::vector<std::string> _results;
    std::mutex _mutex;
    std::map<std::string, int> _hitsByMode;
    std::vector<std::string> _posts;  // "path body"
};

TEST_F(QuorvelNetTest, AddressesComeFromTheHostSettings) {
    struct Row {
        NET_ACT act;
        std::string path;
    };
    // Expected path and query per kind, to be put behind the host. Most kinds end in an open
    // "data=" for the caller's text, the daily report also opens a bracket, and the server time
    // request already carries its data. An empty path means that getUrl must return an empty
    // string.
    const std::vector<Row> rows = {
        {NET_ACT_HOUSE_AD_LIST, "/newPush/www/wwwroot/gateway.php?act=106&data="},
        {NET_ACT_HOUSE_AD_CLICK, "/newPush/www/wwwroot/gateway.php?act=105&data="},
        {NET_ACT_HOUSE_AD_TRACKING, "/adtrack/www/wwwroot/push/tracking.php?"},
        {NET_ACT_BEHAVIOUR_LEVEL, "/other/www/wwwroot/gateway.php?act=503&data="},
        {NET_ACT_AD_CONFIG, "/adsaccount/www/gateway.php?act=105&data="},
        {NET_ACT_AD_SHOW_DAY, "/other/www/wwwroot/testAdPosDay.php?"},
        {NET_ACT_LEVEL_RECORD, "/appfloor/selfpush/gameframe/www/wwwroot/gateway.php"},
        {NET_ACT_FREQUENT_CLICKER, "/other/www/wwwroot/gateway.php?act=301&data="},
        {NET_ACT_SERVER_TIME, "/remain/www/wwwroot/gateway.php?act=303&data=1&test=1"},
        {NET_ACT_DAILY_REPORT, "/remain/www/wwwroot/gateway.php?act=305&data=["},
        {NET_ACT_RETENTION_REPORT, "/remain/www/wwwroot/gateway.php"},
        // The statistics transport's kinds have no address here.
        {NET_ACT_USER_RECORD, ""},
        {NET_ACT_ATTRIBUTION, ""},
        {NET_ACT_UNUSED_25, ""},
    };
    const std::string dir = sdk_test::freshDir("hosts");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before loadFile opens it.
    std::ofstream(dir + "/hosts.ini")
        << "[hosts]\nhouseAds = ads.test:8080\nattribution = track.test\n"
           "reports = rep.test\nadConfig = conf.test\nlevelStatistics = lv.test\n"
           "userStatistics = us.test\nretention = ret.test\n"
           "[web]\nsite = https://maker.test/\n";
    ASSERT_TRUE(QuorvelHosts::getInstance()->loadFile(dir + "/hosts.ini"));
    const std::map<NET_ACT, std::string> hosts = {
        {NET_ACT_HOUSE_AD_LIST, "ads.test:8080"},  {NET_ACT_HOUSE_AD_CLICK, "ads.test:8080"},
        {NET_ACT_HOUSE_AD_TRACKING, "track.test"}, {NET_ACT_BEHAVIOUR_LEVEL, "rep.test"},
        {NET_ACT_AD_CONFIG, "conf.test"},          {NET_ACT_AD_SHOW_DAY, "rep.test"},
        {NET_ACT_LEVEL_RECORD, "lv.test"},         {NET_ACT_FREQUENT_CLICKER, "rep.test"},
        {NET_ACT_SERVER_TIME, "ret.test"},         {NET_ACT_DAILY_REPORT, "ret.test"},
        {NET_ACT_RETENTION_REPORT, "ret.test"},
    };
    for (const auto& row : rows) {
        const std::string expected = row.path.empty() ? "" : "http://" + hosts.at(row.act) + row.path;
        EXPECT_EQ(net()->getUrl(row.act), expected) << row.act;
    }
    EXPECT_EQ(QuorvelHosts::getInstance()->getWebSite(), "https://maker.test/");
    // A load that fails must leave the hosts read before it untouched, as the next check shows.
    EXPECT_FALSE(QuorvelHosts::getInstance()->loadFile(dir + "/missing.ini"));
    EXPECT_EQ(QuorvelHosts::getInstance()->getHost(QuorvelService::Reports), "rep.test");
}

TEST_F(QuorvelNetTest, StatusRulesRetriesAndTheSingleCallback) {
    // attempts counts the first send and the re-sends together, so a request that never succeeds
    // has retries + 1 of them.
    struct Case {
        NET_ACT act;
        std::string data;
        int retries, delay;
        std::string result;
        int attempts;
    };
    // The house ad kinds accept a reply only if its status is good: "zero" and "garbage" are
    // retried and end in failure. The ad config kind takes the same two bodies as they are at the
    // first attempt, and fails only on an HTTP error such as the 404 or the first reply of
    // "flaky".
    const std::vector<Case> cases = {
        {NET_ACT_HOUSE_AD_LIST, "ok", 1, 5, "{\"status\":1,\"list\":[]}", 1},
        {NET_ACT_HOUSE_AD_LIST, "zero", 1, 5, QUORVEL_NETWORK_FAIL, 2},
        {NET_ACT_HOUSE_AD_IMPRESSION, "garbage", 1, 5, QUORVEL_NETWORK_FAIL, 2},
        {NET_ACT_AD_CONFIG, "zero", 1, 5, "{\"status\":0}", 1},
        {NET_ACT_AD_CONFIG, "garbage", 1, 5, "<html>oops %s %n", 1},
        {NET_ACT_HOUSE_AD_CLICK, "404", 3, 5, QUORVEL_NETWORK_FAIL, 4},
        {NET_ACT_AD_CONFIG, "404", 0, 5, QUORVEL_NETWORK_FAIL, 1},
        {NET_ACT_HOUSE_AD_LIST, "slow", 0, 5, "{\"status\":1}", 1},
        {NET_ACT_SERVER_TIME, "", 2, 3, "echo:1", 1},  // its path carries "data=1"
        {NET_ACT_AD_CONFIG, "flaky", 2, 3, "{\"status\":1,\"n\":2}", 2},
        {NET_ACT_AD_CONFIG, "ok", 4, 0, "{\"status\":1,\"list\":[]}", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.act) + " " + c.data);
        _results.clear();
        const int hitsBefore = hits(c.data);
        const int otherBefore = hits("1");
        net()->sendHttp(c.act, c.data, record(), c.retries, c.delay);
        EXPECT_EQ(settle(c.delay), c.attempts - 1);
        ASSERT_EQ(_results.size(), 1u);
        EXPECT_EQ(_results[0], c.result);
        if (c.act == NET_ACT_SERVER_TIME) {
            EXPECT_EQ(hits("1") - otherBefore, 1);  // "data=1" of the path, answered as is
        } else {
            EXPECT_EQ(hits(c.data) - hitsBefore, c.attempts);
        }
        // Twelve seconds is longer than any delay in the table, so a surplus re-send would fire
        // now and a second callback would be noticed.
        sdk_test::advance(12.f);  // nothing further arrives
        EXPECT_EQ(_results.size(), 1u);
        // Clears the count so that a further "flaky" case would begin with its 500 again.
        _hitsByMode.erase("flaky");
    }
}

TEST_F(QuorvelNetTest, DroppedConnectionsAndMissingAddressesEndInFailure) {
    sdk_test::DroppingServer dropping;
    pointHostsAt(dropping.host());
    // One send and two re-sends make the three connections the server has to count. A connection
    // closed without a reply is handled like an HTTP error: retry first, then one failure.
    net()->sendHttp(NET_ACT_AD_CONFIG, "x", record(), 2, 1);
    EXPECT_EQ(settle(1), 2);
    EXPECT_EQ(_results, std::vector<std::string>{QUORVEL_NETWORK_FAIL});
    EXPECT_EQ(dropping.accepted(), 3);

    _results.clear();
    net()->sendHttp(NET_ACT_USER_RECORD, "data", record(), 0, 5);  // not a kind of this transport
    settle(5);
    EXPECT_EQ(_results, std::vector<std::string>{QUORVEL_NETWORK_FAIL});

    // An empty callback is never called, retries still run.
    pointHostsAt(_server.host());
    net()->sendHttp(NET_ACT_HOUSE_AD_LIST, "zero", QuorvelNetCallback(), 1, 2);
    // settle() cannot be used here because it waits for a result and this request delivers none.
    // Progress is read from the timer and from the server's hits instead.
    EXPECT_TRUE(sdk_test::waitFor([&] { return pendingTimers() == 1; }));
    sdk_test::advance(2.5f);
    EXPECT_TRUE(sdk_test::waitFor([&] { return hits("zero") == 2; }));
}

TEST_F(QuorvelNetTest, PendingResendsOfOneKindKeepTheirOwnTimers) {
    std::vector<std::string> first, second;
    // Both requests have the same kind and text, so a timer identified by those alone would let
    // the second replace the first. Two pending timers and four hits, two per request, show that
    // they stay apart.
    net()->sendHttp(
        NET_ACT_HOUSE_AD_LIST, "zero", [&](const std::string& r) { first.push_back(r); }, 1, 5);
    net()->sendHttp(
        NET_ACT_HOUSE_AD_LIST, "zero", [&](const std::string& r) { second.push_back(r); }, 1, 5);
    EXPECT_TRUE(sdk_test::waitFor([&] { return pendingTimers() == 2; }));
    sdk_test::advance(5.5f);
    // The callbacks refer to the two local vectors, so the test must not end before both have run.
    EXPECT_TRUE(sdk_test::waitFor([&] { return !first.empty() && !second.empty(); }));
    EXPECT_EQ(hits("zero"), 4);
    EXPECT_EQ(first, std::vector<std::string>{QUORVEL_NETWORK_FAIL});
    EXPECT_EQ(second, std::vector<std::string>{QUORVEL_NETWORK_FAIL});
}

TEST_F(QuorvelNetTest, PostSendsTheBodyAsItIsAndRetriesAsPost) {
    const std::string record =
        "act=203&data=[" + UrlEncodeHelper::url_encode("{\"level\":3,\"type\":31}") + "]&test=1";
    // The explicit length of 8 keeps the leading NUL, at which a plain literal would end. The echo
    // shows that the body is cut at the first NUL and otherwise arrives unchanged. this-> is
    // needed because the local string hides the method of the same name.
    net()->post(NET_ACT_LEVEL_RECORD, record + std::string("\0ignored", 8), this->record(), 1, 5);
    settle(5);
    EXPECT_EQ(_results, std::vector<std::string>{"echo:" + record});

    _results.clear();
    net()->post(NET_ACT_RETENTION_REPORT, "flaky", this->record(), 3, 5);
    // The 500 leads to one re-send. The two equal entries in _posts below prove that it went out
    // as a POST again with the same body, and not as a GET.
    EXPECT_EQ(settle(5), 1);
    EXPECT_EQ(_results, std::vector<std::string>{"{\"status\":1,\"n\":2}"});
    std::lock_guard<std::mutex> lock(_mutex);
    EXPECT_EQ(_posts, (std::vector<std::string>{
                          "/appfloor/selfpush/gameframe/www/wwwroot/gateway.php " + record,
                          "/remain/www/wwwroot/gateway.php flaky", "/remain/www/wwwroot/gateway.php flaky"}));
}

TEST(UrlEncodeHelperTest, EncodesLikeAFormAndDecodesBack) {
    struct Row {
        std::string plain, encoded;
    };
    // A space becomes "+", so a real plus has to become %2B to survive decoding. Letters, digits
    // and the marks - . _ ~ stay as they are, and text beyond ASCII is escaped byte by byte: the
    // two bytes of the accented letter give %C3%A9.
    const std::vector<Row> rows = {
        {"", ""},
        {"aZ09-._~", "aZ09-._~"},
        {"a b", "a+b"},
        {"x/y?z=1&w", "x%2Fy%3Fz%3D1%26w"},
        {"{\"k\":[1]}", "%7B%22k%22%3A%5B1%5D%7D"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"+%", "%2B%25"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(UrlEncodeHelper::url_encode(row.plain), row.encoded);
        EXPECT_EQ(UrlEncodeHelper::url_decode(row.encoded), row.plain);
    }
    // Lower-case hex digits are accepted, and a digit missing at the end counts as 0: "%4" is read
    // as 0x40.
    EXPECT_EQ(UrlEncodeHelper::url_decode("%2f%4"), std::string("/\x40", 2));
    // With both digits missing the result is a NUL byte, so the expected string needs its length
    // spelled out.
    EXPECT_EQ(UrlEncodeHelper::url_decode("a%"), std::string("a\0", 2));
}

// --- Downloads -------------------------------------------------------------------------------------

class QuorvelDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance()->reset();
        _dir = sdk_test::freshDir("downloads");
        _server.get("/files/pack.bin", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(200000, 'z'), "application/octet-stream");
        });
        _server.get("/files/held.bin", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock<std::mutex> lock(_mutex);
            // The predicate covers a release that came before the wait. The limit of ten seconds
            // lets the handler return even if no release ever comes.
            _wake.wait_for(lock, std::chrono::seconds(10), [this] { return _released; });
            response.set_content("held", "application/octet-stream");
        });
    }
    void TearDown() override {
        // Frees a handler that is still waiting, so that a test which stopped early does not keep
        // the server busy during teardown.
        release();
        engine::Director::getInstance()->reset();
    }
    void release() {
        std::lock_guard<std::mutex> lock(_mutex);
        _released = true;
        _wake.notify_all();
    }
    // Progress messages come through the same callback, so the last entry alone decides whether a
    // download is over.
    static bool ended(const std::vector<std::string>& results) {
        return !results.empty() &&
               (results.back() == QUORVEL_DOWNLOAD_SUCCESS || results.back() == QUORVEL_DOWNLOAD_FAIL);
    }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    sdk_test::LoopbackServer _server;
    std::string _dir;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _released = false;
};

TEST_F(QuorvelDownloadTest, ProgressThenSuccessAndTheFileIsThere) {
    std::vector<std::string> results;
    net()->downloadFile(
        _server.url("/files/pack.bin"), _dir + "/pack.bin",
        [&](const std::string& r) { results.push_back(r); }, "tag");
    ASSERT_TRUE(sdk_test::waitFor([&] { return ended(results); }));
    // Guards the size() - 2 below, which would wrap around with fewer than two results.
    ASSERT_GE(results.size(), 2u);
    EXPECT_EQ(results.back(), QUORVEL_DOWNLOAD_SUCCESS);
    const std::regex progress("DOWNLOAD_PROGRESS[0-9]{1,3}\\.[0-9]{2}");
    for (size_t i = 0; i + 1 < results.size(); ++i)
        EXPECT_TRUE(std::regex_match(results[i], progress)) << results[i];
    EXPECT_EQ(results[results.size() - 2], "DOWNLOAD_PROGRESS100.00");
    EXPECT_EQ(readFile(_dir + "/pack.bin"), std::string(200000, 'z'));
}

TEST_F(QuorvelDownloadTest, AUrlInFlightIsRefusedAndFreedWhenItEnds) {
    std::vector<std::string> first, second, third, other;
    const std::string url = _server.url("/files/held.bin");
    net()->downloadFile(
        url, _dir + "/held1.bin", [&](const std::string& r) { first.push_back(r); }, "");
    // The same URL is still held by the server, so this call is refused silently: its callback
    // never runs and its target file is not created.
    net()->downloadFile(
        url, _dir + "/held2.bin", [&](const std::string& r) { second.push_back(r); }, "");
    // Another URL is not affected. It finishes while the first is still held, so one download does
    // not block the next.
    net()->downloadFile(
        _server.url("/files/pack.bin"), _dir + "/other.bin",
        [&](const std::string& r) { other.push_back(r); }, "");
    ASSERT_TRUE(sdk_test::waitFor([&] { return ended(other); }));
    EXPECT_EQ(other.back(), QUORVEL_DOWNLOAD_SUCCESS);
    release();
    ASSERT_TRUE(sdk_test::waitFor([&] { return ended(first); }));
    EXPECT_EQ(first.back(), QUORVEL_DOWNLOAD_SUCCESS);
    EXPECT_TRUE(second.empty());
    EXPECT_FALSE(std::filesystem::exists(_dir + "/held2.bin"));

    // Free again after success, and after failure.
    net()->downloadFile(
        url, _dir + "/held3.bin", [&](const std::string& r) { third.push_back(r); }, "");
    ASSERT_TRUE(sdk_test::waitFor([&] { return ended(third); }));
    EXPECT_EQ(third.back(), QUORVEL_DOWNLOAD_SUCCESS);
    // The second round is the real check. Had the failure left the URL marked as in flight, this
    // download would be refused without a callback and the wait would time out. A missing file
    // reports the failure alone, with no progress before it.
    for (int round = 0; round < 2; ++round) {
        std::vector<std::string> failed;
        net()->downloadFile(
            _server.url("/files/missing.bin"), _dir + "/missing.bin",
            [&](const std::string& r) { failed.push_back(r); }, "");
        ASSERT_TRUE(sdk_test::waitFor([&] { return ended(failed); })) << round;
        EXPECT_EQ(failed, std::vector<std::string>{QUORVEL_DOWNLOAD_FAIL});
    }
}

}  // namespace
