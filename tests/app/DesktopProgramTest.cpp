// The program in a window, on SDL's dummy video and sound drivers: the window's place kept between runs,
// and a session recorded in the window that replays headless to the same trace.

#include "tests/app/ProgramRun.h"
#include "tests/support/Files.h"
#include "tests/support/TempDirectory.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

namespace fs = std::filesystem;

class DesktopProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_.variables = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
    }
    fs::path path(const char* name) const { return dir_.path() / name; }

    testsupport::TempDirectory dir_;
    RunEnvironment window_;
};

TEST_F(DesktopProgramTest, TheWindowsSizeAndFullscreenAreKeptForTheNextRun) {
    auto first = runProgram(dir_.path(), {"--offline", "--frames", "5"}, window_);
    ASSERT_EQ(first.status, 0) << first.errors;
    const std::string fresh = testsupport::readFile(path("data/settings.json"));
    EXPECT_NE(fresh.find("\"window_width\": 1280"), std::string::npos) << fresh;
    EXPECT_NE(fresh.find("\"window_fullscreen\": false"), std::string::npos) << fresh;

    std::ofstream(path("data/settings.json")) << R"({"window_width": 900, "window_height": 600, "window_fullscreen": true})";
    auto second = runProgram(dir_.path(), {"--offline", "--frames", "5"}, window_);
    ASSERT_EQ(second.status, 0) << second.errors;
    const std::string kept = testsupport::readFile(path("data/settings.json"));
    for (const char* pair : {"\"window_width\": 900", "\"window_height\": 600", "\"window_fullscreen\": true"})
        EXPECT_NE(kept.find(pair), std::string::npos) << pair << " in " << kept;
}

TEST_F(DesktopProgramTest, ASessionRecordedInTheWindowReplaysHeadlessToTheSameTrace) {
    // Practice chosen with a controller's d-pad and A, go tapped, a shot once the match runs, a swipe,
    // a trip to the background, a bomb, typing, and the back key. The window runs in real time: the
    // session is kept short.
    std::ofstream(path("session.txt")) << "16 key pad-down\n18 key pad-down\n20 key pad-a\n40 tap 1113 90\n230 key space\n"
                                          "250 down 600 300\n251 move 610.5 310.25\n252 up 620 320\n"
                                          "260 background\n270 foreground\n280 keydown b\n282 keyup b\n"
                                          "290 text hi\n300 back\n";
    // Offline: the replay must not depend on a server's answers.
    auto recorded = runProgram(dir_.path(),
                               {"--offline", "--frames", "320", "--input", "session.txt", "--record", "rec.txt", "--trace",
                                "window.jsonl"},
                               window_);
    ASSERT_EQ(recorded.status, 0) << recorded.errors;
    const std::string record = testsupport::readFile(path("rec.txt"));
    for (const char* line : {"\n20 keydown pad-a\n20 keyup pad-a\n40 down 1113 90\n41 up 1113 90\n",
                             "\n230 keydown space\n230 keyup space\n",
                             "\n251 move 610.5 310.25\n", "\n260 background\n270 foreground\n", "\n280 keydown b\n",
                             "\n290 text hi\n", "\n300 keydown back\n300 keyup back\n"})
        EXPECT_NE(record.find(line), std::string::npos) << line << "in:\n" << record;
    EXPECT_EQ(record.find(" 640 100"), std::string::npos) << "the tap A made of the focus is the game's, not recorded";

    fs::remove_all(path("data")); // the replay starts from the same empty data folder
    auto replayed = runProgram(dir_.path(),
                               {"--offline", "--headless", "--frames", "320", "--input", "rec.txt", "--trace", "headless.jsonl"});
    ASSERT_EQ(replayed.status, 0) << replayed.errors;
    const std::string window = testsupport::readFile(path("window.jsonl"));
    EXPECT_NE(window.find("\"event\":\"screen\",\"name\":\"pgame\""), std::string::npos) << "the session reached a match";
    EXPECT_NE(window.find("so-throw-hook"), std::string::npos) << "and threw the hook";
    EXPECT_EQ(testsupport::readFile(path("headless.jsonl")), window);
}

TEST_F(DesktopProgramTest, ARecordFileThatCannotBeWrittenStopsBeforeTheFirstFrame) {
    auto run = runProgram(dir_.path(), {"--headless", "--record", "/sys/rec.txt", "--trace", "t.jsonl"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors.rfind("oremarsh: --record '/sys/rec.txt' cannot be written: ", 0), 0u) << run.errors;
}

} // namespace
