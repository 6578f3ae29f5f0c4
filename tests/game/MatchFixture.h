#pragma once
// MatchFixture: the headless director with the game's built sprite sheets, font and sounds, for the
// pieces of a match tested on their own (no main scene). Effects are switched on and recorded by the
// silent audio backend, so a test can ask which sounds started and stopped.
// Main thread only.

#include "engine/base/Math.h"
#include "tests/support/HeadlessFixture.h"

#include <string>
#include <vector>

namespace engine {
class SilentAudioBackend;
}

class MatchFixture : public testsupport::HeadlessFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Asset paths ("raw/so-pull-hook.mp3") of the effects started since the last clearSounds().
    std::vector<std::string> playedSounds() const;
    // Effect ids stopped since the last clearSounds().
    std::vector<int> stoppedSounds() const;
    void clearSounds();
    // The size of a registered sprite frame ("gold-1.png"); a test fails when it is missing.
    engine::Size frameSize(const std::string& frameName) const;

private:
    engine::SilentAudioBackend& audio() const;
};
