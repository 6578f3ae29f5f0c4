// The director's frame: the order of its steps, scene changes, the input switch, pause and the
// background hooks.

#include "engine/director/Director.h"

#include "engine/actions/CallFunc.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/input/EventListener.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContactListener.h"
#include "engine/platform/Application.h"
#include "engine/scene/Scene.h"
#include "tests/engine/RecordingNode.h"
#include "tests/support/HeadlessFixture.h"

#include <gtest/gtest.h>

namespace {

using engine::RefPtr;
using engine::Size;
using engine::Vec2;
using testsupport::Log;
using testsupport::RecordingNode;

// Nodes, listeners and closures write to one shared log, so a single comparison can check the
// order of steps across different parts of the engine.
class DirectorTest : public testsupport::HeadlessFixture {
protected:
    // A full-screen node whose touch listener logs "touch began" and claims the touch.
    RefPtr<RecordingNode> addTouchTarget(const std::string& label) {
        auto node = RecordingNode::create(label, log_);
        // A node without a size would offer the touch nothing to hit. The design size lets it
        // cover whatever point a test touches.
        node->setContentSize(engine::kDesignSize);
        auto listener = engine::TouchListener::create();
        listener->onTouchBegan = [this](const engine::Touch&) {
            log_.push_back("touch began");
            return true;
        };
        listener->onTouchEnded = [this](const engine::Touch&) { log_.push_back("touch ended"); };
        listener->onTouchCancelled = [this](const engine::Touch&) { log_.push_back("touch cancelled"); };
        node->addEventListener(listener);
        scene().addChild(node);
        return node;
    }

    // Two overlapping boxes and a contact listener that logs "contact".
    void addTouchingBoxes() {
        // The boxes are 20 wide and their positions 10 apart, so they overlap by 10 from the start
        // and touch without having to move.
        for (float x : {100.0f, 110.0f}) {
            auto box = engine::Node::create();
            box->setContentSize(Size(20, 20));
            box->setPosition(x, 100);
            auto body = engine::PhysicsBody::createBox(Size(20, 20));
            body->setTag(100);
            box->setPhysicsBody(body);
            scene().addChild(box);
        }
        auto contacts = engine::PhysicsContactListener::create();
        contacts->onContactBegin = [this](engine::PhysicsContact&) {
            log_.push_back("contact");
            return true;
        };
        scene().addEventListener(contacts);
    }

    Log log_;
};

TEST_F(DirectorTest, AFrameRunsInputActionsUpdatesPostedPhysicsThenDraw) {
    auto node = addTouchTarget("node");
    node->scheduleUpdate();
    node->runAction(engine::CallFunc::create([this] { log_.push_back("action"); }));
    director().runOnMainThread([this] { log_.push_back("posted before the frame"); });
    // A closure posted during the update must still run in the same frame, after the one that was
    // queued before the frame.
    node->onUpdate = [this] {
        director().runOnMainThread([this] { log_.push_back("posted by the update"); });
    };
    addTouchingBoxes();
    touchDown(640, 384);
    // The headless backend draws just the frames a screenshot is asked for, so without this
    // request the log would have no draw entry.
    backend().requestScreenshot(1, ::testing::TempDir() + "director-frame-order.png");
    // Adding the node to the running scene has already logged its enter, which is not part of the
    // frame.
    log_.clear();

    step();

    EXPECT_EQ(log_, (Log{"touch began", "action", "update node", "posted before the frame",
                         "posted by the update", "contact", "draw node"}));
    EXPECT_EQ(director().getFrameCount(), 1u);
}

TEST_F(DirectorTest, HeadlessDrawsOnlyTheFramesAScreenshotAsksFor) {
    auto node = RecordingNode::create("node", log_);
    scene().addChild(node);
    log_.clear();
    backend().requestScreenshot(3, ::testing::TempDir() + "director-frame-3.png");
    step(2);
    EXPECT_TRUE(log_.empty());
    // These are frames 3 and 4. One draw entry means that frame 3 was drawn and that the request
    // did not carry over.
    step(2);
    EXPECT_EQ(log_, (Log{"draw node"}));
}

TEST_F(DirectorTest, ReplacedSceneSwitchesAtTheStartOfTheNextFrame) {
    auto oldChild = RecordingNode::create("old", log_);
    oldChild->scheduleUpdate();
    scene().addChild(oldChild);
    auto next = engine::Scene::create();
    auto newChild = RecordingNode::create("new", log_);
    newChild->scheduleUpdate();
    next->addChild(newChild);
    log_.clear();

    director().replaceScene(next);
    // Replacing a scene just stores the next one: until a frame starts, the old scene still runs
    // and nothing exits or enters.
    EXPECT_EQ(director().getRunningScene(), &scene());
    EXPECT_TRUE(log_.empty());

    step();
    // The old scene leaves before the new one enters, and the new one already gets its update in
    // the frame of the switch.
    EXPECT_EQ(log_, (Log{"exit old", "enter new", "update new"}));
    EXPECT_EQ(director().getRunningScene(), next.get());
    EXPECT_FALSE(oldChild->isUpdateScheduled()) << "the old scene is cleaned up";
}

TEST_F(DirectorTest, InputSwitchedOffDropsEventsAndCancelsTheTouchInProgress) {
    addTouchTarget("target");
    touchDown(100, 100);
    step();
    // The log also holds the node's enter, so just its last entry is checked. The touch must be in
    // progress, or there would be nothing to cancel.
    ASSERT_EQ(log_.back(), "touch began");

    director().setInputEnabled(false);
    // No frame runs in between, so the cancel is delivered inside setInputEnabled itself.
    EXPECT_EQ(log_.back(), "touch cancelled");
    log_.clear();
    tap(100, 100);
    step();
    EXPECT_TRUE(log_.empty());

    director().setInputEnabled(true);
    tap(100, 100);
    step();
    EXPECT_EQ(log_, (Log{"touch began", "touch ended"}));
}

TEST_F(DirectorTest, EventsQueuedBeforeTheSwitchGoesOffAreDropped) {
    addTouchTarget("target");
    log_.clear();
    tap(100, 100);
    // Input is on again by the time the frame runs, so the tap can be missing just because
    // switching off emptied the queue.
    director().setInputEnabled(false);
    director().setInputEnabled(true);
    step();
    EXPECT_TRUE(log_.empty());
}

TEST_F(DirectorTest, PausedFramesOnlyPollAndCount) {
    auto node = addTouchTarget("node");
    node->scheduleUpdate();
    std::vector<std::uint64_t> hookFrames;
    director().setFrameStartHook([&hookFrames](std::uint64_t frame) { hookFrames.push_back(frame); });
    log_.clear();

    director().pause();
    // Unlike the tap, which is polled and dropped, a posted closure waits through the pause and
    // runs in the first frame after it.
    director().runOnMainThread([this] { log_.push_back("posted"); });
    tap(100, 100);
    step(3);
    EXPECT_TRUE(log_.empty()) << "no input, update or posted closure while paused";
    EXPECT_EQ(director().getFrameCount(), 3u);
    // The hook also runs in paused frames, which is what lets a script wake the director again.
    EXPECT_EQ(hookFrames, (std::vector<std::uint64_t>{1, 2, 3}));

    director().resume();
    step();
    EXPECT_EQ(log_, (Log{"update node", "posted"})) << "the tap of a paused frame is gone";
}

TEST_F(DirectorTest, RunStopsAtTheFrameLimitOrAtEnd) {
    director().setFrameLimit(5);
    director().run();
    EXPECT_EQ(director().getFrameCount(), 5u);

    // Zero means no limit. Five frames have already been counted, so the old limit of 5 could not
    // let the second run reach frame 8.
    director().setFrameLimit(0);
    auto node = RecordingNode::create("node", log_);
    node->scheduleUpdate();
    node->onUpdate = [this] {
        // The counter already includes the current frame when updates run: end() is called during
        // frame 8, and run() returns with the count at 8.
        if (director().getFrameCount() == 8) director().end();
    };
    scene().addChild(node);
    director().run();
    EXPECT_EQ(director().getFrameCount(), 8u);
    EXPECT_TRUE(director().isEnding());
}

// Stands in for a game's delegate: its hooks pause and resume the director themselves, and they
// log the change so that repeated calls can be counted.
class RecordingApplication : public engine::Application {
public:
    explicit RecordingApplication(Log& log) : log_(log) {}
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {
        log_.push_back("background");
        engine::Director::getInstance().pause();
    }
    void applicationWillEnterForeground() override {
        log_.push_back("foreground");
        engine::Director::getInstance().resume();
    }

private:
    Log& log_;
};

TEST_F(DirectorTest, BackgroundAndForegroundReachTheDelegateOncePerChange) {
    RecordingApplication application(log_);
    director().setApplication(&application);
    director().enterBackground();
    director().enterBackground();
    EXPECT_TRUE(director().isInBackground());
    EXPECT_TRUE(director().isPaused());
    director().enterForeground();
    director().enterForeground();
    EXPECT_EQ(log_, (Log{"background", "foreground"}));
    EXPECT_FALSE(director().isPaused());
    // The director outlives this local object, so its pointer must be cleared before the object
    // goes out of scope.
    director().setApplication(nullptr);
}

TEST_F(DirectorTest, AScriptedForegroundArrivesWhilePaused) {
    RecordingApplication application(log_);
    director().setApplication(&application);
    director().setFrameStartHook([this](std::uint64_t frame) {
        if (frame == 2) director().enterBackground();
        if (frame == 5) director().enterForeground();
    });
    auto node = RecordingNode::create("node", log_);
    node->scheduleUpdate();
    scene().addChild(node);
    log_.clear();

    step(5);
    // Frame 1 updates. Frame 2 goes to the background before its update, so frames 2 to 4 log no
    // update. In frame 5 the hook resumes first, and the update follows in the same frame.
    EXPECT_EQ(log_, (Log{"update node", "background", "foreground", "update node"}));
    director().setApplication(nullptr);
}

TEST_F(DirectorTest, ResetEndsTheSceneAndClearsEverySwitch) {
    auto node = RecordingNode::create("node", log_);
    scene().addChild(node);
    // From here on the switches are moved away from their defaults, so that the checks after the
    // reset prove something.
    director().setInputEnabled(false);
    director().pause();
    director().setFrameLimit(3);
    // Paused frames are still counted, so the counter stands at 2 and its return to 0 can be seen.
    step(2);
    director().runOnMainThread([this] { log_.push_back("posted"); });
    log_.clear();

    director().resetForTests();

    EXPECT_EQ(log_, (Log{"exit node"}));
    EXPECT_EQ(director().getRunningScene(), nullptr);
    EXPECT_TRUE(director().isInputEnabled());
    EXPECT_FALSE(director().isPaused());
    EXPECT_EQ(director().getFrameCount(), 0u);
    // The director is no longer paused, so a closure left in the queue would run in this frame,
    // which also has to work without a scene.
    step();
    EXPECT_EQ(log_, (Log{"exit node"})) << "the posted closure was dropped";
    setUp(); // TearDown expects a running harness
}

} // namespace
