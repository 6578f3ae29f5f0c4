#pragma once
// TextureCache: every picture the game shows, decoded once and kept by its full path for the whole run.
//
// addImage decodes on the calling thread. addImageAsync hands the path to the loader threads (two,
// started on the first request, stopped by stopLoader or the destructor) and always answers on the
// main thread, in request order, in the director's posted-closure step of a later frame, with the texture or
// with nullptr when the file is missing or is not a picture. A picture that is already cached is answered the
// same way — through the queue, never inside the call — so a caller sees one behaviour whether or not someone
// loaded the picture first. Requests for a path that is being decoded join that decode: the file is read once
// and every callback runs, in request order. A failed load is not cached, so a later request tries the file
// again. An answer that the queue drops unrun (a test reset) takes its waiting callbacks with it; the next
// request for that path starts a fresh decode.
//
// Not here: unloading by memory pressure (nothing is unloaded during a run), GPU textures (a Texture
// makes those itself for the renderer that draws it).
//
// Threads: every member function is main-thread only except waitUntilIdle. The loader threads only
// decode files into surfaces (two at once: start-up decodes a dozen large pictures, and a decode
// keeps one core busy); a decode that finishes before an earlier one waits for it, so answers are
// posted in request order. Textures are made, cached and handed out on the main thread.

#include "engine/base/Ref.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SDL_Surface;

namespace engine {

class Texture;

// The texture cache with its background loader.
class TextureCache {
public:
    // Receives the texture (kept alive by the cache) or nullptr; runs on the main thread.
    using LoadedCallback = std::function<void(Texture*)>;
    // Hands a closure to the main thread (any thread may call it).
    using Poster = std::function<void(std::function<void()>)>;

    // Answers through Director::runOnMainThread.
    TextureCache();
    // Answers through `post` (tests give their own main-thread queue).
    explicit TextureCache(Poster post);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The cached texture of `path`, decoding it now when needed; nullptr when it cannot be loaded.
    Texture* addImage(const std::string& path);
    void addImageAsync(const std::string& path, LoadedCallback callback);
    // The texture cached under `path` (an asset path or a full path), or nullptr.
    Texture* getTextureForKey(const std::string& path) const;
    // Forgets every cached texture; nodes that draw one keep theirs alive. Loads in flight still
    // answer, and their textures are cached as they arrive.
    void removeAllTextures();

    // Ends the loader threads: the decodes in progress finish and answer normally, requests not yet
    // started answer nullptr. The next addImageAsync starts new threads.
    void stopLoader();
    // Any thread but the loader. Waits until every request made so far has been decoded and its answer
    // posted; false when `limit` passed first. The answers still run only in the main-thread step.
    bool waitUntilIdle(std::chrono::milliseconds limit);

private:
    class Answer;
    struct Delivered;

    struct Request {
        std::uint64_t serial; // request order
        std::string key;      // full path
    };
    struct Decoded {
        std::string key;
        SDL_Surface* surface; // owned, null when the load failed
    };

    void loaderMain();
    // Under mutex_: posts every decoded answer whose turn has come, in request order.
    void postAnswersInOrder();
    // Hands the decoded surface (owned, may be null) to the main thread.
    void postAnswer(const std::string& key, SDL_Surface* surface);

    Poster post_;
    // Main-thread state (cached textures and callbacks waiting for a decode); the loader's answers
    // reach it through a weak pointer, so an answer arriving after the cache is gone is dropped.
    std::shared_ptr<Delivered> delivered_;

    static constexpr int kLoaderThreads = 2;

    // Guards the requests, the decoded answers waiting for their turn and the counters; never held
    // while decoding. Posting happens under it (the main-thread queue's own lock is taken inside, and
    // that queue never calls back into this cache while holding it).
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Request> requests_;
    std::map<std::uint64_t, Decoded> decoded_; // finished before an earlier request
    std::uint64_t nextSerial_ = 0;             // given to the next request
    std::uint64_t nextToPost_ = 0;             // the request whose answer goes out next
    int decoding_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> loaders_;
};

} // namespace engine
