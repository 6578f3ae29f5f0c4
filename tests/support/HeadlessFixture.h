#pragma once
// HeadlessFixture: engine tests on the real director, headless, stepping real frames.
//
//   class MyTest : public HeadlessFixture {};
//   TEST_F(MyTest, ButtonAnswersATap) {
//       auto button = ...; scene().addChild(button);
//       tap(640, 384);   // queued: a touch down and up, both dispatched in the next frame
//       step();          // runs that frame (input, actions, updates, posted closures, physics)
//       EXPECT_TRUE(pressed);
//   }
//
// SetUp installs a HeadlessBackend and runs a fresh Scene (frame 0, input on, not paused); TearDown
// calls Director::resetForTests, which ends the scene and drops whatever the test left queued.
// Fixtures that cannot derive from this one (they need another base) hold a HeadlessHarness and call
// its setUp/tearDown themselves. Engine only: nothing of the game here.
//
// Main thread only (the test's thread is the main thread).

#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/input/InputEvent.h"
#include "engine/scene/Scene.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Director;
class HeadlessBackend;
} // namespace engine

namespace testsupport {

// A picture read back from a screenshot: pixels by design point.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<engine::Color4B> pixels; // rows top to bottom

    // The pixel that shows design point `p` (origin bottom left); transparent black outside.
    engine::Color4B at(engine::Vec2 p) const;
    engine::Color4B at(float x, float y) const { return at(engine::Vec2(x, y)); }
};

// The headless director, a running scene, and scripted input.
class HeadlessHarness {
public:
    void setUp();
    void tearDown();

    engine::Director& director();
    engine::HeadlessBackend& backend();
    engine::Scene& scene() { return *scene_; }

    // Runs `frames` loop iterations.
    void step(int frames = 1);
    // Queue events for the next frame (dispatched in its input step, in call order).
    void touchDown(float x, float y);
    void touchMove(float x, float y);
    void touchUp(float x, float y);
    void tap(float x, float y);     // touchDown + touchUp at the same point
    void back();                    // Back pressed and released
    void key(engine::KeyCode code); // pressed and released
    void text(const std::string& utf8);

    // Draws the next frame into `path` (a PNG of 1280 x 768) by stepping one frame; true when written.
    bool screenshot(const std::string& path);
    // Same, then reads the file back; nullopt when it could not be written or read.
    std::optional<Picture> capture();

private:
    void queue(engine::InputEvent event);

    engine::RefPtr<engine::Scene> scene_;
};

// gtest fixture around HeadlessHarness.
class HeadlessFixture : public ::testing::Test, public HeadlessHarness {
protected:
    void SetUp() override { setUp(); }
    void TearDown() override { tearDown(); }
};

// Reads a PNG into a Picture; nullopt when the file is missing or not a picture.
std::optional<Picture> readPicture(const std::string& path);

} // namespace testsupport
