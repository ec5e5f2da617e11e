/*
 * Maps keys to textures, holding one reference to each, and loads missing ones from files.
 * Synchronous loads resolve the name, decode and store in one call. Asynchronous ones resolve on
 * the engine thread, pass through _requests to a single worker that only decodes, and return
 * through _finished to a scheduled poll that creates the texture and runs the callback. The mutex
 * guards the two queues and the stop flag; the map and counters belong to the engine thread.
 * Returned pointers are borrowed, so a caller that keeps one must retain it.
 */
#include "engine/renderer/TextureCache.h"

#include <cstdio>

#include "engine/base/Director.h"
#include "engine/base/EngineConfig.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"

namespace engine {

namespace {

TextureCache* s_instance = nullptr;

const char kPollKey[] = "TextureCache::deliverAsyncResults";
const char kNullPicture[] = "(null).tiff";

// Only a point in the last path component starts the extension.
std::string webpNameFor(const std::string& name) {
    // For "ui/hero.png" the point at 7 lies after the slash at 2, giving "ui/hero.webp". For
    // "ui.v2/hero" the point at 2 lies before the slash at 5, so the name is kept whole and
    // becomes "ui.v2/hero.webp".
    size_t dot = name.rfind('.');
    size_t slash = name.rfind('/');
    bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? name.substr(0, dot) : name) + ".webp";
}

}  // namespace

TextureCache::AsyncRequest::~AsyncRequest() {
    // Covers requests dropped before delivery as well as delivered ones, since a texture does not
    // take over the image.
    if (image) image->release();
}

TextureCache* TextureCache::getInstance() {
    if (!s_instance) s_instance = new TextureCache();
    return s_instance;
}

void TextureCache::destroyInstance() {
    if (!s_instance) return;
    TextureCache* cache = s_instance;
    // Cleared before the release, so getInstance() no longer hands out a cache that is being torn
    // down.
    s_instance = nullptr;
    cache->release();
}

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
    // The worker must be joined first: after that no other thread touches the queues, and they can
    // be cleared without the lock. The poll is unscheduled because its lambda captures this
    // object.
    stopWorker();
    if (Scheduler* scheduler = Director::getInstance()->getScheduler()) scheduler->unschedule(kPollKey, this);
    _requests.clear();
    _finished.clear();
    removeAllTextures();
}

std::string TextureCache::resolvePicture(const std::string& name) const {
    if (name.empty()) return "";
    FileUtils* files = FileUtils::getInstance();
    std::string fullPath = files->findFullPath(name);
    if (fullPath.empty() && EngineConfig::isPictureReplaceWebp())
        fullPath = files->findFullPath(webpNameFor(name));
    if (fullPath.empty()) log("TextureCache: picture %s not found", name.c_str());
    return fullPath;
}

Texture2D* TextureCache::findTexture(const std::string& key) const {
    auto it = _textures.find(key);
    return it == _textures.end() ? nullptr : it->second;
}

Texture2D* TextureCache::loadFile(const std::string& fullPath) {
    // Keyed by full path, so different relative names that resolve to one file share a texture.
    if (Texture2D* cached = findTexture(fullPath)) return cached;
    Image* image = new Image();
    Texture2D* texture = nullptr;
    if (image->initWithImageFile(fullPath)) {
        texture = new Texture2D();
        if (texture->initWithImage(image)) {
            texture->setPath(fullPath);
            // The map takes over the reference that came with new; there is no extra retain for
            // the caller.
            _textures[fullPath] = texture;
        } else {
            texture->release();
            texture = nullptr;
        }
    }
    if (!texture) log("TextureCache: cannot decode %s", fullPath.c_str());
    image->release();
    return texture;
}

Texture2D* TextureCache::addImage(const std::string& filepath) {
    if (filepath.empty()) return nullptr;
    std::string fullPath = resolvePicture(filepath);
    if (fullPath.empty()) {
        std::string fallback = EngineConfig::getDefaultEmptyPic();
        if (fallback.empty() || filepath == kNullPicture) return nullptr;
        // The fallback is resolved once and not replaced in turn, so a missing fallback ends in
        // nullptr instead of a loop. The result is cached under the fallback's path, not the
        // requested name.
        fullPath = resolvePicture(fallback);
        if (fullPath.empty()) return nullptr;
    }
    return loadFile(fullPath);
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    if (!image || key.empty()) return nullptr;
    if (Texture2D* cached = findTexture(key)) return cached;
    Texture2D* texture = new Texture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    _textures[key] = texture;
    return texture;
}

void TextureCache::addImageAsync(const std::string& filepath,
                                 const std::function<void(Texture2D*)>& callback) {
    auto request = std::make_shared<AsyncRequest>();
    request->fullPath = resolvePicture(filepath);
    request->callback = callback;
    // False both for a picture that was not found and for one already cached; neither needs the
    // worker.
    request->decode = !request->fullPath.empty() && !findTexture(request->fullPath);
    ++_pendingAsync;
    ensurePolling();
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        if (request->decode) {
            _requests.push_back(request);
            // The thread is started by the first load that needs decoding and then reused for
            // later ones.
            if (!_worker.joinable()) {
                _stopWorker = false;
                _worker = std::thread(&TextureCache::workerLoop, this);
            }
        } else {
            // Queued rather than called back at once, so the callback does not run inside
            // addImageAsync() even for a cached texture.
            _finished.push_back(request);
        }
    }
    _queueCondition.notify_one();
}

void TextureCache::workerLoop() {
    for (;;) {
        std::shared_ptr<AsyncRequest> request;
        {
            std::unique_lock<std::mutex> lock(_queueMutex);
            // The predicate covers spurious wake-ups and requests queued before the wait began. A
            // stop request wins over waiting work, which is then left undecoded.
            _queueCondition.wait(lock, [this] { return _stopWorker || !_requests.empty(); });
            if (_stopWorker) return;
            request = _requests.front();
            _requests.pop_front();
        }
        // The image is made and dropped here only; the engine thread takes it over after the queue
        // hand-off, so its reference count is never touched by two threads at once.
        Image* image = new Image();
        // Decoding runs without the lock, so the engine thread can go on queueing and collecting
        // loads meanwhile.
        if (!image->initWithImageFile(request->fullPath)) {
            delete image;
            image = nullptr;
        }
        std::lock_guard<std::mutex> lock(_queueMutex);
        // Set under the lock and before the request enters _finished, so the engine thread sees
        // the completed image when it takes the request.
        request->image = image;
        _finished.push_back(request);
    }
}

void TextureCache::stopWorker() {
    {
        // Changing the flag under the mutex prevents a lost wake-up between the worker's check and
        // its wait. The join then lasts until any decode in progress has finished.
        std::lock_guard<std::mutex> lock(_queueMutex);
        _stopWorker = true;
    }
    _queueCondition.notify_all();
    if (_worker.joinable()) _worker.join();
}

void TextureCache::ensurePolling() {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // One poll serves all pending loads; the check keeps a second load from scheduling it again.
    if (scheduler && !scheduler->isScheduled(kPollKey, this))
        scheduler->schedule([this](float dt) { deliverAsyncResults(dt); }, this, 0.f, false, kPollKey);
}

void TextureCache::deliverAsyncResults(float) {
    std::deque<std::shared_ptr<AsyncRequest>> finished;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        // Taking the whole queue lets callbacks run without the lock. A callback may call
        // addImageAsync(), which locks the same non-recursive mutex and would otherwise deadlock.
        finished.swap(_finished);
    }
    for (auto& request : finished) {
        Texture2D* texture = nullptr;
        // Looked up again because the file may have been cached since the request was made. Two
        // requests for one file can both be decoded; the second then gets the first one's texture
        // and its own image is dropped.
        if (!request->fullPath.empty()) texture = findTexture(request->fullPath);
        if (!texture && request->image) {
            texture = new Texture2D();
            if (texture->initWithImage(request->image)) {
                texture->setPath(request->fullPath);
                _textures[request->fullPath] = texture;
            } else {
                texture->release();
                texture = nullptr;
            }
        }
        if (!texture) {
            ++_asyncFailures;
            if (!request->fullPath.empty()) log("TextureCache: cannot decode %s", request->fullPath.c_str());
        }
        // Lowered before the callback, so a callback that reads the count no longer sees its own
        // load.
        --_pendingAsync;
        if (request->callback) {
            if (texture) texture->retain();  // the callback may remove it from the cache
            request->callback(texture);
            if (texture) texture->release();
        }
    }
    // Checked after the callbacks, since one of them may have started another load that still
    // needs the poll.
    if (_pendingAsync == 0) {
        if (Scheduler* scheduler = Director::getInstance()->getScheduler())
            scheduler->unschedule(kPollKey, this);
    }
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    // The key as given wins over its full path, so a texture added with an image under that key is
    // found first.
    if (Texture2D* texture = findTexture(key)) return texture;
    std::string fullPath = FileUtils::getInstance()->findFullPath(key);
    return fullPath.empty() ? nullptr : findTexture(fullPath);
}

std::string TextureCache::getTextureFilePath(Texture2D* texture) const {
    for (const auto& kv : _textures)
        if (kv.second == texture) return kv.first;
    return "";
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second == texture) {
            it->second->release();
            // erase() returns the next valid iterator; incrementing the erased one would be
            // undefined.
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = _textures.find(key);
    if (it == _textures.end()) {
        std::string fullPath = FileUtils::getInstance()->findFullPath(key);
        if (!fullPath.empty()) it = _textures.find(fullPath);
    }
    if (it == _textures.end()) return;
    it->second->release();
    _textures.erase(it);
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 is the cache's own reference, so nobody else has retained the texture.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    // Gives up only the cache's references; textures retained elsewhere live on but can no longer
    // be found here.
    for (auto& kv : _textures) kv.second->release();
    _textures.clear();
}

bool TextureCache::reloadTexture(const std::string& fileName) {
    std::string fullPath = FileUtils::getInstance()->findFullPath(fileName);
    Texture2D* texture = fullPath.empty() ? nullptr : findTexture(fullPath);
    if (!texture) return false;
    Image* image = new Image();
    // A failed decode short-circuits before the texture is touched. On success the same object is
    // refilled, so those holding it see the new size and format.
    bool ok = image->initWithImageFile(fullPath) && texture->initWithImage(image);
    image->release();
    return ok;
}

std::string TextureCache::getCachedTextureInfo() const {
    std::string info;
    size_t totalBytes = 0;
    for (const auto& kv : _textures) {
        const Texture2D* t = kv.second;
        // The cast makes the product size_t from the start, avoiding int overflow. A 256 x 256
        // texture at 32 bits gives 262144 bytes, shown as 256 KB.
        size_t bytes = size_t(t->getPixelsWide()) * t->getPixelsHigh() *
                       Texture2D::getBitsPerPixelForFormat(t->getPixelFormat()) / 8;
        totalBytes += bytes;
        char line[512];
        std::snprintf(line, sizeof(line), "\"%s\" rc=%u id=%u %d x %d @ %d bpp => %zu KB\n", kv.first.c_str(),
                      t->getReferenceCount(), t->getName(), t->getPixelsWide(), t->getPixelsHigh(),
                      Texture2D::getBitsPerPixelForFormat(t->getPixelFormat()), bytes / 1024);
        info += line;
    }
    char total[128];
    // The total is summed in bytes before dividing, so small textures that each show 0 KB still
    // count towards it.
    std::snprintf(total, sizeof(total), "TextureCache: %zu textures, %zu KB\n", _textures.size(),
                  totalBytes / 1024);
    return info + total;
}

}  // namespace engine
