/*
 * Sets up libcurl once per process, gives each handle it is passed the same basic limits and
 * passes work on to the engine thread.
 */
#include "engine/network/CurlSupport.h"

#include <mutex>

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"

namespace engine {
namespace network {
namespace detail {

void ensureCurlInitialised() {
    static std::once_flag once;
    // Callers that arrive while another thread runs the set-up wait inside call_once until it has
    // finished.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

void applyCommonOptions(CURL* curl, const std::string& caFile) {
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // An empty path keeps libcurl's own default CA bundle.
    if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
}

void performInEngineThread(std::function<void()> function) {
    Director::getInstance()->getScheduler()->performFunctionInEngineThread(std::move(function));
}

}  // namespace detail
}  // namespace network
}  // namespace engine
