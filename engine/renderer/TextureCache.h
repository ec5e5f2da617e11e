#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

class Image;

// Textures by key. Textures loaded from files are keyed by their full path; a key given with an
// image is used as it is. Lookups by key also try the key's full path. Engine thread only, except
// that asynchronous loads decode on a worker thread.
//
// A picture that cannot be found is retried, with EngineConfig::isPictureReplaceWebp(), under its
// name up to the last point followed by ".webp" (".webp" appended when there is no point). A
// picture added at once that still cannot be found is replaced by EngineConfig::getDefaultEmptyPic()
// (with the same ".webp" retry), except when that is empty or the requested name is "(null).tiff".
class TextureCache : public Ref {
public:
    static TextureCache* getInstance();
    // Drops every texture and pending asynchronous load; the next getInstance() starts afresh.
    static void destroyInstance();

    // The cached or newly loaded texture of the file; nullptr when it cannot be loaded.
    Texture2D* addImage(const std::string& filepath);
    // A texture of the image under `key`; an existing texture of that key is returned as it is.
    Texture2D* addImage(Image* image, const std::string& key);
    // Decodes the file on a worker thread; `callback` runs on the engine thread (from
    // Director::mainLoop) with the texture, or with nullptr when the file cannot be loaded.
    // A cached texture is handed to the callback in the same way.
    void addImageAsync(const std::string& filepath, const std::function<void(Texture2D*)>& callback);
    // Asynchronous loads that ended without a texture, since the cache was made.
    int getAsyncFailureCount() const { return _asyncFailures; }
    // Asynchronous loads started and not yet called back.
    int getPendingAsyncCount() const { return _pendingAsync; }

    Texture2D* getTextureForKey(const std::string& key) const;
    // The key under which the texture is cached, or "".
    std::string getTextureFilePath(Texture2D* texture) const;

    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    // Removes the textures that nothing but the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();
    // Decodes the texture's file again into the same texture object; false when it is not cached
    // under a file or the file cannot be decoded.
    bool reloadTexture(const std::string& fileName);

    size_t getTextureCount() const { return _textures.size(); }
    std::string getCachedTextureInfo() const;

private:
    TextureCache();
    ~TextureCache() override;

    struct AsyncRequest {
        std::string fullPath;  // "" when the picture was not found
        std::function<void(Texture2D*)> callback;
        bool decode = false;     // false: answered from the cache (or a failure) without decoding
        Image* image = nullptr;  // decoded on the worker; owned by the request
        ~AsyncRequest();
    };

    // The full path of a picture, with the ".webp" retry; "" when not found.
    std::string resolvePicture(const std::string& name) const;
    Texture2D* findTexture(const std::string& key) const;
    Texture2D* loadFile(const std::string& fullPath);
    void workerLoop();
    void stopWorker();
    void ensurePolling();
    // Engine thread, every frame while loads are pending: hands finished loads to their callbacks.
    void deliverAsyncResults(float dt);

    std::unordered_map<std::string, Texture2D*> _textures;

    std::mutex _queueMutex;
    std::condition_variable _queueCondition;
    std::deque<std::shared_ptr<AsyncRequest>> _requests;  // waiting for the worker
    std::deque<std::shared_ptr<AsyncRequest>> _finished;  // waiting for the engine thread
    std::thread _worker;
    bool _stopWorker = false;
    int _asyncFailures = 0;
    int _pendingAsync = 0;
};

}  // namespace engine
