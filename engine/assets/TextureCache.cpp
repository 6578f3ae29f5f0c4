#include "engine/assets/TextureCache.h"

#include "engine/assets/FileUtils.h"
#include "engine/platform/Director.h"
#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

namespace {

// SDL_image sets itself up lazily inside its load functions, which is not safe to race; every decode
// in the process (the loader's and the synchronous ones) takes this lock.
std::mutex& decodeMutex() {
    static std::mutex mutex;
    return mutex;
}

// Decodes a picture file into an RGBA surface (converted here, so off the main thread when the loader
// calls it); null when the file is missing or not a picture. Any thread; the caller owns the result.
SDL_Surface* decodeFile(const std::string& fullPath) {
    SDL_Surface* decoded = nullptr;
    {
        std::lock_guard lock(decodeMutex());
        decoded = IMG_Load(fullPath.c_str());
    }
    if (!decoded) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    return rgba;
}

} // namespace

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
            SDL_FreeSurface(surface);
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
        SDL_FreeSurface(surface_);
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
    SDL_Surface* surface = decodeFile(key);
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
    requests_.push_back(key);
    if (!loader_.joinable()) loader_ = std::thread([this] { loaderMain(); });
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
        if (!loader_.joinable()) return;
        stopping_ = true;
    }
    wake_.notify_one();
    loader_.join();
    std::lock_guard lock(mutex_);
    stopping_ = false;
}

bool TextureCache::waitUntilIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, limit, [this] { return requests_.empty() && !busy_; });
}

void TextureCache::loaderMain() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !requests_.empty(); });
        if (stopping_) break;
        const std::string key = std::move(requests_.front());
        requests_.pop_front();
        busy_ = true;
        lock.unlock();
        postAnswer(key, decodeFile(key));
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
    // Requests that never started still get their answer.
    std::deque<std::string> abandoned;
    abandoned.swap(requests_);
    lock.unlock();
    for (const std::string& key : abandoned)
        postAnswer(key, nullptr);
    idle_.notify_all();
    // SDL keeps a per-thread error buffer that only its own threads free on exit; this is a std::thread.
    SDL_TLSCleanup();
}

void TextureCache::postAnswer(const std::string& key, SDL_Surface* surface) {
    auto answer = std::make_shared<Answer>(delivered_, key, surface);
    post_([answer = std::move(answer)] { answer->deliver(); });
}

} // namespace engine
