/*
 * Gives network tests local servers with predictable behaviour and helpers that step the engine
 * while requests are in flight. The servers answer on their own threads while the test thread runs
 * Director::mainLoop through stepFrames or stepFramesUntil. Both servers let the system pick a
 * free port, so tests must build addresses with url(). Both constructors return only when
 * connections can be made, and both destructors join their thread before the members it uses are
 * destroyed.
 */
#pragma once

// HTTP servers on 127.0.0.1 for the network tests: a well-behaved one (cpp-httplib) with
// routes for status codes, echo, redirects, large, slow, stalled and truncated bodies and a
// meeting point for concurrent requests; and a raw socket that answers with fixed bytes and
// hangs up (for replies no HTTP server library would send).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "engine/base/Director.h"

namespace nettest {

// Deterministic body bytes of the "/large/<n>" route.
inline std::string patternBody(size_t size) {
    std::string body(size, '\0');
    // The bytes run 3, 10, 17 and so on and repeat only after 251 positions. That period does not
    // line up with buffer sizes that are powers of two, so a lost or repeated chunk changes the
    // body.
    for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>((i * 7 + 3) % 251);
    return body;
}

class LoopbackServer {
public:
    LoopbackServer() {
        // Runs before a route is chosen, so requests to unknown paths are counted too, and a
        // followed redirect counts once for each path. Returning Unhandled lets the normal routing
        // go on.
        _server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
            std::lock_guard<std::mutex> lock(_mutex);
            ++_hits[request.path];
            return httplib::Server::HandlerResponse::Unhandled;
        });
        auto echo = [](const httplib::Request& request, httplib::Response& response) {
            response.set_header("X-Echo", "yes");
            // Puts method, X-Test header and body on separate lines: a POST with X-Test "a" and
            // body "hi" comes back as "POST\na\nhi". A missing header leaves its line empty.
            response.set_content(
                request.method + "\n" + request.get_header_value("X-Test") + "\n" + request.body,
                "text/plain");
        };
        _server.Get("/echo", echo);
        _server.Post("/echo", echo);
        _server.Put("/echo", echo);
        _server.Delete("/echo", echo);
        _server.Get(R"(/status/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            response.status = std::stoi(request.matches[1]);
            // A 204 reply must not carry a body.
            if (response.status != 204)
                response.set_content("status " + request.matches[1].str(), "text/plain");
        });
        _server.Get("/redirect", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/echo", 302);
        });
        _server.Get("/redirect-file", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("file:///etc/hostname", 302);
        });
        _server.Get(R"(/large/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(patternBody(std::stoul(request.matches[1])), "application/octet-stream");
        });
        // One byte every 20 ms, with a Content-Length: slow but complete.
        _server.Get(R"(/trickle/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            const size_t size = std::stoul(request.matches[1]);
            // The library calls the provider again until the promised size has been written. With
            // one byte per call, /trickle/50 takes at least 50 * 20 ms = 1 s.
            response.set_content_provider(size, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                sink.write("x", 1);
                return true;
            });
        });
        // Promises 1000 bytes, sends 100, hangs up.
        _server.Get("/truncated", [](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(1000, "application/octet-stream",
                                          [](size_t offset, size_t, httplib::DataSink& sink) {
                                              // The second call comes with offset 100. Returning
                                              // false makes the library drop the connection
                                              // although 900 bytes are still owed.
                                              if (offset > 0) return false;
                                              const std::string part(100, 'p');
                                              sink.write(part.data(), part.size());
                                              return true;
                                          });
        });
        // Holds the reply until releaseStalls() (or 30 s).
        _server.Get("/stall", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock<std::mutex> lock(_mutex);
            // Waiting gives up the mutex, so other routes and hits() keep working meanwhile. The
            // predicate also covers a release that happened before this request arrived, which is
            // then answered at once.
            _stallWake.wait_for(lock, std::chrono::seconds(30), [this] { return _stallsReleased; });
            response.set_content("late", "text/plain");
        });
        // Answers "together" once <n> requests are inside at the same time, "alone" after 10 s.
        _server.Get(R"(/barrier/(\d+))",
                    [this](const httplib::Request& request, httplib::Response& response) {
                        const int count = std::stoi(request.matches[1]);
                        std::unique_lock<std::mutex> lock(_mutex);
                        // Remembered before arriving, so that a change of _barrierRound tells this
                        // request that its group is complete. For /barrier/2 the first request
                        // waits in round 0; the second resets the arrivals, moves to round 1 and
                        // wakes the first. The second finds its own condition already true and
                        // does not wait.
                        const int round = _barrierRound;
                        if (++_barrierArrived >= count) {
                            _barrierArrived = 0;
                            ++_barrierRound;
                            _barrierWake.notify_all();
                        }
                        const bool met = _barrierWake.wait_for(lock, std::chrono::seconds(10),
                                                               [&] { return _barrierRound != round; });
                        response.set_content(met ? "together" : "alone", "text/plain");
                    });

        _port = _server.bind_to_any_port("127.0.0.1");
        // listen_after_bind() blocks until stop(), so it needs a thread of its own. The loop below
        // holds the constructor back until the server runs.
        _thread = std::thread([this] { _server.listen_after_bind(); });
        while (!_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~LoopbackServer() {
        // Has to come before stop(): a handler still waiting in /stall would otherwise delay the
        // shutdown for up to 30 s.
        releaseStalls();
        _server.stop();
        _thread.join();
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }

    void releaseStalls() {
        std::lock_guard<std::mutex> lock(_mutex);
        // Never set back to false, so later /stall requests are not held either.
        _stallsReleased = true;
        _stallWake.notify_all();
    }

    int hits(const std::string& path) {
        std::lock_guard<std::mutex> lock(_mutex);
        // Looking up a path that was never requested inserts it with 0, which is why this method
        // is not const.
        return _hits[path];
    }

private:
    httplib::Server _server;
    std::thread _thread;
    int _port = 0;
    // Guards _hits, _stallsReleased and both barrier counters, which are shared by the handler
    // threads and the test thread.
    std::mutex _mutex;
    std::map<std::string, int> _hits;
    std::condition_variable _stallWake;
    bool _stallsReleased = false;
    std::condition_variable _barrierWake;
    int _barrierArrived = 0;
    int _barrierRound = 0;
};

// Reads each request's head, writes `reply` (possibly empty) and closes the connection.
class RawServer {
public:
    explicit RawServer(std::string reply) : _reply(std::move(reply)) {
        _socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 asks the system for a free port; getsockname() below reads back which one it
        // chose.
        address.sin_port = 0;
        ::bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(_socket, 16);
        socklen_t length = sizeof(address);
        ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
        // Started last, because serve() needs the listening socket.
        _thread = std::thread([this] { serve(); });
    }

    ~RawServer() {
        // serve() checks this flag between clients, so the join may wait for a poll to time out:
        // 20 ms when idle, up to 2 s with a silent client. The socket is closed only afterwards,
        // when serve() no longer uses it.
        _stop = true;
        _thread.join();
        ::close(_socket);
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }

private:
    void serve() {
        while (!_stop) {
            pollfd listening{_socket, POLLIN, 0};
            // The short timeout brings the loop back to its check of _stop even when nobody
            // connects.
            if (::poll(&listening, 1, 20) <= 0) continue;
            const int client = ::accept(_socket, nullptr, nullptr);
            if (client < 0) continue;
            std::string head;
            char buffer[1024];
            // The head may arrive in several pieces, so reading goes on until the blank line that
            // ends it. If the client closes or stays silent for 2 s, the loop gives up and the
            // reply is still sent.
            while (head.find("\r\n\r\n") == std::string::npos) {
                pollfd readable{client, POLLIN, 0};
                if (::poll(&readable, 1, 2000) <= 0) break;
                const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
                if (n <= 0) break;
                head.append(buffer, static_cast<size_t>(n));
            }
            // Without MSG_NOSIGNAL, writing to a client that has already gone would raise SIGPIPE
            // and end the test process. The result is dropped on purpose, since such a client
            // needs no answer.
            if (!_reply.empty()) (void)!::send(client, _reply.data(), _reply.size(), MSG_NOSIGNAL);
            ::close(client);
        }
    }

    std::string _reply;
    int _socket = -1;
    int _port = 0;
    // Written by the destroying thread and read by the serving one, so it has to be atomic.
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

// A port on which nothing listens (bound, then closed).
inline int closedPort() {
    // listen() is never called on this socket. It serves only to obtain a free port number from
    // the system.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

// Steps frames with a fixed dt until `done` holds, at most `maxFrames` frames (the short pause
// between frames lets the worker threads progress).
template <typename Done>
bool stepFramesUntil(Done done, int maxFrames = 20000) {
    // The condition is tested before each frame and once more after the last, so a condition that
    // already holds costs no frame. With the 1 ms pause the default limit lasts at least 20 s.
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (done()) return true;
        engine::Director::getInstance()->mainLoop(1.f / 60.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// Runs without a pause, so worker threads get no extra time here. Use stepFramesUntil to wait for
// a reply.
inline void stepFrames(int frames) {
    for (int i = 0; i < frames; ++i) engine::Director::getInstance()->mainLoop(1.f / 60.f);
}

}  // namespace nettest
