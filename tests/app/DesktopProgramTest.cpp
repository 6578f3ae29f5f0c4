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
        home_ = fs::current_path();
        window_.variables = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
    }
    void TearDown() override { fs::current_path(home_); }
    fs::path path(const char* name) const { return dir_.path() / name; }

    testsupport::TempDirectory dir_;
    fs::path home_;
    RunEnvironment window_;
};

TEST_F(DesktopProgramTest, TheWindowsSizeAndFullscreenAreKeptForTheNextRun) {
    auto first = runProgram(dir_.path(), {"--frames", "5"}, window_);
    ASSERT_EQ(first.status, 0) << first.errors;
    const std::string fresh = testsupport::readFile(path("data/settings.json"));
    EXPECT_NE(fresh.find("\"window_width\": 1280"), std::string::npos) << fresh;
    EXPECT_NE(fresh.find("\"window_fullscreen\": false"), std::string::npos) << fresh;

    std::ofstream(path("data/settings.json")) << R"({"window_width": 900, "window_height": 600, "window_fullscreen": true})";
    auto second = runProgram(dir_.path(), {"--frames", "5"}, window_);
    ASSERT_EQ(second.status, 0) << second.errors;
    const std::string kept = testsupport::readFile(path("data/settings.json"));
    for (const char* pair : {"\"window_width\": 900", "\"window_height\": 600", "\"window_fullscreen\": true"})
        EXPECT_NE(kept.find(pair), std::string::npos) << pair << " in " << kept;
}

TEST_F(DesktopProgramTest, ASessionRecordedInTheWindowReplaysHeadlessToTheSameTrace) {
    // Practice, go, a shot, a swipe, a trip to the background, a bomb, typing, and back home.
    std::ofstream(path("session.txt")) << "40 tap 640 100\n100 tap 1113 90\n400 key space\n"
                                          "470 down 600 300\n471 move 610.5 310.25\n472 up 620 320\n"
                                          "500 background\n530 foreground\n700 keydown b\n702 keyup b\n"
                                          "760 text hi\n800 back\n";
    auto recorded = runProgram(dir_.path(),
                               {"--frames", "900", "--input", "session.txt", "--record", "rec.txt", "--trace", "window.jsonl"},
                               window_);
    ASSERT_EQ(recorded.status, 0) << recorded.errors;
    const std::string record = testsupport::readFile(path("rec.txt"));
    for (const char* line : {"\n40 down 640 100\n41 up 640 100\n", "\n400 keydown space\n400 keyup space\n",
                             "\n471 move 610.5 310.25\n", "\n500 background\n530 foreground\n", "\n700 keydown b\n",
                             "\n760 text hi\n", "\n800 keydown back\n800 keyup back\n"})
        EXPECT_NE(record.find(line), std::string::npos) << line << "in:\n" << record;

    fs::remove_all(path("data")); // the replay starts from the same empty data folder
    auto replayed = runProgram(dir_.path(), {"--headless", "--frames", "900", "--input", "rec.txt", "--trace", "headless.jsonl"});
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
