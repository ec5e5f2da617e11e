/*
 * Posts forms with getStrFromServer to an HTTP server in the same process, then checks what
 * arrived and which callback ran. The handler runs on a server thread and notes the request under
 * a mutex, while callbacks are delivered as the test steps the engine's main loop. A test
 * therefore starts a request, steps frames until an Outcome changes, and only then reads both
 * sides. The callbacks hold a reference to their Outcome, so it has to live until the exchange is
 * over.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/base/Director.h"
#include "foundation/FormRequest.h"
#include "support/LoopbackServer.h"

namespace {

// A loopback server that records the last form post and answers with a fixed status and body.
class FormServer {
public:
    FormServer(int status, std::string body) : _status(status), _body(std::move(body)) {
        // The handler captures this, so the object must stay in place while the server runs.
        _server.post("/form", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> lock(_mutex);
                _contentType = req.get_header_value("Content-Type");
                // Counted apart from the value, because a client that sent the header twice would
                // still show a correct first value.
                _contentTypeCount = req.get_header_value_count("Content-Type");
                _requestBody = req.body;
                ++_requests;
            }
            // Status and body are set in the constructor and not changed afterwards, so they are
            // read without the lock.
            res.status = _status;
            res.set_content(_body, "text/plain");
        });
    }
    std::string url() const { return _server.url("/form"); }
    // The getters return copies made under the lock, since the handler may be writing from its own
    // thread.
    std::string contentType() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _contentType;
    }
    size_t contentTypeCount() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _contentTypeCount;
    }
    int requests() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _requests;
    }
    std::string requestBody() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _requestBody;
    }

private:
    int _status;
    std::string _body;
    std::mutex _mutex;
    std::string _contentType;
    size_t _contentTypeCount = 0;
    std::string _requestBody;
    int _requests = 0;
    // Last, so that the server stops before the fields its handler uses go.
    test_support::LoopbackServer _server;
};

// Counters instead of flags, so that a callback that runs twice is noticed. The text is that of
// the latest callback of either kind.
struct Outcome {
    int successes = 0;
    int failures = 0;
    std::string text;
};

// Steps frames until a callback has run (bounded).
void runFramesUntil(const Outcome& outcome) {
    // At least 5 ms per round makes the limit ten seconds or more. Reaching it is not reported
    // here, so callers have to check the counters themselves.
    for (int i = 0; i < 2000 && outcome.successes + outcome.failures == 0; ++i) {
        engine::Director::getInstance()->mainLoop(1.f / 60.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

class FormRequest : public ::testing::Test {
protected:
    void SetUp() override { engine::Director::getInstance()->reset(); }
    void TearDown() override { engine::Director::getInstance()->reset(); }

    static std::function<void(const std::string&)> onSuccess(Outcome& o) {
        return [&o](const std::string& text) {
            ++o.successes;
            o.text = text;
        };
    }
    static std::function<void(const std::string&)> onFailure(Outcome& o) {
        return [&o](const std::string& text) {
            ++o.failures;
            o.text = text;
        };
    }
};

}  // namespace

TEST_F(FormRequest, PostsActionAndEncodedJson) {
    struct Case {
        int act;
        json11::Json data;
        std::string body;
    };
    // Object keys come out sorted, so b precedes v although it was given second. The JSON has no
    // blanks after colons and commas, a space inside a value turns into +, and an empty Json is
    // sent as null.
    const Case cases[] = {
        {-1, json11::Json::object{{"a", 1}}, "act=-1&data=%7B%22a%22%3A1%7D"},
        {1, json11::Json::object{{"v", "x y"}, {"b", json11::Json::array{1, 2}}},
         "act=1&data=%7B%22b%22%3A%5B1%2C2%5D%2C%22v%22%3A%22x+y%22%7D"},
        {203, json11::Json(), "act=203&data=null"},
    };
    for (const auto& c : cases) {
        // A new server for each case keeps the recorded request and header count from mixing with
        // those of the case before.
        FormServer server(200, "{\"status\":1}");
        Outcome outcome;
        getStrFromServer(server.url(), c.data, c.act, onSuccess(outcome), onFailure(outcome));
        EXPECT_EQ(outcome.successes, 0);  // nothing runs before the engine thread gets the reply
        runFramesUntil(outcome);
        EXPECT_EQ(outcome.successes, 1);
        EXPECT_EQ(outcome.failures, 0);
        EXPECT_EQ(outcome.text, "{\"status\":1}");
        EXPECT_EQ(server.contentType(), "application/x-www-form-urlencoded");
        EXPECT_EQ(server.contentTypeCount(), 1u);
        EXPECT_EQ(server.requestBody(), c.body);
    }
}

TEST_F(FormRequest, FailuresReachOnFailure) {
    // The reply does arrive, but its status of 500 sends it to the failure callback.
    FormServer server(500, "oops");
    Outcome outcome;
    getStrFromServer(server.url(), json11::Json::object{}, 2, onSuccess(outcome), onFailure(outcome));
    runFramesUntil(outcome);
    EXPECT_EQ(outcome.successes, 0);
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_FALSE(outcome.text.empty());

    // Needs its own Outcome: the first one already counts a failure, so runFramesUntil would
    // return at once.
    Outcome refused;
    std::string deadUrl;
    {
        // The server stops at the end of this block, which leaves a loopback address where nothing
        // answers any more.
        FormServer gone(200, "");
        deadUrl = gone.url();
    }
    getStrFromServer(deadUrl, json11::Json::object{}, 2, onSuccess(refused), onFailure(refused));
    runFramesUntil(refused);
    EXPECT_EQ(refused.failures, 1);
    EXPECT_EQ(refused.successes, 0);
}

TEST_F(FormRequest, EmptyCallbacksAreSilent) {
    FormServer server(200, "fine");
    Outcome outcome;
    // Both exchanges succeed, each with one callback missing. The first must drop its reply
    // silently and not turn it into a failure.
    getStrFromServer(server.url(), json11::Json::object{}, 3, nullptr, onFailure(outcome));
    getStrFromServer(server.url(), json11::Json::object{}, 4, onSuccess(outcome), nullptr);
    runFramesUntil(outcome);
    // Give the silent exchange time to end as well.
    for (int i = 0; i < 200 && server.requests() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The loop above ends once both requests have reached the server. These frames let the silent
    // reply be delivered while outcome still exists, so a wrong callback would show in the counts.
    for (int i = 0; i < 50; ++i) {
        engine::Director::getInstance()->mainLoop(1.f / 60.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(server.requests(), 2);
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(outcome.failures, 0);
    EXPECT_EQ(outcome.text, "fine");
}
