#pragma once
// CompFind: the versus mark in the middle of the room, which turns into the matchmaking animation
// (two circling rings and a pulsing "finding" text) while the player sits alone. Created stopped.
// Main thread only.

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

#include <array>

// The versus mark and the matchmaking animation.
class CompFind : public engine::Sprite {
public:
    static constexpr float kRedTurnSeconds = 3, kBlueTurnSeconds = 4; // one whole turn each
    static constexpr float kPulseSeconds = 1;                          // each way
    static constexpr std::uint8_t kPulseOpacity = 76;

    static engine::RefPtr<CompFind> create();
    CompFind() = default;

    // The versus mark fades out of sight and the animation runs for ever.
    void run();
    // The animation stops and hides; the versus mark is back.
    void stop();
    bool isRunning() const { return findingLabel->isVisible(); }

    engine::Sprite& getRedCircle() const { return *redCircle; }
    engine::Sprite& getBlueCircle() const { return *blueCircle; }
    engine::Label& getFindingLabel() const { return *findingLabel; }

protected:
    ~CompFind() override = default;

private:
    void initialize();
    std::array<engine::Node*, 3> parts() const; // the two rings and the text

    // Children: the mark keeps them; these references only name them.
    engine::RefPtr<engine::Sprite> redCircle;
    engine::RefPtr<engine::Sprite> blueCircle;
    engine::RefPtr<engine::Label> findingLabel;
};
