#pragma once
// MinerRig: a miner set up as the practice match sets it up — hook at (640, 593), miner at (710, 628),
// rope and both claw halves on one layer — and stepped by real frames through a per-frame update,
// as a match layer steps it. Main thread only.

#include "game/Miner.h"
#include "tests/game/MatchFixture.h"

#include <functional>

// A node whose per-frame update runs a test's function.
class FrameStepper : public engine::Node {
public:
    std::function<void(float)> onFrame;
    void update(float dt) override {
        if (onFrame) onFrame(dt);
    }
};

class MinerRig : public MatchFixture {
protected:
    static constexpr engine::Vec2 kRest{640, 593};

    void SetUp() override;
    // Builds another miner on the layer (the one made in SetUp is side 0).
    engine::RefPtr<Miner> makeMiner(int side);
    // Runs `frames` real frames; the stepper updates the miner (and whatever `afterMiner` adds).
    void frames(int count) { step(count); }

    engine::RefPtr<engine::Node> layer;
    engine::RefPtr<Hook> hook;
    engine::RefPtr<engine::Sprite> hookSprite;
    engine::RefPtr<Rope> rope;
    engine::RefPtr<Miner> miner;
    engine::RefPtr<FrameStepper> stepper;
    std::function<void()> afterMiner; // runs after the miner's step in each frame
};
