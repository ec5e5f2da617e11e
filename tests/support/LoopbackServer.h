/*
 * Runs a real HTTP server inside the test process, so network code can be tested over an actual
 * socket. The constructor picks a free port, starts a listening thread and returns once the server
 * is running; tests then add routes and build addresses from the chosen port. Each routed request
 * is logged on the server's side under a mutex shared with the readers on the test's side.
 */
#pragma once

// An HTTP server on 127.0.0.1 for tests of the network callers.

#include <httplib.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

// Routes are added per test and every request is counted by path.
class LoopbackServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    LoopbackServer() {
        // Runs before route matching, so requests without a route are logged too; Unhandled passes
        // them on to the routes. The query is left out of the count: "/a?x=1" counts under "/a"
        // but is listed as "GET /a?x=1".
        _server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
            std::lock_guard<std::mutex> lock(_mutex);
            ++_hits[request.path];
            _requests.push_back(request.method + " " + request.target);
            return httplib::Server::HandlerResponse::Unhandled;
        });
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        while (!_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        // Stopping makes the listen call return; without it the join would wait forever.
        _server.stop();
        _thread.join();
    }

    void get(const std::string& pattern, Handler handler) { _server.Get(pattern, std::move(handler)); }
    void post(const std::string& pattern, Handler handler) { _server.Post(pattern, std::move(handler)); }

    std::string host() const { return "127.0.0.1:" + std::to_string(_port); }
    std::string url(const std::string& path) const { return "http://" + host() + path; }
    int port() const { return _port; }

    int hits(const std::string& path) {
        std::lock_guard<std::mutex> lock(_mutex);
        // A path never requested gives 0, and the lookup inserts that entry, so this method cannot
        // be const.
        return _hits[path];
    }
    // "METHOD target" of every request, in arrival order.
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _requests;
    }

private:
    httplib::Server _server;
    std::thread _thread;
    int _port = 0;
    std::mutex _mutex;
    std::map<std::string, int> _hits;
    std::vector<std::string> _requests;
};

}  // namespace test_support
