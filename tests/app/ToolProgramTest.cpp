// The developer tools run by the oremarsh program as a developer runs them: `--tool preview` scanning
// a level on its own, `--tool editor` driven by a scripted session, their results in the trace and in
// the --tool-out file, and the tool options' mistakes.

#include "common/game/MapLayout.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/ProgramTrace.h"
#include "tests/support/Files.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/TempDirectory.h"
#include "tools/MapPreview.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <set>
#include <string>

namespace {

// Runs the preview and the editor headless and checks that each result arrives twice: as a line of
// the --tool-out file, read by lines(), and as a "tool" event of the trace, read by readTrace and
// namesOf. The preview's scan is checked against the level layout, which the test parses for
// itself, and the editor's output against statements written out by hand. Wrong options must end
// the run with status 2. Output names are relative to dir_, where the program starts.
constexpr double kRootX = 924, kRootY = 593; // the preview laser's root

class ToolProgramTest : public ::testing::Test {
protected:
    // A file that cannot be opened gives an empty list, not an error, so callers must check the
    // size or the content.
    std::vector<std::string> lines(const std::string& file) const {
        std::vector<std::string> all;
        std::ifstream in(dir_.path() / file);
        for (std::string line; std::getline(in, line);)
            all.push_back(line);
        return all;
    }

    testsupport::TempDirectory dir_;
};

TEST_F(ToolProgramTest, ThePreviewScansEveryObjectOfTheLevelOnItsOwn) {
    const struct {
        std::vector<std::string> levelOption;
        // The level whose layout is expected; without --level the preview is held to level 4.
        std::size_t level;
    } cases[] = {{{"--level", "7"}, 7}, {{}, 4}};
    for (const auto& c : cases) {
        // Both runs write the same file names in one folder, so the second must replace scan.json,
        // not add to it, for the one-line check to hold. The 400 frames must cover one finished
        // sweep and no second one.
        std::vector<std::string> args = {"--headless", "--tool",    "preview", "--frames", "400",
                                         "--tool-out", "scan.json", "--trace", "t.jsonl"};
        args.insert(args.end(), c.levelOption.begin(), c.levelOption.end());
        if (c.level == 7) args.insert(args.end(), {"--screenshot", "200:preview.png"});
        auto run = runProgram(dir_.path(), args);
        ASSERT_EQ(run.status, 0) << run.errors;

        const auto scanLines = lines("scan.json");
        // Fatal, because scanLines[0] is read below.
        ASSERT_EQ(scanLines.size(), 1u);
        EXPECT_EQ(namesOf(readTrace(dir_.path() / "t.jsonl"), "tool"), scanLines) << "one sweep, traced too";
        rapidjson::Document scan;
        scan.Parse(scanLines[0].c_str());
        ASSERT_TRUE(scan.IsArray()) << scanLines[0];

        const auto entries = parseLayout(GameLayerTest::createLayouts().at(c.level));
        // Sets compare which ids occur, not how often or in what order.
        std::set<std::string> expected, scanned;
        for (const MObj& entry : entries)
            expected.insert(entry.id);
        // A row holds the id, the values at which the laser met and left the object, and its
        // distance.
        for (const auto& row : scan.GetArray()) {
            const std::string id = row[0].GetString();
            scanned.insert(id);
            const auto entry =
                std::find_if(entries.begin(), entries.end(), [&](const MObj& e) { return e.id == id; });
            // Must stop here for an unknown id: entry is dereferenced below.
            ASSERT_NE(entry, entries.end()) << id;
            EXPECT_GT(row[2].GetInt(), row[1].GetInt())
                << id << ": met, then left, as the laser turned right";
            // The distance is the straight line from the laser's root to the object's layout
            // position: an object at (924, 293) would give hypot(0, -300) = 300. The comparison
            // allows only rounding in the last places, so the scan must write its numbers in full
            // precision.
            EXPECT_DOUBLE_EQ(row[3].GetDouble(), std::hypot(entry->x - kRootX, entry->y - kRootY)) << id;
        }
        EXPECT_EQ(scanned, expected) << "level " << c.level;
    }
    // Only the level 7 run takes this picture.
    EXPECT_TRUE(testsupport::readPicture((dir_.path() / "preview.png").string()));
}

TEST_F(ToolProgramTest, AScriptedEditorSessionWritesEachFinishedStatement) {
    // Each line gives a frame, an action and its arguments. The stream is a temporary, closed at
    // the end of this statement, so the script is complete on disk before the program starts.
    std::ofstream(dir_.path() / "session.txt") << "10 tap 500 300\n" // before any start: nothing
                                                  "12 tap 640 620\n" // the field
                                                  "14 text c\n"
                                                  "16 tap 1060 720\n" // start
                                                  "18 tap 396 104\n"
                                                  "20 tap 815 109\n"
                                                  "22 tap 1190 720\n" // end
                                                  "24 tap 700 200\n"  // after the end: nothing
                                                  "26 tap 220 720\n"  // next map
                                                  "28 tap 1060 720\n" // start ...
                                                  "30 tap 300 300\n"
                                                  "32 tap 1060 720\n" // ... and start again
                                                  "34 tap 100 200\n"
                                                  "36 tap 1190 720\n"; // end
    // The last input is at frame 36, so the picture at 50 shows the finished session and the run
    // still ends normally at 60.
    auto run = runProgram(dir_.path(), {"--headless", "--tool", "editor", "--input", "session.txt",
                                        "--frames", "60", "--tool-out", "statements.txt", "--trace",
                                        "t.jsonl", "--screenshot", "50:editor.png"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string head = "ObjData goldBig = genListObjs(ObjType.GOLD_BIG";
    // The first statement holds the taps of frames 18 and 20; those of frames 10 and 24 fall
    // outside start and end. In the second, starting again at frame 32 drops (300, 300), which
    // leaves (100, 200). Both have the same head, so moving to the next map keeps the object type.
    const std::vector<std::string> statements = {head + ", pos(396, 104), pos(815, 109));",
                                                 head + ", pos(100, 200));"};
    EXPECT_EQ(lines("statements.txt"), statements);
    EXPECT_EQ(namesOf(readTrace(dir_.path() / "t.jsonl"), "tool"), statements);
    EXPECT_TRUE(testsupport::readPicture((dir_.path() / "editor.png").string()));
}

TEST_F(ToolProgramTest, ToolMistakesStopBeforeTheFirstFrameWithStatusTwo) {
    // 26 is the first number past the last level. The --tool-out case expects just the option's
    // name, leaving the rest of its message open.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--headless", "--tool", "scanner"}, "--tool needs preview or editor, got 'scanner'"},
        {{"--headless", "--tool", "preview", "--level", "26"}, "--level needs a level number from 0 to 25"},
        {{"--headless", "--tool", "editor", "--tool-out", "no/such/folder/out.txt"}, "--tool-out"},
    };
    for (const auto& c : cases) {
        auto run = runProgram(dir_.path(), c.args);
        EXPECT_EQ(run.status, 2) << c.message;
        // The message may stand anywhere in stderr, unlike the prefix checks of the start tests.
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    }
}

} // namespace
