// The whole offline game played through the oremarsh program as a player plays it, with taps (and
// Space for some of the shots): from a fresh data folder, home, the practice shop (an item bought and given
// back, bombs bought until the coins run out), go, a round of level 0 won, next, the shop, home, sound off;
// then a second start on the same folder that must find the coins, bombs, counters, level and sound setting
// the first one left. The scripts are in tests/app/scripts/, each tap commented with the button it hits.

#include "tests/app/ProgramRun.h"
#include "tests/app/ProgramTrace.h"
#include "tests/support/Files.h"
#include "tests/support/TempDirectory.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <rapidjson/document.h>
#include <string>
#include <variant>
#include <vector>

namespace {

const std::string kScripts = OREMARSH_SOURCE_DIR "/tests/app/scripts/";
const std::string kFirstRun = kScripts + "offline-first-run.txt";
const std::string kSecondRun = kScripts + "offline-second-run.txt";
constexpr int kFirstRunFrames = 3240;   // a few frames after the sound switch is pressed at home
constexpr int kSecondRunFrames = 480;   // after the pause dialog's leave
constexpr int kResultOpenFrames = 3100; // the result dialog is up, next not pressed yet

// A stored setting as the test expects it: an integer or a boolean.
using Stored = std::variant<int, bool>;
using StoredSettings = std::map<std::string, Stored>;

// The settings file the program left in its data folder; keys of another type are left out, so they
// fail the comparison.
StoredSettings readSettings(const std::filesystem::path& dataDir) {
    const std::string text = testsupport::readFile(dataDir / "settings.json");
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    StoredSettings settings;
    if (doc.HasParseError() || !doc.IsObject()) return settings;
    // Indexed: rapidjson's member iterators compare ambiguously for clang in C++20.
    const auto members = doc.MemberBegin();
    for (rapidjson::SizeType i = 0; i < doc.MemberCount(); ++i) {
        const auto& member = members[i];
        if (member.value.IsBool()) settings[member.name.GetString()] = member.value.GetBool();
        if (member.value.IsInt()) settings[member.name.GetString()] = member.value.GetInt();
    }
    return settings;
}

std::string describe(const StoredSettings& settings) {
    std::string text;
    for (const auto& [key, value] : settings)
        text += key + "=" +
                (std::holds_alternative<bool>(value) ? (std::get<bool>(value) ? "true" : "false")
                                                     : std::to_string(std::get<int>(value))) +
                " ";
    return text;
}

// The launch counter, the practice record and the level as they must be stored; no item outlives a
// match, and these runs neither draw nor lose. The runs start with the help seen (ProgramRun).
StoredSettings progress(int launches, int coins, int bombs, int wins, int level) {
    return {{"c_rate", launches},  {"p_coin", coins},  {"p_bomb", bombs}, {"p_win", wins},
            {"p_draw", 0},         {"p_lose", 0},      {"p_map", level},  {"p_solution", false},
            {"p_strength", false}, {"p_clover", false}, {"help_seen", true}};
}

StoredSettings withSoundOff(StoredSettings settings) {
    settings["sound_en"] = false;
    return settings;
}

// The events after the `nth` change to screen `name` (0 for the first) up to the next screen change.
// An effect played on the frame of a change but before it belongs to the screen that was left.
std::vector<TraceEvent> onScreen(const std::vector<TraceEvent>& events, const std::string& name,
                                 std::size_t nth = 0) {
    const auto isScreen = [](const TraceEvent& e) { return e.event == "screen"; };
    std::size_t seen = 0;
    for (auto it = events.begin(); it != events.end(); ++it) {
        if (!isScreen(*it) || it->what != name || seen++ != nth) continue;
        return {std::next(it), std::find_if(std::next(it), events.end(), isScreen)};
    }
    return {};
}

class OfflineGameProgramTest : public ::testing::Test {
protected:
    // Runs the program headless on the test's data folder with `script`, tracing to `trace`.
    std::vector<TraceEvent> play(const std::string& script, int frames, const std::string& trace) {
        auto run = runProgram(dir_.path(), {"--headless", "--input", script, "--frames",
                                            std::to_string(frames), "--trace", trace});
        EXPECT_EQ(run.status, 0) << run.errors;
        return readTrace(dir_.path() / trace);
    }
    StoredSettings stored() const { return readSettings(dir_.path() / "data"); }

    testsupport::TempDirectory dir_;
};

TEST_F(OfflineGameProgramTest, FromHomeThroughTheShopAndAWonRoundBackToTheShopAndHome) {
    const auto events = play(kFirstRun, kFirstRunFrames, "first.jsonl");

    const std::vector<std::string> screens = {"home", "pshop", "pgame", "pshop", "home"};
    EXPECT_EQ(namesOf(events, "screen"), screens);

    // The shop: clover bought and given back, two bombs bought, a third refused; then go.
    const std::vector<std::string> shopSounds = {
        "raw/so-item-select.mp3", "raw/so-button.mp3",    "raw/so-item-select.mp3", "raw/so-item-select.mp3",
        "raw/so-has-alert.mp3",   "raw/so-has-alert.mp3", "raw/so-button.mp3"};
    const auto shop = onScreen(events, "pshop");
    EXPECT_EQ(namesOf(shop, "sound"), shopSounds) << "the alert is the button's and the toast's";
    EXPECT_EQ(namesOf(shop, "toast"), std::vector<std::string>{"Not enough coins."});

    // The round: level 0, thrown again and again, won, the result dialog asked for once.
    const auto round = onScreen(events, "pgame");
    EXPECT_EQ(framesOf(events, "host", "0").size(), 1u) << "level 0 is reported to the host";
    EXPECT_EQ(namesOf(round, "toast"), (std::vector<std::string>{"Target : 2000", "Start! Grab that gold!"}));
    EXPECT_GE(framesOf(round, "sound", "raw/so-throw-hook.mp3").size(), 10u);
    EXPECT_GE(framesOf(round, "sound", "raw/so-get-score.mp3").size(), 10u);
    EXPECT_EQ(framesOf(round, "sound", "raw/so-win.mp3").size(), 1u) << "the scripted shots reach the target";
    EXPECT_TRUE(framesOf(round, "sound", "raw/so-fail.mp3").empty());
    const auto results = framesOf(round, "dialog", "13");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(framesOf(round, "dialog", "12").empty()) << "no pause on the way";

    // Next, clicked twice, leads to the shop once (the screens above); the dialog slides out over it.
    const auto shopAgain = onScreen(events, "pshop", 1);
    EXPECT_EQ(framesOf(shopAgain, "dialog-closed", "13").size(), 1u);

    // Home: the switch clicks before it turns sound off, then the music pauses and nothing more plays.
    const auto home = onScreen(events, "home", 1);
    ASSERT_EQ(namesOf(home, "sound"), std::vector<std::string>{"raw/so-button.mp3"});
    ASSERT_EQ(namesOf(home, "music"), std::vector<std::string>{"raw/mu-room.mp3"});
    EXPECT_EQ(std::find_if(home.begin(), home.end(), [](const TraceEvent& e) { return e.event == "music"; })
                  ->action,
              "pause");

    // 300 coins less 2 bombs, plus 150 for the win; 1 bomb + 2; level 0 won, so level 1 is next.
    EXPECT_EQ(stored(), withSoundOff(progress(1, 150, 3, 1, 1))) << describe(stored());
}

TEST_F(OfflineGameProgramTest, TheProgressAndTheSoundSettingSurviveARestart) {
    play(kFirstRun, kFirstRunFrames, "first.jsonl");
    const auto events = play(kSecondRun, kSecondRunFrames, "second.jsonl");

    const std::vector<std::string> screens = {"home", "pshop", "pgame", "home"};
    EXPECT_EQ(namesOf(events, "screen"), screens);
    // Sound stayed off: buttons were pressed and screens changed, yet nothing was heard.
    EXPECT_TRUE(namesOf(events, "sound").empty());
    EXPECT_TRUE(namesOf(events, "music").empty());
    // The 150 coins buy exactly one bomb.
    EXPECT_EQ(namesOf(onScreen(events, "pshop"), "toast"), std::vector<std::string>{"Not enough coins."});
    // The level the first run reached.
    EXPECT_EQ(framesOf(events, "host", "1").size(), 1u);
    EXPECT_EQ(framesOf(events, "toast", "Target : 2500").size(), 1u);
    EXPECT_EQ(framesOf(events, "dialog", "12").size(), 1u) << "the pause dialog, left for home";

    EXPECT_EQ(stored(), withSoundOff(progress(2, 0, 4, 1, 1))) << describe(stored());
}

TEST_F(OfflineGameProgramTest, ClosingTheGameOnTheResultDialogKeepsTheLevelButNotTheRoundsCoins) {
    const auto events = play(kFirstRun, kResultOpenFrames, "first.jsonl");
    ASSERT_EQ(framesOf(events, "dialog", "13").size(), 1u);
    ASSERT_TRUE(framesOf(events, "dialog-closed", "13").empty()) << "the run ends with the result up";

    // What the shop stored when it was left (0 coins, 3 bombs) and the new level; no win, no reward; the
    // sound switch was never pressed, so "sound_en" was never written.
    EXPECT_EQ(stored(), progress(1, 0, 3, 0, 1)) << describe(stored());
}

} // namespace
