#include "engine/assets/TextureCache.h"

#include "engine/assets/FileUtils.h"
#include "engine/assets/PixelFile.h"
#include "engine/director/Director.h"
#include "engine/render/Texture.h"

#include <SDL.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

struct TextureCache::Delivered {
    std::unordered_map<std::string, RefPtr<Texture>> textures; // by full path; main thread only

    std::mutex waitMutex; // guards waiting (see Answer's destructor); never held while calling back
    std::unordered_map<std::string, std::vector<LoadedCallback>> waiting; // decodes in flight

    Texture* find(const std::string& key) const {
        const auto it = textures.find(key);
        return it == textures.end() ? nullptr : it->second.get();
    }

    // Caches `surface` (taking it) unless a synchronous load got there first; frees it otherwise.
    Texture* adopt(const std::string& key, SDL_Surface* surface) {
        if (Texture* cached = find(key)) {
            releaseSurface(surface);
            return cached;
        }
        RefPtr<Texture> texture = Texture::createWithSurface(surface);
        if (!texture) return nullptr;
        textures[key] = texture;
        return texture.get();
    }

    // Adds a callback; true when it is the first for `key` (a decode must be queued).
    bool wait(const std::string& key, LoadedCallback callback) {
        std::lock_guard lock(waitMutex);
        auto& callbacks = waiting[key];
        callbacks.push_back(std::move(callback));
        return callbacks.size() == 1;
    }

    std::vector<LoadedCallback> takeWaiting(const std::string& key) {
        std::lock_guard lock(waitMutex);
        const auto it = waiting.find(key);
        if (it == waiting.end()) return {};
        std::vector<LoadedCallback> callbacks = std::move(it->second);
        waiting.erase(it);
        return callbacks;
    }
};

// One decode's result on its way to the main thread. Delivered at most once. If the queue drops it
// without running it (a test reset clears the director's queue), its destructor forgets the wait, so
// the next request for the path decodes again instead of joining a wait no answer will end.
class TextureCache::Answer {
public:
    Answer(std::weak_ptr<Delivered> cache, std::string key, SDL_Surface* surface)
        : cache_(std::move(cache)), key_(std::move(key)), surface_(surface) {}
    ~Answer() {
        releaseSurface(surface_);
        if (delivered_) return;
        if (const std::shared_ptr<Delivered> cache = cache_.lock()) cache->takeWaiting(key_);
    }
    Answer(const Answer&) = delete;
    Answer& operator=(const Answer&) = delete;

    // Main thread.
    void deliver() {
        if (delivered_) return;
        delivered_ = true;
        const std::shared_ptr<Delivered> cache = cache_.lock();
        if (!cache) return; // the cache is gone; nobody is waiting any more
        Texture* texture =
            surface_ ? cache->adopt(key_, std::exchange(surface_, nullptr)) : cache->find(key_);
        // Taken out first: a callback may ask for the same path again.
        for (const LoadedCallback& callback : cache->takeWaiting(key_))
            callback(texture);
    }

private:
    std::weak_ptr<Delivered> cache_;
    std::string key_;
    SDL_Surface* surface_; // owned until adopted
    bool delivered_ = false;
};

TextureCache::TextureCache()
    : TextureCache([](std::function<void()> closure) {
          Director::getInstance().runOnMainThread(std::move(closure));
      }) {}

TextureCache::TextureCache(Poster post) : post_(std::move(post)), delivered_(std::make_shared<Delivered>()) {}

TextureCache::~TextureCache() {
    stopLoader();
}

Texture* TextureCache::addImage(const std::string& path) {
    const std::string key = FileUtils::getInstance().fullPathForFilename(path);
    if (Texture* cached = delivered_->find(key)) return cached;
    SDL_Surface* surface = loadPicture(key);
    return surface ? delivered_->adopt(key, surface) : nullptr;
}

void TextureCache::addImageAsync(const std::string& path, LoadedCallback callback) {
    const std::string key = FileUtils::getInstance().fullPathForFilename(path);
    if (Texture* cached = delivered_->find(key)) {
        post_(
            [texture = RefPtr<Texture>(cached), callback = std::move(callback)] { callback(texture.get()); });
        return;
    }
    if (!delivered_->wait(key, std::move(callback))) return; // joins the decode already queued

    std::lock_guard lock(mutex_);
    requests_.push_back({nextSerial_++, key});
    while (loaders_.size() < kLoaderThreads)
        loaders_.emplace_back([this] { loaderMain(); });
    wake_.notify_one();
}

Texture* TextureCache::getTextureForKey(const std::string& path) const {
    return delivered_->find(FileUtils::getInstance().fullPathForFilename(path));
}

void TextureCache::removeAllTextures() {
    delivered_->textures.clear();
}

void TextureCache::stopLoader() {
    {
        std::lock_guard lock(mutex_);
        if (loaders_.empty()) return;
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& loader : loaders_)
        loader.join();
    std::lock_guard lock(mutex_);
    loaders_.clear();
    stopping_ = false;
    // Requests that never started still get their answer, after those of the decodes that ran.
    for (Request& request : requests_)
        decoded_.emplace(request.serial, Decoded{std::move(request.key), nullptr});
    requests_.clear();
    postAnswersInOrder();
    idle_.notify_all();
}

bool TextureCache::waitUntilIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, limit,
                          [this] { return requests_.empty() && decoding_ == 0 && decoded_.empty(); });
}

void TextureCache::loaderMain() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !requests_.empty(); });
        if (stopping_) break;
        Request request = std::move(requests_.front());
        requests_.pop_front();
        ++decoding_;
        lock.unlock();
        SDL_Surface* surface = loadPicture(request.key);
        lock.lock();
        --decoding_;
        decoded_.emplace(request.serial, Decoded{std::move(request.key), surface});
        postAnswersInOrder();
        idle_.notify_all();
    }
    // SDL keeps a per-thread error buffer that only its own threads free on exit; this is a std::thread.
    // Held under the lock: SDL's bookkeeping of those buffers is shared, and its own guard is invisible
    // to ThreadSanitizer.
    SDL_TLSCleanup();
}

void TextureCache::postAnswersInOrder() {
    for (auto it = decoded_.begin(); it != decoded_.end() && it->first == nextToPost_;
         it = decoded_.erase(it)) {
        postAnswer(it->second.key, it->second.surface);
        ++nextToPost_;
    }
}

void TextureCache::postAnswer(const std::string& key, SDL_Surface* surface) {
    auto answer = std::make_shared<Answer>(delivered_, key, surface);
    post_([answer = std::move(answer)] { answer->deliver(); });
}

} // namespace engine
