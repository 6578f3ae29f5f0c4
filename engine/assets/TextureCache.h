#pragma once
// TextureCache: every picture the game shows, decoded once and kept by its full path for the whole run.
//
// addImage decodes on the calling thread. addImageAsync hands the path to the one loader thread
// (started on the first request, stopped by stopLoader or the destructor) and always answers on the
// main thread, in the director's posted-closure step of a later frame, with the texture or with
// nullptr when the file is missing or is not a picture. A picture that is already cached is answered
// the same way — through the queue, never inside the call — so a caller sees one behaviour whether or
// not someone loaded the picture first. Requests for a path that is being decoded join that decode:
// the file is read once and every callback runs, in request order. A failed load is not cached, so a
// later request tries the file again. An answer that the queue drops unrun (a test reset) takes its
// waiting callbacks with it; the next request for that path starts a fresh decode.
//
// Not here: unloading by memory pressure (nothing is unloaded during a run), GPU textures (a Texture
// makes those itself for the renderer that draws it).
//
// Threads: every member function is main-thread only except waitUntilIdle. The loader thread only
// decodes files into surfaces; textures are made, cached and handed out on the main thread.

#include "engine/base/Ref.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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

    // Ends the loader thread: the decode in progress finishes and answers normally, requests not yet
    // started answer nullptr. The next addImageAsync starts a new thread.
    void stopLoader();
    // Any thread but the loader. Waits until every request made so far has been decoded and its answer
    // posted; false when `limit` passed first. The answers still run only in the main-thread step.
    bool waitUntilIdle(std::chrono::milliseconds limit);

private:
    class Answer;
    struct Delivered;

    void loaderMain();
    // Loader thread. Hands the decoded surface (owned, may be null) to the main thread.
    void postAnswer(const std::string& key, SDL_Surface* surface);

    Poster post_;
    // Main-thread state (cached textures and callbacks waiting for a decode); the loader's answers
    // reach it through a weak pointer, so an answer arriving after the cache is gone is dropped.
    std::shared_ptr<Delivered> delivered_;

    std::mutex mutex_; // guards requests_, stopping_, busy_; never held while decoding or posting
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::string> requests_; // full paths, in request order
    bool stopping_ = false;
    bool busy_ = false;
    std::thread loader_;
};

} // namespace engine
