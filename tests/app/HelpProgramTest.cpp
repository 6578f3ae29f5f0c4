// A new player's first two starts of the oremarsh program, headless, checked from the outside: the
// first start opens the how-to-play pages by itself, the arrow keys turn them, the settings dialog's
// Vietnamese re-labels the running game; the second start offers no help and speaks Vietnamese,
// unless --lang says otherwise.

#include "tests/app/ProgramRun.h"
#include "tests/app/ProgramTrace.h"
#include "tests/support/Files.h"
#include "tests/support/TempDirectory.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

const std::string kHelpOpened = "\"event\":\"dialog\",\"type\":16";
const std::string kSettingsOpened = "\"event\":\"dialog\",\"type\":15";

int occurrences(const std::string& text, const std::string& fragment) {
    int n = 0;
    for (auto at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++n;
    return n;
}

class HelpProgramTest : public ::testing::Test {
protected:
    RunResult run(const std::string& script, std::vector<std::string> args) {
        std::ofstream(dir_.path() / "input.txt") << script;
        args.insert(args.end(), {"--headless", "--offline", "--input", "input.txt", "--trace", "t.jsonl"});
        RunEnvironment environment;
        environment.newPlayer = true;
        return runProgram(dir_.path(), args, environment);
    }
    std::string trace() { return testsupport::readFile(dir_.path() / "t.jsonl"); }

    testsupport::TempDirectory dir_;
};

TEST_F(HelpProgramTest, TheFirstStartOffersTheHelpOnceAndTheChosenLanguageIsKept) {
    // The help slides in from frame 2; the arrow keys turn its pages; Escape closes it; then the
    // home screen's cog, and Vietnamese in the settings.
    auto first = run("60 key right\n90 key right\n120 key right\n150 back\n190 tap 1200 590\n240 tap 665 336\n",
                     {"--frames", "300", "--screenshot", "50:page-1.png", "--screenshot", "140:page-4.png",
                      "--screenshot", "290:settings-vi.png"});
    ASSERT_EQ(first.status, 0) << first.errors;
    std::string shown = trace();
    EXPECT_EQ(occurrences(shown, kHelpOpened), 1);
    for (int page = 1; page <= 4; ++page)
        EXPECT_EQ(occurrences(shown, "\"event\":\"help-page\",\"page\":" + std::to_string(page)), 1) << page;
    EXPECT_EQ(occurrences(shown, kSettingsOpened), 2) << "opened, and again in Vietnamese";
    EXPECT_EQ(occurrences(shown, "\"event\":\"screen\",\"name\":\"home\""), 2) << "the home screen rebuilt";
    for (const char* picture : {"page-1.png", "page-4.png", "settings-vi.png"})
        EXPECT_TRUE(std::filesystem::exists(dir_.path() / picture)) << picture;

    auto second = run("", {"--frames", "300"});
    ASSERT_EQ(second.status, 0) << second.errors;
    shown = trace();
    EXPECT_EQ(occurrences(shown, kHelpOpened), 0) << "offered once only";
    EXPECT_EQ(occurrences(shown, "Máy chủ không phản hồi."), 1) << "the offline toast in Vietnamese";

    auto third = run("", {"--frames", "300", "--lang", "en"});
    ASSERT_EQ(third.status, 0) << third.errors;
    EXPECT_EQ(occurrences(trace(), "The server is not responding."), 1) << "--lang wins for its run";
}

} // namespace
