#pragma once
// PracticeRig: the whole game booted headless, playing practice matches on maps a test lays out. The
// match is entered the way the shop's go button enters it (MainScene::showLayer("pgame")), shots are
// taps and keys through the real input dispatch, and what happened is read from the trace and the
// practice record.
//
//   TEST_F(MyTest, GoldScores) {
//       play(mapOf({entry("c0", along(0, 300))}));  // straight below the hook
//       shootAt(0);                                  // tap when the swing passes 0 degrees
//       waitForHookBack();
//       EXPECT_EQ(DataHolder::_practice.score, 600);
//   }
//
// Main thread only.

#include "common/game/MapLayout.h"
#include "engine/base/Math.h"
#include "game/GameLayerPractice.h"
#include "tests/support/GameFixture.h"

#include <functional>
#include <string>
#include <vector>

// The booted game with helpers to lay out a map, aim, shoot and read the trace.
class PracticeRig : public testsupport::GameFixture {
protected:
    static constexpr engine::Vec2 kRest{640, 593};  // the hook's rest point
    static constexpr engine::Vec2 kField{640, 200}; // a tap here hits no button
    static constexpr int kStartDelayFrames = 180;   // 3 s
    static constexpr int kFrameLimit = 3000;        // no wait of a test is longer than this

    void SetUp() override;
    void TearDown() override;

    GameLayerPractice& layer();
    Miner& miner() { return layer().getMiner(); }

    // A one-level list holding `entries`, played as level 0.
    static MMap mapOf(const std::vector<std::string>& entries, int seconds = 60, int target = 1000);
    // "id,x,y" with the position rounded to whole points.
    static std::string entry(const std::string& id, engine::Vec2 position);
    // The point `distance` points from the rest point along a shot at `angle` degrees.
    static engine::Vec2 along(int angle, float distance);

    // Shows the match on `map` and steps through the start delay: the miner swings on return.
    void play(const MMap& map);
    // Steps until the swing is at `angle` (whole degrees), then taps: the hook flies out at it.
    void shootAt(int angle);
    // Steps until `done` holds; fails the test (and returns false) after kFrameLimit frames.
    bool stepUntil(const std::function<bool()>& done);
    // Steps until the hook is back at rest and the miner swings again (or the match ended).
    void waitForHookBack();
    // Steps until the match has ended.
    void waitForEnd();

    // The live object with this id, or nullptr.
    Obj* object(const std::string& id);
    // Trace lines since `from` that hold `fragment`.
    int count(const std::string& fragment, std::size_t from = 0) const;
    int sounds(const std::string& file, std::size_t from = 0) const;
    // Index of the first trace line at or after `from` that holds `fragment`; trace.size() if none.
    std::size_t find(const std::string& fragment, std::size_t from = 0) const;

    std::vector<std::string> trace;
};
