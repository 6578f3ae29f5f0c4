#pragma once
// FireFly: one of the home screen's decorative fireflies. It blinks for ever and flies from left of the
// screen to right of it along a curved path picked at random; at the end of a flight it picks the next.
//
// The paths come from the game's one random source (std::rand, seeded with 0 when the main scene is
// made), so the home screen looks the same on every start. A flight is drawn in a fixed order: scale,
// position, path family, the family's points (x before y for each), end height, duration.
//
// Not here: when the fireflies fly (the home screen starts and stops them with its own show and hide).
// Main thread only; the flight's end runs in the actions step of a frame.

#include "engine/base/Math.h"
#include "engine/scene/Sprite.h"

#include <functional>
#include <vector>

// One flight: where it starts and the curve it follows, design points.
struct FireFlyFlight {
    enum class Family { A, B, C };

    float scale = 1;       // 0.0 to 0.9: a firefly drawn at 0 stays invisible for that flight
    engine::Vec2 position; // set before the move; the curve itself begins at points.front()
    Family family = Family::B;
    std::vector<engine::Vec2> points; // left of the screen to x 1300, at most 18 of them
    float seconds = 20;               // 20 to 29
};

// A blinking sprite that drifts across the screen.
class FireFly : public engine::Sprite {
public:
    static constexpr float kBlinkSeconds = 4.0f; // each way: fade out, then back in
    static constexpr std::size_t kPathCapacity = 20;

    // `below(n)` answers a number from 0 to n - 1.
    using Draw = std::function<int(int n)>;

    // Starts the blinking and the first flight.
    static engine::RefPtr<FireFly> create(engine::SpriteFrame* frame);

    // Draws one flight; the game draws from std::rand, tests from a script.
    static FireFlyFlight drawFlight(const Draw& below);

    // Replaces the flight in progress, if any, by a new one from the shared random source.
    void fly();
    // The fade out and in, for ever (again after the home screen stopped every action).
    void blink();

protected:
    ~FireFly() override = default;
};
