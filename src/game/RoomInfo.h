#pragma once
// RoomInfo: the panel at the top of a match with a caption (the room, or the practice target) and the
// match clock. The match layer steps the clock once a frame; it counts down whole seconds, ticks
// audibly on the last ten and reports the end of time through onTimeUp.
//
// Clock states:
//   state     event                         next
//   stopped   setGameTime(n), n >= 0        running at n
//   running   a second gathered, n > 0      running at n - 1 (tick sound when n - 1 is 10..1)
//   running   a second gathered, n == 0     stopped; onTimeUp runs
//   any       setGameTime(n), n < 0         stopped, showing 00:00
//
// Main thread only; onTimeUp runs inside update(), on the main thread.

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

#include <functional>
#include <string>

// The caption and clock panel of a match.
class RoomInfo : public engine::Sprite {
public:
    static constexpr int kClockStopped = -1;
    static constexpr int kWarningSeconds = 10;   // red clock and tick sound from here down
    static constexpr float kTickInterval = 1.0f; // seconds

    static engine::RefPtr<RoomInfo> create();

    std::function<void()> onTimeUp;

    void setRoom(const std::string& text) { caption_->setString(text); }
    void setRoomProf(float scale) { caption_->setScale(scale); }
    // Starts (or restarts) the clock at `seconds`.
    void setGameTime(int seconds);
    int getSecondsLeft() const { return secondsLeft_; }
    // Clock step with the frame time in seconds. A fraction beyond a whole second is dropped, not
    // carried, so long frames lose time (at 0.7 s a frame, 0.4 s a tick).
    void update(float dt) override;

    engine::Label& getCaptionLabel() const { return *caption_; }
    engine::Label& getClockLabel() const { return *clock_; }

    RoomInfo() = default;

protected:
    ~RoomInfo() override = default;

private:
    void initialize();
    void showClock(int seconds);

    engine::RefPtr<engine::Label> caption_;
    engine::RefPtr<engine::Label> clock_;
    int secondsLeft_ = kClockStopped;
    float tickTime_ = 0.0f; // seconds gathered toward the next tick
};
