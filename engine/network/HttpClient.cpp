#include "engine/network/HttpClient.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

#include "engine/network/CurlSupport.h"

namespace engine {
namespace network {

// What a worker needs of one request, copied on the engine thread when it is sent. `request`
// and `response` hold one reference each, released on the engine thread after delivery.
struct HttpClient::Job {
    HttpRequest* request = nullptr;
    HttpResponse* response = nullptr;
    unsigned long generation = 0;

    HttpRequest::Type type = HttpRequest::Type::GET;
    std::string url;
    std::vector<char> body;
    std::vector<std::string> headers;
    long connectTimeout = 30;
    long readTimeout = 60;
    size_t maxResponseSize = 0;
    std::string caFile;

    // Filled by the worker.
    bool tooLarge = false;
    std::vector<char> data;
    std::vector<char> header;
};

// Shared by the client, its workers and the functions queued for the engine thread, so that
// none of them outlives what it touches.
struct HttpClient::State {
    HttpClient* client = nullptr;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable immediateDone;
    std::deque<std::shared_ptr<Job>> queue;
    int immediateRunning = 0;
    std::atomic<bool> stopping{false};
    std::atomic<unsigned long> cancelGeneration{0};
    bool alive = true;  // engine thread only
};

namespace {

HttpClient* s_instance = nullptr;

bool isAbandoned(const HttpClient::State& state, const HttpClient::Job& job) {
    return state.stopping.load() || job.request->isCancelled() ||
           job.generation < state.cancelGeneration.load();
}

struct TransferContext {
    HttpClient::State* state;
    HttpClient::Job* job;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<TransferContext*>(user)->job;
    const size_t bytes = size * count;
    if (job->maxResponseSize != 0 && job->data.size() + bytes > job->maxResponseSize) {
        job->tooLarge = true;
        return 0;
    }
    job->data.insert(job->data.end(), data, data + bytes);
    return bytes;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<TransferContext*>(user)->job;
    const size_t bytes = size * count;
    // A status line starts the headers of a new response (a redirect or an interim reply).
    if (bytes >= 5 && std::memcmp(data, "HTTP/", 5) == 0) job->header.clear();
    job->header.insert(job->header.end(), data, data + bytes);
    return bytes;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* context = static_cast<TransferContext*>(user);
    return isAbandoned(*context->state, *context->job) ? 1 : 0;
}

void perform(HttpClient::State& state, HttpClient::Job& job) {
    HttpResponse* response = job.response;
    if (isAbandoned(state, job)) {
        response->setErrorBuffer("cancelled");
        return;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        response->setErrorBuffer("cannot create a transfer");
        return;
    }
    char errorText[CURL_ERROR_SIZE] = {0};
    TransferContext context{&state, &job};
    curl_slist* headers = nullptr;
    for (const auto& line : job.headers) headers = curl_slist_append(headers, line.c_str());
    headers = curl_slist_append(headers, "Expect:");

    detail::applyCommonOptions(curl, job.caFile);
    curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, job.connectTimeout);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, job.readTimeout);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &context);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &context);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &context);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    if (job.maxResponseSize != 0) {
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.maxResponseSize));
    }
    switch (job.type) {
        case HttpRequest::Type::GET:
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
            break;
        case HttpRequest::Type::POST:
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            break;
        case HttpRequest::Type::PUT:
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
            break;
        case HttpRequest::Type::DELETE:
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE");
            break;
        case HttpRequest::Type::UNKNOWN:
            break;
    }
    if (job.type != HttpRequest::Type::GET) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.body.empty() ? "" : job.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
    }

    const CURLcode result = curl_easy_perform(curl);
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);

    response->setResponseCode(code);
    response->setResponseData(job.data);
    response->setResponseHeader(job.header);
    if (result == CURLE_OK) {
        const bool ok = code >= 200 && code < 300;
        response->setSucceed(ok);
        if (!ok) response->setErrorBuffer("HTTP status " + std::to_string(code));
    } else if (job.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        response->setErrorBuffer("response larger than " + std::to_string(job.maxResponseSize) + " bytes");
    } else if (result == CURLE_ABORTED_BY_CALLBACK) {
        response->setErrorBuffer("cancelled");
    } else {
        response->setErrorBuffer(errorText[0] ? errorText : curl_easy_strerror(result));
    }
}

// Hands the finished job to the engine thread: the callback runs there unless the request was
// cancelled or the client destroyed in the meantime; the references are dropped there too.
void deliver(const std::shared_ptr<HttpClient::State>& state, const std::shared_ptr<HttpClient::Job>& job) {
    detail::performInEngineThread([state, job] {
        HttpRequest* request = job->request;
        HttpResponse* response = job->response;
        if (state->alive && !request->isCancelled() && job->generation >= state->cancelGeneration.load()) {
            const ccHttpRequestCallback callback = request->getCallback();
            if (callback) callback(state->client, response);
        }
        response->release();
        request->release();
    });
}

void workerLoop(std::shared_ptr<HttpClient::State> state) {
    for (;;) {
        std::shared_ptr<HttpClient::Job> job;
        {
            std::unique_lock<std::mutex> lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stopping.load() || !state->queue.empty(); });
            if (state->stopping.load()) return;
            job = state->queue.front();
            state->queue.pop_front();
        }
        perform(*state, *job);
        deliver(state, job);
    }
}

}  // namespace

HttpClient* HttpClient::getInstance() {
    if (!s_instance) s_instance = new HttpClient();
    return s_instance;
}

void HttpClient::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

HttpClient::HttpClient() : _state(std::make_shared<State>()) {
    detail::ensureCurlInitialised();
    _state->client = this;
}

HttpClient::~HttpClient() {
    _state->alive = false;
    std::deque<std::shared_ptr<Job>> pending;
    {
        std::lock_guard<std::mutex> lock(_state->mutex);
        _state->stopping.store(true);
        pending.swap(_state->queue);
    }
    _state->wake.notify_all();
    for (auto& worker : _workers) worker.join();
    {
        std::unique_lock<std::mutex> lock(_state->mutex);
        _state->immediateDone.wait(lock, [&] { return _state->immediateRunning == 0; });
    }
    for (auto& job : pending) {
        job->response->release();
        job->request->release();
    }
}

std::shared_ptr<HttpClient::Job> HttpClient::makeJob(HttpRequest* request) {
    auto job = std::make_shared<Job>();
    request->retain();
    job->request = request;
    job->response = new HttpResponse(request);
    job->generation = _state->cancelGeneration.load();
    job->type = request->getRequestType();
    job->url = request->getUrl();
    if (request->getRequestDataSize() > 0) {
        job->body.assign(request->getRequestData(),
                         request->getRequestData() + request->getRequestDataSize());
    }
    job->headers = request->getHeaders();
    job->connectTimeout = _timeoutForConnect;
    job->readTimeout = _timeoutForRead;
    job->maxResponseSize = _maxResponseSize;
    job->caFile = _sslCaFile;
    return job;
}

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    auto job = makeJob(request);
    {
        std::lock_guard<std::mutex> lock(_state->mutex);
        _state->queue.push_back(job);
        if (_workers.size() < static_cast<size_t>(kWorkerCount)) {
            _workers.emplace_back(workerLoop, _state);
        }
    }
    _state->wake.notify_one();
}

void HttpClient::sendImmediate(HttpRequest* request) {
    if (!request) return;
    auto job = makeJob(request);
    {
        std::lock_guard<std::mutex> lock(_state->mutex);
        ++_state->immediateRunning;
    }
    std::shared_ptr<State> state = _state;
    std::thread([state, job] {
        perform(*state, *job);
        deliver(state, job);
        std::lock_guard<std::mutex> lock(state->mutex);
        --state->immediateRunning;
        state->immediateDone.notify_all();
    }).detach();
}

void HttpClient::cancelAll() {
    _state->cancelGeneration.fetch_add(1);
}

}  // namespace network
}  // namespace engine
