#pragma once
// HeadlessBackend: no window, no audio device, no platform events. Every frame advances exactly
// 1/60 s and the loop runs as fast as the machine allows (or, when asked, at the wall clock's pace).
// A frame is drawn only when a screenshot was asked for it, off-screen by the software renderer.
// Each frame starts once the pictures asked for before it have been decoded (their answers still run
// in the frame's posted-closure step), so headless runs are the same every time.
//
// Input comes from whoever queues it (scripted input, tests) through Director::queueInput.
// Main thread only.

#include "engine/backend/Backend.h"
#include "engine/backend/FramePacer.h"

#include <chrono>
#include <optional>

namespace engine {

// The backend for tests and automation.
class HeadlessBackend : public Backend {
public:
    struct Options {
        bool realtime = false; // pace frames at 1/60 s of wall clock, as the window does
    };

    HeadlessBackend() : HeadlessBackend(Options{}) {}
    explicit HeadlessBackend(Options options);

    void pollEvents(Director& director) override;
    bool wantsDraw(std::uint64_t frame) const override;
    void drawFrame(std::uint64_t frame, const DrawScene& drawScene) override;
    void waitForNextFrame() override;
    // The design area is the window: window pixels are design points with y flipped.
    Vec2 windowToDesign(Vec2 windowPoint) const override;
    bool isFullscreen() const override { return fullscreen_; }
    void setFullscreen(bool fullscreen) override { fullscreen_ = fullscreen; }

private:
    bool fullscreen_ = false;
    std::optional<FramePacer> pacer_; // set in real-time mode only
};

} // namespace engine
