/*
 * Runs the game in frame steps and holds the state its services share. run() repeats mainLoop()
 * until end() is called or the frame limit is reached. A step polls the backend, swaps in a
 * pending scene, dispatches queued input, advances actions and the scheduler, runs posted
 * closures, steps the physics and draws. Scene changes and input are mostly requests:
 * replaceScene() and queueInput() only store them, and the step acts on them at a fixed point, so
 * callbacks can make them safely in mid-frame.
 */
#include "engine/director/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/backend/Backend.h"
#include "engine/director/Scheduler.h"
#include "engine/input/EventDispatcher.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Application.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/Trace.h"
#include "engine/scene/Scene.h"

#include <atomic>
#include <vector>

namespace engine {

struct Director::Impl {
    std::unique_ptr<Backend> backend;
    RefPtr<Scene> running;
    RefPtr<Scene> next; // replaces `running` at the start of the next frame step

    ActionManager actions;
    EventDispatcher dispatcher;
    PhysicsWorld physics;
    Scheduler scheduler;
    MainThreadQueue queue;
    std::unique_ptr<TextureCache> textures; // made on first use
    std::unique_ptr<SpriteFrameCache> frames;

    std::vector<InputEvent> input;       // queued for the next input step
    std::vector<InputEvent> dispatching; // the step's events; kept to reuse its capacity

    // Read by Trace from any thread; written on the main thread only.
    std::atomic<std::uint64_t> frame{0};
    // 0 means no limit.
    std::uint64_t frameLimit = 0;
    std::function<void(std::uint64_t)> frameStartHook;
    InputObserver inputObserver;
    bool dispatchingInput = false; // inside dispatchInput: what is queued now is not the player's
    BackgroundObserver backgroundObserver;
    Application* application = nullptr; // not owned
    bool inputEnabled = true;
    bool paused = false;
    bool ending = false;
    bool background = false;
};

Director& Director::getInstance() {
    // Never destroyed: nodes released during process exit may still reach the director.
    static Director* instance = new Director();
    return *instance;
}

Director::Director() : impl_(std::make_unique<Impl>()) {
    // The captured pointer stays valid because getInstance() never deletes its object. Relaxed
    // order is enough, as the reader wants only the number and no other data published with it.
    Trace::setFrameSource([this] { return impl_->frame.load(std::memory_order_relaxed); });
}

Director::~Director() = default;

void Director::setBackend(std::unique_ptr<Backend> backend) {
    impl_->backend = std::move(backend);
}
Backend* Director::getBackend() const {
    return impl_->backend.get();
}

// --- scenes ---

void Director::runWithScene(const RefPtr<Scene>& scene) {
    // Only a director with no scene, running or pending, enters the new one at once; otherwise the
    // change waits for the next step like any other replacement.
    if (impl_->running || impl_->next) {
        replaceScene(scene);
        return;
    }
    impl_->running = scene;
    if (scene) scene->onEnter();
}

void Director::replaceScene(const RefPtr<Scene>& scene) {
    // The last request before the swap wins: an earlier pending scene is let go without being
    // entered, and a null one cancels the change.
    impl_->next = scene;
}

Scene* Director::getRunningScene() const {
    return impl_->running.get();
}

namespace {
void endScene(Scene& scene) {
    if (scene.isRunning()) scene.onExit();
}
} // namespace

// --- the loop ---

void Director::mainLoop() {
    Impl& d = *impl_;
    // fetch_add returns the old value, so the first frame is 1. Counting before the poll gives
    // events reported during it the number of the frame that dispatches them.
    const std::uint64_t frame = d.frame.fetch_add(1, std::memory_order_relaxed) + 1;
    if (d.backend) d.backend->pollEvents(*this);
    if (d.frameStartHook) d.frameStartHook(frame);
    // While paused, frames are still counted and the backend polled, but nothing is updated or
    // drawn. Input is dropped so that it does not arrive in a burst on resume; a pending scene and
    // posted closures wait.
    if (d.paused) {
        d.input.clear();
        return;
    }
    if (d.next) {
        // Keeps the outgoing scene alive through its onExit() and cleanup(). `running` already
        // names the new scene by then and `next` is empty, so a replaceScene() made from these
        // callbacks is kept for the following step.
        const RefPtr<Scene> old = std::move(d.running);
        d.running = std::move(d.next);
        if (old) {
            endScene(*old);
            old->cleanup();
        }
        d.running->onEnter();
    }
    dispatchInput();
    // The interval is the same every step, whatever time really passed, so game time follows the
    // frame count and not the clock.
    d.actions.update(kFrameInterval);
    d.scheduler.update(kFrameInterval);
    d.queue.runPending();
    if (d.running) d.physics.step(*d.running);
    draw(frame);
}

void Director::dispatchInput() {
    Impl& d = *impl_;
    d.dispatching.clear();
    // Swapping leaves `input` empty for events that listeners queue during the loop. They wait for
    // the next step, and the vector being iterated never grows underneath it.
    d.dispatching.swap(d.input);
    d.dispatchingInput = true;
    for (const InputEvent& event : d.dispatching) {
        // A listener may switch input off or change the scene mid-way: the rest is dropped then.
        if (!d.inputEnabled || !d.running) break;
        // Holds the scene for the whole dispatch, even if a listener makes the director let go of
        // it.
        const RefPtr<Scene> scene = d.running;
        d.dispatcher.dispatch(event, *scene);
    }
    d.dispatchingInput = false;
    d.dispatching.clear();
}

void Director::draw(std::uint64_t frame) {
    Impl& d = *impl_;
    if (!d.backend || !d.backend->wantsDraw(frame)) return;
    d.backend->drawFrame(frame, [this](Renderer& renderer) {
        if (impl_->running) impl_->running->visit(renderer, AffineTransform::identity());
    });
}

void Director::run() {
    Impl& d = *impl_;
    // The count is of frames already begun: with a limit of 3, frames 1, 2 and 3 run and the loop
    // stops. An `ending` flag left set makes a later run() return at once.
    while (!d.ending && (d.frameLimit == 0 || d.frame.load(std::memory_order_relaxed) < d.frameLimit)) {
        mainLoop();
        if (!d.ending && d.backend) d.backend->waitForNextFrame();
    }
}

void Director::end() {
    // Only sets a flag; a step in progress still finishes, drawing included.
    impl_->ending = true;
}
bool Director::isEnding() const {
    return impl_->ending;
}
void Director::setFrameLimit(std::uint64_t frames) {
    impl_->frameLimit = frames;
}

void Director::setFrameStartHook(std::function<void(std::uint64_t frame)> hook) {
    impl_->frameStartHook = std::move(hook);
}

void Director::runOnMainThread(Task&& closure) {
    impl_->queue.post(std::move(closure));
}

// --- input ---

void Director::queueInput(const InputEvent& event) {
    // Stored even while input is off; the next dispatchInput() then discards it, so nothing is
    // saved up for when input returns.
    impl_->input.push_back(event);
    // Events queued while input is being dispatched are the game's own answers to the player's
    // (a press it passes on as a tap): a recording that holds the player's events makes them again.
    if (impl_->inputObserver && !impl_->dispatchingInput) impl_->inputObserver(getFrameCount(), event);
}

void Director::setInputObservers(InputObserver input, BackgroundObserver background) {
    impl_->inputObserver = std::move(input);
    impl_->backgroundObserver = std::move(background);
}

void Director::setInputEnabled(bool enabled) {
    if (impl_->inputEnabled == enabled) return;
    impl_->inputEnabled = enabled;
    if (enabled) return;
    impl_->input.clear();
    // A touch in progress is cancelled because its remaining events, the release among them, will
    // not be dispatched while input is off.
    impl_->dispatcher.cancelTouch();
}

bool Director::isInputEnabled() const {
    return impl_->inputEnabled;
}

// --- pause, background ---

void Director::pause() {
    impl_->paused = true;
}
void Director::resume() {
    impl_->paused = false;
}
bool Director::isPaused() const {
    return impl_->paused;
}

void Director::setApplication(Application* application) {
    impl_->application = application;
}

void Director::enterBackground() {
    // Losing focus and being minimised can both report the same change; the flag lets the observer
    // and the application hear of it once. The loop itself does not stop in the background.
    if (impl_->background) return;
    impl_->background = true;
    if (impl_->backgroundObserver) impl_->backgroundObserver(getFrameCount(), true);
    if (impl_->application) impl_->application->applicationDidEnterBackground();
}

void Director::enterForeground() {
    if (!impl_->background) return;
    impl_->background = false;
    if (impl_->backgroundObserver) impl_->backgroundObserver(getFrameCount(), false);
    if (impl_->application) impl_->application->applicationWillEnterForeground();
}

bool Director::isInBackground() const {
    return impl_->background;
}

std::uint64_t Director::getFrameCount() const {
    return impl_->frame.load(std::memory_order_relaxed);
}

// --- services ---

ActionManager& Director::getActionManager() {
    return impl_->actions;
}
EventDispatcher& Director::getEventDispatcher() {
    return impl_->dispatcher;
}
PhysicsWorld& Director::getPhysicsWorld() {
    return impl_->physics;
}
Scheduler& Director::getScheduler() {
    return impl_->scheduler;
}
MainThreadQueue& Director::getMainThreadQueue() {
    return impl_->queue;
}

TextureCache& Director::getTextureCache() {
    if (!impl_->textures) impl_->textures = std::make_unique<TextureCache>();
    return *impl_->textures;
}

SpriteFrameCache& Director::getSpriteFrameCache() {
    if (!impl_->frames) impl_->frames = std::make_unique<SpriteFrameCache>();
    return *impl_->frames;
}

// --- tests ---

void Director::resetForTests() {
    // Returns the director to its starting state but keeps the backend and both caches.
    Impl& d = *impl_;
    d.dispatcher.reset();
    for (RefPtr<Scene>* scene : {&d.running, &d.next}) {
        if (!*scene) continue;
        endScene(**scene);
        (*scene)->cleanup();
        scene->reset();
    }
    // Comes after the scenes have ended, so whatever their onExit() or cleanup() scheduled or
    // started is removed too.
    d.scheduler.unscheduleAll();
    d.actions.removeAllActions();
    d.physics.reset();
    d.queue.clear();
    d.input.clear();
    d.frame.store(0, std::memory_order_relaxed);
    d.frameLimit = 0;
    d.frameStartHook = nullptr;
    d.inputObserver = nullptr;
    d.backgroundObserver = nullptr;
    d.application = nullptr;
    d.inputEnabled = true;
    d.paused = false;
    d.ending = false;
    d.background = false;
}

} // namespace engine
