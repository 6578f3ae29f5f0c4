#pragma once
// Director: the main loop. One frame every 1/60 s (headless: as fast as possible, dt exactly 1/60).
//
// Order of one frame (the game relies on it; tests check it):
//   1. input events of this frame are dispatched (unless input is switched off: then they are dropped);
//   2. running actions advance;
//   3. per-frame updates run (Node::update of every node that scheduled it, in scheduling order);
//   4. closures posted with runOnMainThread before this point run, in posting order (one posted
//      while they run waits for the next frame);
//   5. physics: bodies take their nodes' world transforms, overlaps are tested, contact-begin and
//      contact-separate handlers run;
//   6. the scene is drawn (headless: only on frames a screenshot is asked for).
// A scene given to replaceScene becomes the running scene at the start of the next frame.
//
// While paused (the application is in the background) the loop keeps polling the backend but runs no
// frame step: no actions, updates, posted closures, physics or drawing. The frame counter counts frame
// steps that ran.
//
// Threads: everything here is main-thread only except runOnMainThread, which any thread may call.
// The director is created on first use and never destroyed (it outlives every node).

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/input/InputEvent.h"

namespace engine {

class ActionManager;
class Backend;
class EventDispatcher;
class MainThreadQueue;
class PhysicsWorld;
class Scene;
class Scheduler;
class SpriteFrameCache;
class TextureCache;

constexpr float kFrameInterval = 1.0f / 60.0f; // seconds
constexpr Size kDesignSize{1280, 768};          // design points

class Director {
public:
    static Director& getInstance();

    // The backend (window or headless) the loop draws to and polls; the director owns it.
    void setBackend(std::unique_ptr<Backend> backend);
    Backend* getBackend() const;

    void runWithScene(const RefPtr<Scene>& scene);
    void replaceScene(const RefPtr<Scene>& scene);
    Scene* getRunningScene() const;

    // Runs one frame in the order above.
    void mainLoop();
    // Runs frames until end() is called (or, headless with a frame limit, until the limit).
    void run();
    void end();
    bool isEnding() const;

    // Any thread. Runs `closure` on the main thread in step 4 of a later frame.
    void runOnMainThread(std::function<void()> closure);

    // Adds an input event for the next input step (backends and scripted input use this).
    void queueInput(const InputEvent& event);
    void setInputEnabled(bool enabled);
    bool isInputEnabled() const;

    void pause();
    void resume();
    bool isPaused() const;

    std::uint64_t getFrameCount() const;
    Size getVisibleSize() const { return kDesignSize; }

    ActionManager& getActionManager();
    EventDispatcher& getEventDispatcher();
    PhysicsWorld& getPhysicsWorld();
    Scheduler& getScheduler();
    MainThreadQueue& getMainThreadQueue();
    TextureCache& getTextureCache();
    SpriteFrameCache& getSpriteFrameCache();

private:
    Director();
    ~Director();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
