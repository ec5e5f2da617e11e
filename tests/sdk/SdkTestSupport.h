#pragma once

// Shared pieces of the SDK tests: the temporary writable folder, the host JVM, a loopback HTTP
// server with per-test routes, and frame stepping.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/base/Director.h"
#include "support/LoopbackServer.h"

namespace sdk_test {

// Temporary writable folder of this run (ends with "/"); the engine's writable path points here.
const std::string& writableDir();
// A fresh empty folder below writableDir().
std::string freshDir(const std::string& name);

// Starts the host JVM once per process; false when it cannot run.
bool startJvm();
// Clears the Java side's records, answers and key store, and forgets the SDK's key-store caches.
void resetJavaSide();
// As after an app restart: the Java key store is read again from its file and the caches of
// the SDK records are dropped.
void restartJavaSide();

// Calls recorded by the host Java side.
std::string lastCall(const std::string& name);
int countCalls(const std::string& name);
void setAnswer(const std::string& name, const std::string& value);

// One frame of `dt` seconds.
inline void frame(float dt = 1.f / 60.f) {
    engine::Director::getInstance()->mainLoop(dt);
}

// Runs frames of zero length (no timer advances) until `done` holds or about five seconds of
// real time have passed, so replies of the network threads reach the engine thread.
inline bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 5000; ++i) {
        if (done()) return true;
        frame(0.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// Advances game time by `seconds` in frames of 1/60 s.
inline void advance(float seconds) {
    const int frames = static_cast<int>(seconds * 60.f + 0.5f);
    for (int i = 0; i < frames; ++i) frame();
}

// An HTTP server on 127.0.0.1; routes are added per test and every request is counted by path.
using test_support::LoopbackServer;

// Accepts connections and closes each one at once, without a reply; counts them.
class DroppingServer {
public:
    DroppingServer() {
        _socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(_socket, 16);
        socklen_t length = sizeof(address);
        ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] {
            while (!_stop) {
                pollfd listening{_socket, POLLIN, 0};
                if (::poll(&listening, 1, 20) <= 0) continue;
                const int client = ::accept(_socket, nullptr, nullptr);
                if (client < 0) continue;
                ++_accepted;
                ::close(client);
            }
        });
    }
    ~DroppingServer() {
        _stop = true;
        _thread.join();
        ::close(_socket);
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(_port); }
    int accepted() const { return _accepted; }

private:
    int _socket = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::atomic<int> _accepted{0};
    std::thread _thread;
};

}  // namespace sdk_test
