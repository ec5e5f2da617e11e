#pragma once

#include <curl/curl.h>

#include <functional>
#include <string>

namespace engine {
namespace network {
namespace detail {

// Process-wide libcurl set-up, done once before the first handle is made (thread-safe).
void ensureCurlInitialised();

// Options shared by every transfer of the engine: no signals, http and https only (also for
// redirects, at most 10 of them), peer and host certificates checked, optional CA bundle.
void applyCommonOptions(CURL* curl, const std::string& caFile);

// Queues `function` for the engine thread (the Director's scheduler).
void performInEngineThread(std::function<void()> function);

}  // namespace detail
}  // namespace network
}  // namespace engine
