// A whole practice round played by the oremarsh program from a scripted input file, headless, and
// checked from its trace: level 7 (40 seconds, two TNT), a shot into the first TNT, shots whenever the
// hook is back, a bomb thrown at a nugget on its way up, the clock ticking down and the end.

#include "tests/app/ProgramRun.h"
#include "tests/app/ProgramTrace.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/TempDirectory.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

// Each test in a fresh folder.
class PracticeRoundProgramTest : public ::testing::Test {
protected:
    testsupport::TempDirectory dir_;
};

TEST_F(PracticeRoundProgramTest, AScriptedRoundPlaysToTheEnd) {
    std::filesystem::create_directories(dir_.path() / "data");
    std::ofstream(dir_.path() / "data" / "settings.json") << R"({"p_map": 7})";
    {
        std::ofstream script(dir_.path() / "round.txt");
        script << "# the match starts swinging at frame 182\n"
                  "190 tap 640 200\n" // the swing at 27 degrees: straight into the first TNT
                  "1000 tap 640 200\n";
        for (int frame = 1150; frame <= 2400; frame += 40) // shoot whenever the hook is back
            script << frame << " tap 640 200\n";
        script << "1800 tap 1180 506\n"; // the bomb button, while a nugget is reeled in
    }
    auto run = runProgram(dir_.path(), {"--headless", "--screen", "pgame", "--input", "round.txt", "--frames",
                                        "2700", "--trace", "t.jsonl", "--screenshot", "250:blast.png",
                                        "--screenshot", "2680:end.png"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const auto events = readTrace(dir_.path() / "t.jsonl");

    EXPECT_EQ(framesOf(events, "screen", "pgame").size(), 1u);
    EXPECT_EQ(framesOf(events, "host", "7").size(), 1u) << "the level is reported to the host";
    const auto target = framesOf(events, "toast", "Target : 600");
    const auto start = framesOf(events, "toast", "Start! Grab that gold!");
    ASSERT_EQ(target.size(), 1u);
    ASSERT_EQ(start.size(), 1u);
    EXPECT_GE(start[0] - target[0], 178u) << "3 seconds between the objects and the first swing";

    EXPECT_GE(framesOf(events, "sound", "raw/so-throw-hook.mp3").size(), 5u);
    const auto explosions = framesOf(events, "sound", "raw/so-explode.mp3");
    ASSERT_GE(explosions.size(), 3u);
    EXPECT_EQ(explosions[1], explosions[0] + 1) << "the touch, then the blast on the next frame";
    const auto bombs = framesOf(events, "sound", "raw/so-throw-bomb.mp3");
    ASSERT_EQ(bombs.size(), 1u);
    EXPECT_EQ(std::count(explosions.begin(), explosions.end(), bombs[0] + 11), 1)
        << "the bomb lands 0.2 s later";
    EXPECT_GE(framesOf(events, "sound", "raw/so-get-score.mp3").size(), 1u);

    const auto ticks = framesOf(events, "sound", "raw/so-timing.mp3");
    ASSERT_EQ(ticks.size(), 10u) << "the last ten seconds";
    for (std::size_t i = 1; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i] - ticks[i - 1], 60u);
    const auto result = framesOf(events, "dialog", "13");
    ASSERT_EQ(result.size(), 1u) << "the result dialog is asked for at the end";
    EXPECT_EQ(result[0], ticks.back() + 120) << "00:00 a second after the last tick, time up a second later";
    EXPECT_TRUE(testsupport::readPicture((dir_.path() / "end.png").string()));
}

} // namespace
