/*
 * Drives the HTTP client against servers running in the same process and checks what its callbacks
 * report. The fixture turns each request into an `Outcome`: `send` attaches the outcome as user
 * data, the callback copies the response into it, and the test steps engine frames until the
 * outcome is filled. Callbacks arrive only while frames are stepped, so a test that waits without
 * stepping would never see an answer. Outcomes must keep their address until their callback has
 * run or has been cancelled. The cases cover plain exchanges, faults, concurrency, cancellation,
 * shutdown and TLS checks.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackServer.h"
#include "engine/base/Director.h"
#include "engine/network/HttpClient.h"

using engine::network::HttpClient;
using engine::network::HttpRequest;
using engine::network::HttpResponse;
using nettest::LoopbackServer;
using nettest::stepFramesUntil;

namespace {

// What one request's callback saw; `calls` counts the callback's runs.
struct Outcome {
    int calls = 0;
    bool onEngineThread = false;
    bool succeed = false;
    long code = -1;
    std::string body;
    std::string headers;
    std::string error;
    std::string tag;
    void* userData = nullptr;
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Director::getInstance()->reset(); }

    void TearDown() override {
        // The client goes first because this runs before the fixture's members are destroyed, so
        // `_server` still exists while the transfers wind down.
        HttpClient::destroyInstance();
        nettest::stepFrames(2);  // drains the references handed back to the engine thread
    }

    // Steps frames until every request's callback has run at least once.
    static bool allAnswered(const std::vector<Outcome>& outcomes) {
        // A count above one also satisfies this predicate. Tests that need exactly one run
        // therefore step some more frames afterwards and compare `calls` with 1.
        return stepFramesUntil([&] {
            for (const auto& o : outcomes)
                if (o.calls == 0) return false;
            return true;
        });
    }

    // Sends one request whose callback fills `outcome`.
    void send(Outcome& outcome, const std::string& url, HttpRequest::Type type = HttpRequest::Type::GET,
              const std::string& body = "", const std::vector<std::string>& headers = {},
              bool immediate = false) {
        auto* request = new HttpRequest();
        request->setUrl(url);
        request->setRequestType(type);
        // With an empty body the request data is never set, so GET and DELETE cases go out without
        // touching it.
        if (!body.empty()) request->setRequestData(body.data(), body.size());
        request->setHeaders(headers);
        request->setTag("tag:" + url);
        // The callback finds its outcome through this raw pointer. Callers size their vectors
        // before the first send and never grow them, since a reallocation would leave the pointer
        // dangling.
        request->setUserData(&outcome);
        // Taken on the thread that calls `send`, which is also the one that steps the frames. The
        // callback compares it with the thread it runs on.
        const std::thread::id engineThread = std::this_thread::get_id();
        request->setResponseCallback([engineThread](HttpClient* client, HttpResponse* response) {
            auto* out = static_cast<Outcome*>(response->getHttpRequest()->getUserData());
            // Counted up while the other fields are overwritten, so a second delivery shows in
            // `calls` even when it carries the same data.
            ++out->calls;
            out->onEngineThread =
                std::this_thread::get_id() == engineThread && client == HttpClient::getInstance();
            out->succeed = response->isSucceed();
            out->code = response->getResponseCode();
            // Copied by range rather than as a C string, so zero bytes in a body survive and the
            // size checks see the real length.
            out->body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
            out->headers.assign(response->getResponseHeader()->begin(), response->getResponseHeader()->end());
            out->error = response->getErrorBuffer();
            out->tag = response->getHttpRequest()->getTag();
            out->userData = response->getHttpRequest()->getUserData();
        });
        if (immediate) {
            HttpClient::getInstance()->sendImmediate(request);
        } else {
            HttpClient::getInstance()->send(request);
        }
        // Requests are appended in sending order, which lets the cancel test address the latest
        // ones from the back. The `release` below gives up this function's own reference; from
        // then on the pointer is good only as long as the client keeps the request.
        _requests.push_back(request);
        request->release();
    }

    std::vector<HttpRequest*> _requests;  // not owned; alive until their delivery
    LoopbackServer _server;
};

// Runs a table of exchanges in parallel: everything is sent before the first wait, then each
// outcome is compared with the row of the same index. The echo path answers with the method, the
// `X-Test` header and the body on separate lines, so a POST with `hello` expects "POST\nhello\n"
// plus its data, while a request without header and body leaves "GET\n\n".
TEST_F(HttpClientTest, MethodsStatusCodesAndRedirectsAreDeliveredOnceOnTheEngineThread) {
    struct Case {
        const char* name;
        std::string path;
        HttpRequest::Type type;
        std::string body;
        std::vector<std::string> headers;
        bool succeed;
        long code;
        std::string expectedBody;
        std::string errorContains;
    };
    const std::vector<Case> cases = {
        {"get", "/echo", HttpRequest::Type::GET, "", {}, true, 200, "GET\n\n", ""},
        {"post with header",
         "/echo",
         HttpRequest::Type::POST,
         "act=3&data=%7B%7D",
         {"X-Test: hello"},
         true,
         200,
         "POST\nhello\nact=3&data=%7B%7D",
         ""},
        {"put", "/echo", HttpRequest::Type::PUT, "put-body", {}, true, 200, "PUT\n\nput-body", ""},
        {"delete", "/echo", HttpRequest::Type::DELETE, "", {}, true, 200, "DELETE\n\n", ""},
        {"no content", "/status/204", HttpRequest::Type::GET, "", {}, true, 204, "", ""},
        {"not found",
         "/status/404",
         HttpRequest::Type::GET,
         "",
         {},
         false,
         404,
         "status 404",
         "HTTP status 404"},
        {"server error",
         "/status/503",
         HttpRequest::Type::GET,
         "",
         {},
         false,
         503,
         "status 503",
         "HTTP status 503"},
        {"redirect followed", "/redirect", HttpRequest::Type::GET, "", {}, true, 200, "GET\n\n", ""},
    };
    std::vector<Outcome> outcomes(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        send(outcomes[i], _server.url(cases[i].path), cases[i].type, cases[i].body, cases[i].headers);
    }
    ASSERT_TRUE(allAnswered(outcomes));
    // All callbacks have run once by now. The extra frames give a duplicate delivery the chance to
    // appear before `calls` is compared with 1.
    nettest::stepFrames(5);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Outcome& o = outcomes[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(o.calls, 1);
        EXPECT_TRUE(o.onEngineThread);
        EXPECT_EQ(o.succeed, c.succeed);
        EXPECT_EQ(o.code, c.code);
        EXPECT_EQ(o.body, c.expectedBody);
        EXPECT_EQ(o.tag, "tag:" + _server.url(c.path));
        // The user data must come back as this very element's address, which also proves that
        // answers were not swapped between requests.
        EXPECT_EQ(o.userData, &o);
        if (c.errorContains.empty()) {
            EXPECT_EQ(o.error, "");
        } else {
            EXPECT_NE(o.error.find(c.errorContains), std::string::npos) << o.error;
        }
    }
    // Only the final response's headers are kept.
    const Outcome& redirected = outcomes.back();
    // `rfind` with position 0 can match only at the start, so this is a prefix test. It relies on
    // the redirect case being the last row of the table.
    EXPECT_EQ(redirected.headers.rfind("HTTP/1.1 200", 0), 0u) << redirected.headers;
    EXPECT_NE(redirected.headers.find("X-Echo: yes"), std::string::npos);
    EXPECT_EQ(redirected.headers.find("302"), std::string::npos);
}

// Each row pairs a URL with its own time-out and size bound. Failures must carry an error text,
// yet they may still report a status code and the part of the body that arrived: the truncated row
// expects code 200 and 100 bytes although it fails.
TEST_F(HttpClientTest, FaultsFailWithAnErrorTextAndLargeBodiesArriveWhole) {
    nettest::RawServer hangUp("");
    // The header promises 50 bytes but only the 9 of "only-part" follow, so the table expects a
    // failure with code 200 and a body of 9.
    nettest::RawServer shortReply("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nonly-part");
    const std::string refused = "http://127.0.0.1:" + std::to_string(nettest::closedPort()) + "/";
    struct Case {
        const char* name;
        std::string url;
        int readTimeout;
        // Zero sets no bound: the row with five trickled bytes runs with 0 and must succeed.
        size_t maxSize;
        bool succeed;
        long code;
        size_t bodySize;  // SIZE_MAX: not checked
        std::string errorContains;
    };
    // Marks rows whose body size is left unchecked, such as the transfer stopped for exceeding its
    // bound, where only the failure and its text matter.
    const size_t any = SIZE_MAX;
    const std::vector<Case> cases = {
        {"stalled server hits the read time-out", _server.url("/stall"), 1, 0, false, 0, 0, "timed out"},
        {"slow but complete", _server.url("/trickle/5"), 10, 0, true, 200, 5, ""},
        {"truncated body", _server.url("/truncated"), 10, 0, false, 200, 100, ""},
        {"raw reply shorter than its length", shortReply.url("/"), 10, 0, false, 200, 9, ""},
        {"connection dropped without reply", hangUp.url("/"), 10, 0, false, 0, 0, ""},
        {"connection refused", refused, 10, 0, false, 0, 0, ""},
        {"large body", _server.url("/large/5000000"), 30, HttpClient::kDefaultMaxResponseSize, true, 200,
         5000000, ""},
        {"body over the bound", _server.url("/large/2000000"), 30, 1000000, false, 200, any,
         "larger than 1000000"},
        {"redirect to a local file refused", _server.url("/redirect-file"), 10, 0, false, 302, any, ""},
        {"scheme other than http", "ftp://127.0.0.1/", 10, 0, false, 0, 0, ""},
    };
    std::vector<Outcome> outcomes(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        // The settings belong to the client, not to the request, and change before every send
        // while earlier requests may still be waiting. The expectations hold only if a request
        // keeps the values that were current when it was sent; otherwise the stalled row would not
        // get its short time-out nor the oversized row its bound.
        HttpClient::getInstance()->setTimeoutForRead(cases[i].readTimeout);
        HttpClient::getInstance()->setMaxResponseSize(cases[i].maxSize);
        send(outcomes[i], cases[i].url);
    }
    ASSERT_TRUE(allAnswered(outcomes));
    nettest::stepFrames(5);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Outcome& o = outcomes[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(o.calls, 1);
        EXPECT_EQ(o.succeed, c.succeed);
        EXPECT_EQ(o.code, c.code);
        if (c.bodySize != any) {
            EXPECT_EQ(o.body.size(), c.bodySize);
        }
        if (c.succeed) {
            EXPECT_EQ(o.error, "");
        } else {
            EXPECT_NE(o.error, "");
            // A row with no particular text expected passes here with any message, because
            // searching for an empty string succeeds at position 0. The check above still demands
            // a non-empty error.
            EXPECT_NE(o.error.find(c.errorContains), std::string::npos) << o.error;
        }
    }
    // Index 6 is the "large body" row, so inserting or moving rows before it means changing this
    // number too.
    EXPECT_EQ(outcomes[6].body, nettest::patternBody(5000000));
}

// A client that ran its requests one after another could never gather four at the barrier, so the
// body "together" is the proof of concurrency. Sending twice as many requests as there are workers
// also makes workers take a second request.
TEST_F(HttpClientTest, RequestsRunConcurrentlyAndEachCallbackRunsOnce) {
    // The server answers "together" only when four requests are inside at the same time.
    std::vector<Outcome> outcomes(2 * HttpClient::kWorkerCount);
    for (auto& outcome : outcomes) send(outcome, _server.url("/barrier/4"));
    ASSERT_TRUE(allAnswered(outcomes));
    nettest::stepFrames(5);
    for (const auto& o : outcomes) {
        EXPECT_EQ(o.calls, 1);
        EXPECT_EQ(o.body, "together");
        EXPECT_EQ(o.userData, &o);
    }
}

// Fills every worker with a stalled transfer, then sends one normal and one immediate request. The
// immediate one must finish while the normal one is still waiting, and the normal one must follow
// once the stalls are released.
TEST_F(HttpClientTest, SendImmediateDoesNotWaitBehindBusyWorkers) {
    std::vector<Outcome> stalled(HttpClient::kWorkerCount);
    for (auto& outcome : stalled) send(outcome, _server.url("/stall"));
    // Waiting for the server to count every stalled request proves that no worker is idle. Without
    // this step the queued request could be picked up at once and the later check for zero calls
    // would fail.
    ASSERT_TRUE(stepFramesUntil([&] { return _server.hits("/stall") == HttpClient::kWorkerCount; }));
    Outcome queued, immediate;
    send(queued, _server.url("/echo"));
    send(immediate, _server.url("/echo"), HttpRequest::Type::GET, "", {}, true);
    ASSERT_TRUE(stepFramesUntil([&] { return immediate.calls == 1; }));
    EXPECT_TRUE(immediate.succeed);
    EXPECT_TRUE(immediate.onEngineThread);
    // This must be read before the stalls are released, since afterwards the queued request is
    // free to run.
    EXPECT_EQ(queued.calls, 0);
    _server.releaseStalls();
    ASSERT_TRUE(stepFramesUntil([&] { return queued.calls == 1; }));
    ASSERT_TRUE(allAnswered(stalled));
    nettest::stepFrames(5);
    for (const auto& o : stalled) EXPECT_EQ(o.calls, 1);
    EXPECT_EQ(immediate.calls, 1);
}

// Covers both ways to cancel, each with one request sent to a stalling path and one sent after it.
// A later, uncancelled request must still succeed, which shows that cancelling does not disable
// the client.
TEST_F(HttpClientTest, NoCallbackRunsAfterItsRequestWasCancelled) {
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "cancelAll" : "request cancel");
        Outcome cancelledRunning, cancelledQueued;
        send(cancelledRunning, _server.url("/stall"));
        ASSERT_TRUE(stepFramesUntil([&] { return _server.hits("/stall") >= 1; }));
        send(cancelledQueued, _server.url("/echo"));
        if (all) {
            HttpClient::getInstance()->cancelAll();
        } else {
            // The last two entries are the stalled request and the echo request, in that order.
            // They are cancelled before any frame is stepped after the second send, so the unowned
            // pointers are still alive.
            _requests[_requests.size() - 2]->cancel();
            _requests[_requests.size() - 1]->cancel();
        }
        // Letting the stalled transfer end normally gives it a response to deliver, so a cancel
        // that did not hold would show up as a callback.
        _server.releaseStalls();
        Outcome later;
        send(later, _server.url("/echo"));
        ASSERT_TRUE(stepFramesUntil([&] { return later.calls == 1; }));
        // Destroying the client before stepping the last frames makes the zero counts final:
        // nothing can be posted afterwards, and whatever was posted earlier gets its chance to
        // run. The next pass then starts with a new client.
        HttpClient::destroyInstance();  // every worker has finished its request
        nettest::stepFrames(5);
        EXPECT_EQ(cancelledRunning.calls, 0);
        EXPECT_EQ(cancelledQueued.calls, 0);
        EXPECT_TRUE(later.succeed);
    }
}

TEST_F(HttpClientTest, DestroyingTheClientAbortsTransfersAndDropsTheirCallbacks) {
    HttpClient::getInstance()->setTimeoutForRead(5);
    Outcome running, queued;
    // Together with `running` these make exactly one stalled request per worker, so `queued` has
    // no worker to run on when the client is destroyed.
    std::vector<Outcome> fillers(HttpClient::kWorkerCount - 1);
    send(running, _server.url("/stall"));
    for (auto& filler : fillers) send(filler, _server.url("/stall"));
    send(queued, _server.url("/echo"));
    ASSERT_TRUE(stepFramesUntil([&] { return _server.hits("/stall") == HttpClient::kWorkerCount; }));
    HttpClient::destroyInstance();  // returns although the server never answers
    nettest::stepFrames(10);
    EXPECT_EQ(running.calls, 0);
    EXPECT_EQ(queued.calls, 0);
    for (const auto& o : fillers) EXPECT_EQ(o.calls, 0);

    // A new client starts with the default settings and works.
    EXPECT_EQ(HttpClient::getInstance()->getTimeoutForConnect(), 30);
    // The old client was set to 5 above, so reading 60 shows that the setting did not carry over.
    EXPECT_EQ(HttpClient::getInstance()->getTimeoutForRead(), 60);
    Outcome after;
    send(after, _server.url("/echo"));
    ASSERT_TRUE(stepFramesUntil([&] { return after.calls == 1; }));
    EXPECT_TRUE(after.succeed);
}

// A self-signed certificate for `name` made with the openssl tool; false when it is missing.
bool makeCertificate(const std::string& dir, const std::string& name, const std::string& altName) {
    // `-nodes` leaves the key without a passphrase, so the server can load it unattended. The
    // files are named after `name`, and the TLS test rebuilds the same paths from its table.
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=" + name +
                                " -addext subjectAltName=" + altName + " -keyout " + dir + "/" + name +
                                ".key -out " + dir + "/" + name + ".pem >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Three servers, one after another, separate the two checks a client makes. A self-signed
// certificate is its own issuer, so its file doubles as the CA file. In the last row the
// certificate is trusted but names another host than the address in the URL, so only the name
// check can refuse it.
TEST_F(HttpClientTest, HttpsChecksTheServerCertificateAndName) {
    // `mkdtemp` writes the final name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/http_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    if (!makeCertificate(dir, "127.0.0.1", "IP:127.0.0.1") ||
        !makeCertificate(dir, "elsewhere.example", "DNS:elsewhere.example")) {
        // The folder is removed first because `GTEST_SKIP` returns from the test.
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "no openssl tool";
    }
    struct Case {
        const char* name;
        std::string serverCertificate;
        std::string caFile;  // the client's trust
        bool succeed;
    };
    const std::vector<Case> cases = {
        {"trusted certificate for the address", "127.0.0.1", dir + "/127.0.0.1.pem", true},
        {"unknown issuer", "127.0.0.1", "", false},
        {"trusted certificate for another name", "elsewhere.example", dir + "/elsewhere.example.pem", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        httplib::SSLServer server((dir + "/" + c.serverCertificate + ".pem").c_str(),
                                  (dir + "/" + c.serverCertificate + ".key").c_str());
        server.Get("/hello", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("hello over tls", "text/plain");
        });
        // Binding before the thread starts makes the port known for the URL below, and the thread
        // only has to accept connections.
        const int port = server.bind_to_any_port("127.0.0.1");
        std::thread thread([&] { server.listen_after_bind(); });
        HttpClient::getInstance()->setSSLVerification(c.caFile);
        Outcome outcome;
        send(outcome, "https://127.0.0.1:" + std::to_string(port) + "/hello");
        // An `ASSERT` would return here with the thread still joinable, and destroying such a
        // `std::thread` terminates the program. `EXPECT` records the failure and goes on to `stop`
        // and `join`.
        EXPECT_TRUE(stepFramesUntil([&] { return outcome.calls == 1; }));
        // `listen_after_bind` blocks its thread until the server is stopped, so joining first
        // would hang.
        server.stop();
        thread.join();
        EXPECT_EQ(outcome.succeed, c.succeed) << outcome.error;
        EXPECT_EQ(outcome.body, c.succeed ? "hello over tls" : "");
        if (!c.succeed) {
            EXPECT_NE(outcome.error, "");
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
