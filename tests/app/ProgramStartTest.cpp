// How the oremarsh program starts on a machine as a newcomer finds it: no display, no sound card, options
// naming the wrong places, a broken settings file, and headless runs that must leave the player's data alone.

#include "tests/app/ProgramRun.h"
#include "tests/support/Files.h"
#include "tests/support/TempDirectory.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs the built program in a fresh temporary folder through runProgram and judges it from
// outside: by its exit status, by what it printed, and by the files it left or did not leave.
// RunEnvironment carries what differs from run to run, such as a missing display, another home
// folder or a locale. The program starts in dir_, so a relative name given to it, such as t.jsonl,
// is the file that path() finds afterwards. Status 2 stands for a refused start and 0 for a
// finished run.
class ProgramStartTest : public ::testing::Test {
protected:
    fs::path path(const char* name) const { return dir_.path() / name; }

    testsupport::TempDirectory dir_;
};

// Counts line ends, not lines: a message without its final newline counts as 0, so a result of 1
// also proves that the line was finished.
std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A folder is empty when its first iterator already equals the end iterator. The is_directory test
// must come first, as opening an iterator on a missing folder throws; a missing folder therefore
// gives false.
bool isEmptyFolder(const fs::path& folder) {
    return fs::is_directory(folder) && fs::directory_iterator(folder) == fs::directory_iterator();
}

TEST_F(ProgramStartTest, WithoutADisplayTheWindowedProgramSaysSoAndExitsTwo) {
    RunEnvironment noDisplay;
    // nullopt removes a variable. SDL_VIDEODRIVER goes too, because a value such as "dummy"
    // inherited from the test's environment would give SDL a video driver that needs no display.
    noDisplay.variables = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt},
                           {"SDL_VIDEODRIVER", std::nullopt}};
    auto run = runProgram(dir_.path(), {"--frames", "600", "--trace", "t.jsonl"}, noDisplay);
    EXPECT_EQ(run.status, 2);
    // The whole of stderr is compared, so one more line of output fails the test.
    EXPECT_EQ(run.errors, "oremarsh: no display: set DISPLAY or use --headless\n");
    EXPECT_FALSE(fs::exists(path("t.jsonl"))) << "stopped before the first frame";
}

TEST_F(ProgramStartTest, WithoutASoundCardTheWindowStartsQuietlyAndVerboseSaysItInOneLine) {
    // ALSA without a card is what a desktop without sound has; on a machine with a card it simply plays.
    RunEnvironment alsa;
    // The dummy video driver opens a window without a display, which leaves sound as the one thing
    // that can be missing.
    alsa.variables = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "alsa"}};
    auto quiet = runProgram(dir_.path(), {"--frames", "5"}, alsa);
    EXPECT_EQ(quiet.status, 0) << quiet.errors;
    EXPECT_EQ(quiet.errors, "");

    auto verbose = runProgram(dir_.path(), {"--frames", "5", "--verbose"}, alsa);
    EXPECT_EQ(verbose.status, 0) << verbose.errors;
    // At most the sound line, and the line naming the local server's addresses.
    std::istringstream lines(verbose.errors);
    std::vector<std::string> said;
    for (std::string line; std::getline(lines, line);) said.push_back(line);
    // ASSERT rather than EXPECT: back() below must not be called on an empty vector.
    ASSERT_FALSE(said.empty()) << "--verbose names the local server";
    // rfind with position 0 can match only at the start, so this is a "starts with" test. The text
    // stops before the port, which may differ from run to run.
    EXPECT_EQ(said.back().rfind("oremarsh: local server: web API http://127.0.0.1:", 0), 0u) << said.back();
    EXPECT_LE(said.size(), 2u) << verbose.errors;
    if (said.size() == 2) {
        EXPECT_EQ(said.front().rfind("oremarsh: no sound device (", 0), 0u);
    }
}

TEST_F(ProgramStartTest, OptionsNamingUnusablePlacesStopBeforeTheFirstFrame) {
    // The folder exists and even has drawable/, so it gets past the "is not a folder" check and is
    // refused for the missing logo.
    fs::create_directories(path("not-assets/drawable"));
    // Serves two cases: as the data folder itself, and as the parent of a folder that cannot be
    // made below a file.
    std::ofstream(path("a-file")) << "x";
    struct Case {
        std::vector<std::string> args;
        // Compared as a prefix, so messages ending in ": " leave the system's own reason open.
        std::string message; // the whole line after "oremarsh: ", or its start
    };
    const Case cases[] = {
        {{"--assets", path("not-assets").string()}, "--assets '" + path("not-assets").string() +
                                                         "' holds no game assets (drawable/loading/logo.jpg is missing)"},
        {{"--assets", path("missing").string()}, "--assets '" + path("missing").string() + "' is not a folder"},
        {{"--data-dir", path("a-file").string()}, "the data folder '" + path("a-file").string() +
                                                       "' is a file, not a folder"},
        {{"--data-dir", path("a-file/below").string()}, "the data folder '" + path("a-file/below").string() + "': "},
        // /sys takes no new file, not even from root, for whom permission bits mean nothing.
        {{"--data-dir", "/sys"}, "the data folder '/sys' cannot be written: "},
        {{"--frames", "30", "--screenshot", "31:late.png"}, "--screenshot frame 31 comes after the last frame (--frames 30)"},
        {{"--screenshot", "10:" + path("no-folder/shot.png").string()},
         "--screenshot '" + path("no-folder/shot.png").string() + "' cannot be written: No such file or directory"},
        {{"--screenshot", "10:" + dir_.path().string()}, "--screenshot '" + dir_.path().string() + "' is a folder"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--headless", "--trace", "t.jsonl"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunEnvironment environment;
        // Otherwise the command line would hold two --data-dir options. Reading args[0] means that
        // a case must have at least one argument.
        environment.withDataDir = c.args[0] != "--data-dir"; // a case's own folder is the only one
        auto run = runProgram(dir_.path(), args, environment);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(run.errors.rfind("oremarsh: " + c.message, 0), 0u) << run.errors;
        // The prefix test alone would let further lines through; this one keeps the refusal to a
        // single line.
        EXPECT_EQ(lineCount(run.errors), 1u) << run.errors;
        // The cases share one folder, and no cleaning is needed between them because none may
        // create the trace. A trace left by a failing case makes the later ones fail too.
        EXPECT_FALSE(fs::exists(path("t.jsonl"))) << c.message << ": a frame ran";
    }
    // The file named as a data folder must come through with its content unchanged.
    EXPECT_EQ(testsupport::readFile(path("a-file")), "x");
}

TEST_F(ProgramStartTest, ACorruptSettingsFileIsKeptAsideWithOneWarningNamingTheKeptFile) {
    fs::create_directories(path("data"));
    // The text breaks off after a comma, so it is not valid JSON. It goes into data/, the folder
    // that runProgram passes as --data-dir by default.
    std::ofstream(path("data/settings.json")) << "{\"launch_count\": 4,";
    auto run = runProgram(dir_.path(), {"--headless", "--frames", "10"});
    EXPECT_EQ(run.status, 0) << run.errors;
    const fs::path kept = path("data/settings.json.corrupt-1");
    EXPECT_EQ(run.errors, "oremarsh: warning: settings.json could not be read; it is kept as '" + kept.string() +
                              "' and the game starts with default settings\n");
    // The kept copy holds the very bytes of the broken file, so the player's settings can still be
    // rescued by hand.
    EXPECT_EQ(testsupport::readFile(kept), "{\"launch_count\": 4,");
}

TEST_F(ProgramStartTest, AHeadlessRunWithoutDataDirUsesAFreshFolderAndRemovesIt) {
    // Both folders are made beforehand because isEmptyFolder is false for a missing one.
    fs::create_directories(path("home"));
    fs::create_directories(path("tmp"));
    RunEnvironment player;
    player.withDataDir = false;
    player.variables = {{"HOME", path("home").string()},
                        {"XDG_DATA_HOME", path("home/data").string()},
                        {"TMPDIR", path("tmp").string()}};
    // Through the practice shop, which saves the practice keys, then home again.
    std::ofstream(path("input.txt")) << "40 back\n";
    // The input leaves the shop at frame 40, so 20 of the 60 frames remain for the way home.
    auto run = runProgram(dir_.path(), {"--headless", "--frames", "60", "--screen", "pshop", "--input", "input.txt"},
                          player);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(isEmptyFolder(path("home"))) << "the player's own data folder was touched";
    EXPECT_TRUE(isEmptyFolder(path("tmp"))) << "the temporary data folder was left behind";
}

TEST_F(ProgramStartTest, TheLanguageComesFromLangElseFromTheDesktopLocale) {
    const std::string english = "The server is not responding.", vietnamese = "Máy chủ không phản hồi.",
                      japanese = "サーバーから応答がありません。";
    struct Case {
        std::vector<std::string> args;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        // Refers to one of the three strings above, which must live as long as the table.
        const std::string& notice; // the start-up notice of an offline run
    };
    const Case cases[] = {
        {{"--lang", "ja"}, nullptr, nullptr, "vi_VN.UTF-8", japanese},
        {{"--lang", "en"}, "ja_JP.UTF-8", nullptr, nullptr, english},
        {{}, nullptr, nullptr, "vi_VN.UTF-8", vietnamese},
        {{}, nullptr, "ja_JP.UTF-8", "vi_VN.UTF-8", japanese}, // LC_MESSAGES before LANG
        {{}, "vi_VN", "ja_JP.UTF-8", "ja_JP.UTF-8", vietnamese}, // LC_ALL before both
        {{}, nullptr, nullptr, "C.UTF-8", english},
        {{}, nullptr, nullptr, nullptr, english},
    };
    // A null pointer becomes nullopt, which removes the variable, so the locale of the machine
    // running the test cannot leak into a case.
    const auto variable = [](const char* value) { return value ? std::optional<std::string>(value) : std::nullopt; };
    for (const auto& c : cases) {
        RunEnvironment locale;
        locale.variables = {{"LC_ALL", variable(c.lcAll)}, {"LC_MESSAGES", variable(c.lcMessages)},
                            {"LANG", variable(c.lang)}};
        std::vector<std::string> args = {"--headless", "--frames", "120", "--trace", "t.jsonl"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto run = runProgram(dir_.path(), args, locale);
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_NE(testsupport::readFile(path("t.jsonl")).find("\"event\":\"toast\",\"text\":\"" + c.notice + "\""),
                  std::string::npos)
            << c.notice;
    }
}

TEST_F(ProgramStartTest, VersionIsTheOneTheHomeScreenShows) {
    auto run = runProgram(dir_.path(), {"--version"});
    EXPECT_EQ(run.status, 0);
    // The literals are joined at compile time, so OREMARSH_VERSION must itself be a string
    // literal.
    EXPECT_EQ(run.output, "oremarsh " OREMARSH_VERSION "\n");
    // Pins the number by hand: a new version needs this line changed as well.
    EXPECT_EQ(std::string(OREMARSH_VERSION), "3.3"); // the home screen's "VERSION : 3.3"
}

} // namespace
