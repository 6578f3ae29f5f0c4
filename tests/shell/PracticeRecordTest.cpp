// The practice record (coins, bombs, results, bought items) is stored as one group: a game killed
// while it is being saved keeps the record from before the save or the one after, never a mix.

#include "core/DataHolder.h"
#include "core/SettingsKeys.h"
#include "engine/platform/Settings.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

namespace {

MPlayer recordAfter(int round) {
    MPlayer record;
    record.coin = 300 - 40 * round;
    record.bomb = round;
    record.win = round;
    record.draw = 2 * round;
    record.lose = 3 * round;
    record.solution = round % 2 == 1;
    record.strength = round % 2 == 1;
    record.clover = round % 2 == 1;
    return record;
}

void expectRecord(const engine::Settings& store, const MPlayer& record) {
    using namespace settings;
    EXPECT_EQ(store.getIntegerForKey(kPracticeCoin, -1), record.coin);
    EXPECT_EQ(store.getIntegerForKey(kPracticeBomb, -1), record.bomb);
    EXPECT_EQ(store.getIntegerForKey(kPracticeWin, -1), record.win);
    EXPECT_EQ(store.getIntegerForKey(kPracticeDraw, -1), record.draw);
    EXPECT_EQ(store.getIntegerForKey(kPracticeLose, -1), record.lose);
    EXPECT_EQ(store.getBoolForKey(kPracticeSolution, !record.solution), record.solution);
    EXPECT_EQ(store.getBoolForKey(kPracticeStrength, !record.strength), record.strength);
    EXPECT_EQ(store.getBoolForKey(kPracticeClover, !record.clover), record.clover);
}

TEST(PracticeRecordTest, AGameKilledWhileSavingKeepsTheWholeOldRecord) {
    testsupport::TempDirectory dir;
    engine::Settings::getInstance().open(dir.path());
    DataHolder::_practice = recordAfter(0);
    DataHolder::savePractice();

    const auto steps = testsupport::killAtEveryStep(
        [] {
            DataHolder::_practice = recordAfter(1); // a bomb bought: coins spent, one bomb more
            DataHolder::savePractice();
        },
        [&](engine::safe_file::Step) { expectRecord(engine::Settings(dir.path()), recordAfter(0)); });
    EXPECT_FALSE(steps.empty());
    expectRecord(engine::Settings(dir.path()), recordAfter(1));
}

} // namespace
