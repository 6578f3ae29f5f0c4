// The oremarsh program run as a user runs it: headless, with screenshots, a trace and scripted input.

#include "tests/app/ProgramRun.h"
#include "tests/support/Files.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/TempDirectory.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <string>
#include <sys/resource.h>

namespace {

// Tests put their input files into dir_ and name them in the arguments by relative path, so
// runProgram has to resolve those names against the directory it is given. GoogleTest builds a new
// fixture for each test, which keeps one test's files out of the next.
class ProgramTest : public ::testing::Test {
protected:
    testsupport::TempDirectory dir_;
};

TEST_F(ProgramTest, HeadlessRunWritesTheScreenshotAndAJsonLinesTrace) {
    auto run = runProgram(
        dir_.path(), {"--headless", "--frames", "120", "--screenshot", "60:out.png", "--trace", "t.jsonl"});
    // A fatal check, because a failed run would leave nothing useful to read below; the program's
    // own error text goes into the report.
    ASSERT_EQ(run.status, 0) << run.errors;
    auto picture = testsupport::readPicture((dir_.path() / "out.png").string());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 1280);
    EXPECT_EQ(picture->height, 768);

    std::ifstream trace(dir_.path() / "t.jsonl");
    std::string line;
    int lines = 0;
    // Parsing line by line is the point of the check: a JSON Lines file is not one JSON document
    // as a whole.
    while (std::getline(trace, line)) {
        rapidjson::Document event;
        event.Parse(line.c_str());
        ASSERT_FALSE(event.HasParseError()) << line;
        // HasMember has to come first, since RapidJSON's operator[] asserts on a member that is
        // absent.
        EXPECT_TRUE(event.HasMember("frame") && event["frame"].IsUint64()) << line;
        EXPECT_TRUE(event.HasMember("event") && event["event"].IsString()) << line;
        ++lines;
    }
    // A missing or empty trace would skip the loop without a single check, so the count has to
    // prove that something was read.
    EXPECT_GT(lines, 0);
}

TEST_F(ProgramTest, MistakesStopBeforeTheFirstFrameWithStatusTwo) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // program starts. The mistake sits on the second line to show that lines are counted from 1.
    std::ofstream(dir_.path() / "bad-input.txt") << "10 tap 1 2\n11 wave\n";
    std::ofstream(dir_.path() / "nan-input.txt") << "10 tap nan 2\n";
    // This frame is 2^64 - 1, the largest unsigned 64-bit value. It still fits the type, and
    // adding one to it would wrap to 0.
    std::ofstream(dir_.path() / "wrap-input.txt") << "18446744073709551615 tap 1 2\n";
    std::filesystem::create_directory(dir_.path() / "folder-input");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--headless", "--frames", "x"}, "--frames needs a positive whole number"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--headless", "--input", "bad-input.txt"}, "input line 2: unknown event 'wave'"},
        {{"--headless", "--input", "missing.txt"}, "cannot read the input file"},
        {{"--headless", "--input", "nan-input.txt"}, "input line 1: 'tap' needs finite numbers"},
        {{"--headless", "--input", "wrap-input.txt"}, "input line 1: frame 18446744073709551615 is past"},
        {{"--headless", "--input", "folder-input"}, "cannot read the input file 'folder-input': it is a folder"},
        {{"--headless", "--screen", "attic"}, "no screen named 'attic'"},
    };
    for (const auto& c : cases) {
        auto run = runProgram(dir_.path(), c.args);
        EXPECT_EQ(run.status, 2) << c.message;
        // Only a part of the message is looked for, so the text around it may change without
        // breaking the test.
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    }
}

// Both store files nested a million levels deep: the program starts, keeps them aside, plays on.
TEST_F(ProgramTest, DeeplyNestedStoreFilesAreKeptAsideAndTheGameStarts) {
    const auto data = dir_.path() / "data";
    std::filesystem::create_directories(data);
    // Brackets that are never closed make the text invalid as well as deep. A parser that recurses
    // once per level would need a million nested calls here.
    const std::string deep(1'000'000, '[');
    std::ofstream(data / "settings.json") << deep;
    // Here the nesting starts below a member of an ordinary object, so the depth is met while
    // reading a value and not at the root.
    std::ofstream(data / "credentials.json") << "{\"pass_word\": " << deep;
    auto run = runProgram(dir_.path(), {"--headless", "--frames", "30"});
    ASSERT_EQ(run.status, 0) << run.errors;
    // The whole content is compared, which shows that the file was set aside unchanged and not cut
    // or rewritten.
    EXPECT_EQ(testsupport::readFile(data / "settings.json.corrupt-1"), deep);
    EXPECT_TRUE(std::filesystem::exists(data / "credentials.json.corrupt-1"));
    EXPECT_TRUE(std::filesystem::exists(data / "settings.json")); // the launch counter, written anew
}

// Runs the program with writes past `bytes` per file failing (EFBIG) instead of stopping it.
RunResult runWithFileSizeLimit(const std::filesystem::path& dir, std::vector<std::string> args, rlim_t bytes) {
    // The old limits are saved because setrlimit acts on the test process itself; the child merely
    // inherits them.
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    // Only the soft limit is lowered. The hard limit stays as it was, since an unprivileged
    // process could not raise it again afterwards.
    const rlimit limited{bytes, before.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limited);
    // An ignored signal stays ignored across exec, while a handler function would be reset to the
    // default action, which ends the process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN); // kept ignored in the child
    auto run = runProgram(dir, std::move(args));
    // Both settings are put back before returning, so later tests in this process can write files
    // of normal size.
    std::signal(SIGXFSZ, previousHandler);
    ::setrlimit(RLIMIT_FSIZE, &before);
    return run;
}

// A screenshot that cannot be written whole leaves no partial file and fails the run with one line.
TEST_F(ProgramTest, AScreenshotThatCannotBeWrittenWholeFailsTheRunOnce) {
    struct Case {
        const char* path;
        rlim_t fileSizeLimit;
        const char* reason;
    };
    // /dev/full refuses any write with ENOSPC and needs no size limit. The 4096-byte limit lets
    // the start of shot.png reach the disk before the write fails, so there is a partial file to
    // clean up.
    const Case cases[] = {
        {"/dev/full", RLIM_INFINITY, std::strerror(ENOSPC)},
        {"shot.png", 4096, std::strerror(EFBIG)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto run = runWithFileSizeLimit(dir_.path(),
                                        {"--headless", "--frames", "10", "--screenshot", std::string("5:") + c.path},
                                        c.fileSizeLimit);
        EXPECT_EQ(run.status, 1);
        // Equality, not a search: a second error line or a repeated message would fail here.
        EXPECT_EQ(run.errors, std::string("oremarsh: screenshot not written: ") + c.path + ": " + c.reason + "\n");
        // The device node exists before and after the run, so only the ordinary file can be
        // expected to be gone.
        if (std::string_view(c.path) != "/dev/full") {
            EXPECT_FALSE(std::filesystem::exists(dir_.path() / c.path));
        }
    }
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full")); // written to, never removed
}

TEST_F(ProgramTest, HelpAndVersionExitZero) {
    EXPECT_EQ(runProgram(dir_.path(), {"--help"}).status, 0);
    EXPECT_EQ(runProgram(dir_.path(), {"--version"}).status, 0);
}

TEST_F(ProgramTest, ScriptedBackgroundStopsTheGameUntilForeground) {
    // The script's first line is a comment marked by '#'. The run lasts 90 frames so that the
    // return at frame 60 still falls inside it.
    std::ofstream(dir_.path() / "input.txt") << "# the game hides at frame 30 and comes back at 60\n"
                                                "30 background\n60 foreground\n";
    auto run = runProgram(dir_.path(),
                          {"--headless", "--frames", "90", "--input", "input.txt", "--trace", "t.jsonl"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string all = testsupport::readFile(dir_.path() / "t.jsonl");
    // The trace is searched as raw text, so this relies on the writer putting no space after the
    // colon.
    EXPECT_NE(all.find("\"event\":\"background\""), std::string::npos) << all;
    EXPECT_NE(all.find("\"event\":\"foreground\""), std::string::npos) << all;
}

} // namespace
