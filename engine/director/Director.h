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
// A scene given to runWithScene when none is running starts at once (onEnter runs in the call).
//
// While paused (the application is in the background) the loop keeps polling the backend but runs no
// frame step: no actions, updates, posted closures, physics or drawing, and input that arrives is
// dropped. The frame counter counts loop iterations, paused ones included, so that frame numbers keep
// meaning time (1/60 s each): a scripted "foreground" at frame N and the frame limit still arrive while
// paused. Frame 1 is the first iteration; during an iteration getFrameCount() is its number.
//
// Threads: everything here is main-thread only except runOnMainThread, which any thread may call.
// The director is created on first use and never destroyed (it outlives every node).

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/input/InputEvent.h"
#include "engine/platform/Task.h"

namespace engine {

class ActionManager;
class Application;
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

// The main loop, and the owner of the services each frame runs.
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
    // run() returns after frame `frames` (0 = no limit).
    void setFrameLimit(std::uint64_t frames);
    // Called at the start of every loop iteration, after the backend's events, with the frame number
    // (scripted input queues its events here). Empty to remove.
    void setFrameStartHook(std::function<void(std::uint64_t frame)> hook);

    // Any thread. Runs `closure` on the main thread in step 4 of a later frame.
    void runOnMainThread(Task&& closure);

    // Adds an input event for the next input step (backends and scripted input use this).
    void queueInput(const InputEvent& event);
    // Told of every input event as it is queued from outside the input step (the platform's, a
    // script's), and of every change between background and foreground, with the number of the frame
    // that handles it (the program records a session with these). Empty functions to remove.
    using InputObserver = std::function<void(std::uint64_t frame, const InputEvent& event)>;
    using BackgroundObserver = std::function<void(std::uint64_t frame, bool inBackground)>;
    void setInputObservers(InputObserver input, BackgroundObserver background);
    void setInputEnabled(bool enabled);
    bool isInputEnabled() const;

    void pause();
    void resume();
    bool isPaused() const;

    // The game's delegate (not owned; it outlives the loop), told of background and foreground.
    void setApplication(Application* application);
    // The application went to the background / came back: calls the delegate's hook once per change.
    void enterBackground();
    void enterForeground();
    bool isInBackground() const;

    std::uint64_t getFrameCount() const;
    Size getVisibleSize() const { return kDesignSize; }

    ActionManager& getActionManager();
    EventDispatcher& getEventDispatcher();
    PhysicsWorld& getPhysicsWorld();
    Scheduler& getScheduler();
    MainThreadQueue& getMainThreadQueue();
    TextureCache& getTextureCache();
    SpriteFrameCache& getSpriteFrameCache();

    // Tests: ends the running scene (onExit and cleanup of every node), drops queued input, posted
    // closures, running actions, updates and contact state, and clears every switch back to its start
    // (input on, not paused, not ending, foreground, frame 0, no limit, no hook, no observers, no delegate). Keeps the
    // backend and the caches. Threads that post closures must have stopped first.
    void resetForTests();

private:
    Director();
    ~Director();
    void dispatchInput();
    void draw(std::uint64_t frame);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
