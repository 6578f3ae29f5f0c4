// The settings store: defaults, persistence across a restart, type mismatches, corrupt and special
// files kept aside, groups of keys written as one, writers killed or refused at every file step, and
// writes from two threads.

#include "engine/platform/Settings.h"

#include "engine/platform/SafeFile.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/Files.h"
#include "tests/support/TempDirectory.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using engine::Settings;
using testsupport::TempDirectory;

using testsupport::readFile;

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string repeated(std::string_view part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

TEST(SettingsTest, AFreshFolderReadsEveryDefaultAndCreatesNothing) {
    TempDirectory dir;
    const auto dataDir = dir.path() / "data";
    Settings settings(dataDir);

    EXPECT_TRUE(settings.getBoolForKey("sound_en", true));
    EXPECT_FALSE(settings.getBoolForKey("has_gift", false));
    EXPECT_EQ(settings.getIntegerForKey("p_coin", 300), 300);
    EXPECT_EQ(settings.getIntegerForKey("c_rate", -1), -1);
    EXPECT_EQ(settings.getStringForKey("user_name", ""), "");
    EXPECT_EQ(settings.getStringForKey("gift", "none"), "none");
    EXPECT_FALSE(std::filesystem::exists(dataDir)); // reads never create the folder
}

TEST(SettingsTest, ValuesSurviveARestartAndTheLastWriteWins) {
    TempDirectory dir;
    constexpr char kAwkward[] = "quote \" slash \\ line\nbreak \xE1\xBB\x87 nul\0end";
    const std::string awkward(kAwkward, sizeof kAwkward - 1);
    {
        Settings settings(dir.path());
        ASSERT_TRUE(settings.setBoolForKey("sound_en", false));
        ASSERT_TRUE(settings.setIntegerForKey("p_min", INT32_MIN));
        ASSERT_TRUE(settings.setIntegerForKey("p_max", INT32_MAX));
        ASSERT_TRUE(settings.setStringForKey("user_name", awkward));
        ASSERT_TRUE(settings.setIntegerForKey("c_rate", 4));
        ASSERT_TRUE(settings.setIntegerForKey("c_rate", -1));
        ASSERT_TRUE(settings.setStringForKey("swap", "text"));
        ASSERT_TRUE(settings.setBoolForKey("swap", true)); // a key may change type
    }
    Settings restarted(dir.path());
    EXPECT_FALSE(restarted.getBoolForKey("sound_en", true));
    EXPECT_EQ(restarted.getIntegerForKey("p_min", 0), INT32_MIN);
    EXPECT_EQ(restarted.getIntegerForKey("p_max", 0), INT32_MAX);
    EXPECT_EQ(restarted.getStringForKey("user_name", ""), awkward);
    EXPECT_EQ(restarted.getIntegerForKey("c_rate", 0), -1);
    EXPECT_TRUE(restarted.getBoolForKey("swap", false));
    EXPECT_EQ(restarted.getStringForKey("swap", "default"), "default");
}

TEST(SettingsTest, TheFileAndTheFolderItCreatesArePrivate) {
    TempDirectory dir;
    const auto dataDir = dir.path() / "a" / "b";
    const mode_t previous = ::umask(0);
    Settings settings(dataDir);
    const bool written = settings.setIntegerForKey("p_map", 3);
    ::umask(previous);
    ASSERT_TRUE(written) << settings.lastError();
    using std::filesystem::perms;
    EXPECT_EQ(std::filesystem::status(settings.path()).permissions(), perms::owner_read | perms::owner_write);
    EXPECT_EQ(std::filesystem::status(dataDir).permissions(), perms::owner_all);
    EXPECT_EQ(std::filesystem::status(dir.path() / "a").permissions(), perms::owner_all);
}

// A value stored under one type is never reinterpreted as another; members that are none of the three
// types read as defaults and are kept when the file is rewritten.
TEST(SettingsTest, AValueOfAnotherTypeReadsAsTheDefault) {
    TempDirectory dir;
    const auto file = dir.path() / "settings.json";
    writeFile(file, R"({"flag": true, "count": 7, "text": "7", "big": 3000000000, "ratio": 0.5,
                        "none": null, "list": [1, 2], "nested": {"a": 1},
                        "huge": 30000000001111111111111111111, "fine": [0.1000000000000000055511151231257827, -0]})");
    Settings settings(dir.path());
    struct Case {
        const char* key;
        bool boolRead;
        std::int32_t intRead;
        std::string stringRead;
    };
    const Case cases[] = {
        {"flag", true, -9, "d"},  {"count", false, 7, "d"},   {"text", false, -9, "7"},
        {"big", false, -9, "d"},  {"ratio", false, -9, "d"},  {"none", false, -9, "d"},
        {"list", false, -9, "d"}, {"nested", false, -9, "d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(settings.getBoolForKey(c.key, false), c.boolRead);
        EXPECT_EQ(settings.getIntegerForKey(c.key, -9), c.intRead);
        EXPECT_EQ(settings.getStringForKey(c.key, "d"), c.stringRead);
    }

    ASSERT_TRUE(settings.setStringForKey("ratio", "now a string"));
    const std::string rewritten = readFile(file);
    EXPECT_NE(rewritten.find("3000000000"), std::string::npos);
    // Numbers of other kinds are kept digit for digit, not rounded through a double.
    EXPECT_NE(rewritten.find("30000000001111111111111111111"), std::string::npos) << rewritten;
    EXPECT_NE(rewritten.find("[0.1000000000000000055511151231257827,-0]"), std::string::npos) << rewritten;
    EXPECT_NE(rewritten.find("\"nested\""), std::string::npos);
    EXPECT_EQ(rewritten.find("0.5"), std::string::npos);
    Settings restarted(dir.path());
    EXPECT_EQ(restarted.getStringForKey("ratio", ""), "now a string");
    EXPECT_EQ(restarted.getIntegerForKey("count", 0), 7);
}

// Whatever is wrong with the file, its bytes are kept aside, defaults are read and the next write is good.
TEST(SettingsTest, ACorruptFileIsKeptAsideAndTheNextWriteIsGood) {
    const std::string cases[] = {"not json at all",   "[1, 2, 3]",
                                 "",                  "{\"c_rate\": 4,",
                                 "\"just a string\"", std::string("{\"a\"\0: 1}", 9),
                                 std::string("{\"c_rate\": 4}\0tail", 17)};
    for (const auto& bytes : cases) {
        SCOPED_TRACE(bytes);
        TempDirectory dir;
        const auto file = dir.path() / "settings.json";
        writeFile(file, bytes);

        Settings settings;
        EXPECT_FALSE(settings.open(dir.path()));
        EXPECT_EQ(settings.getIntegerForKey("c_rate", 11), 11);
        EXPECT_EQ(readFile(dir.path() / "settings.json.corrupt-1"), bytes);
        EXPECT_FALSE(std::filesystem::exists(file));

        ASSERT_TRUE(settings.setIntegerForKey("c_rate", 1));
        Settings restarted;
        EXPECT_TRUE(restarted.open(dir.path()));
        EXPECT_EQ(restarted.getIntegerForKey("c_rate", 0), 1);
    }
}

TEST(SettingsTest, AnUnreadableFileIsKeptAsideAndEarlierCopiesAreNeverReplaced) {
    TempDirectory dir;
    const auto file = dir.path() / "settings.json";
    writeFile(dir.path() / "settings.json.corrupt-1", "first bad copy");
    std::filesystem::create_directory(file); // cannot be read as a file, whoever runs the test
    writeFile(file / "inside", "kept");

    Settings settings;
    EXPECT_FALSE(settings.open(dir.path()));
    EXPECT_FALSE(settings.lastError().empty());
    EXPECT_EQ(readFile(dir.path() / "settings.json.corrupt-1"), "first bad copy");
    EXPECT_EQ(readFile(dir.path() / "settings.json.corrupt-2" / "inside"), "kept");
    EXPECT_TRUE(settings.getBoolForKey("sound_en", true));
    EXPECT_TRUE(settings.setBoolForKey("sound_en", false));
    EXPECT_FALSE(Settings(dir.path()).getBoolForKey("sound_en", true));
}

// With no free name to keep the bad file under, the store runs from memory rather than overwrite it.
TEST(SettingsTest, ABadFileThatCannotBeKeptAsideIsNeverOverwritten) {
    TempDirectory dir;
    for (int n = 1; n <= engine::safe_file::kMaxAsideCopies; ++n)
        writeFile(dir.path() / ("settings.json.corrupt-" + std::to_string(n)), "");
    writeFile(dir.path() / "settings.json", "{broken");

    Settings settings;
    EXPECT_FALSE(settings.open(dir.path()));
    EXPECT_FALSE(settings.setIntegerForKey("c_rate", 2));
    EXPECT_EQ(settings.getIntegerForKey("c_rate", 0), 2);
    EXPECT_EQ(readFile(dir.path() / "settings.json"), "{broken");
    EXPECT_NE(settings.lastError().find("memory"), std::string::npos) << settings.lastError();
}

using engine::safe_file::Step;

// Big enough for the save to write in several chunks, so that kills land inside the file's writing.
const std::string& bigFiller() {
    static const std::string filler(3 * engine::safe_file::kWriteChunkBytes + 100, 'x');
    return filler;
}

// A group of keys, two of them typed differently, the last one large.
void saveGroup(Settings& settings, int version) {
    ASSERT_TRUE(settings.setGroup({{"p_coin", version},
                                   {"p_bomb", version * 10},
                                   {"p_clover", version % 2 == 0},
                                   {"payload", std::to_string(version) + ":" + bigFiller()}}))
        << settings.lastError();
}

// The version the file holds, after checking that every key of the group belongs to it.
int wholeGroupVersion(const std::filesystem::path& dataDir) {
    Settings reader;
    EXPECT_TRUE(reader.open(dataDir)) << reader.lastError();
    const int version = reader.getIntegerForKey("p_coin", -1);
    EXPECT_EQ(reader.getIntegerForKey("p_bomb", -1), version * 10);
    EXPECT_EQ(reader.getBoolForKey("p_clover", version % 2 != 0), version % 2 == 0);
    EXPECT_EQ(reader.getStringForKey("payload", ""), std::to_string(version) + ":" + bigFiller());
    return version;
}

// A writer killed at each file step of a save in turn (inside the writing of the file too) leaves the
// old group whole; the save that runs to its end leaves the new one.
TEST(SettingsTest, AWriterKilledAtAnyStepOfASaveLeavesTheOldGroupWhole) {
    TempDirectory dir;
    {
        Settings first(dir.path());
        saveGroup(first, 1);
    }
    const auto steps = testsupport::killAtEveryStep(
        [&] {
            Settings writer(dir.path());
            saveGroup(writer, 2);
        },
        [&](Step step) {
            SCOPED_TRACE(static_cast<int>(step));
            EXPECT_EQ(wholeGroupVersion(dir.path()), 1);
        });
    EXPECT_EQ(wholeGroupVersion(dir.path()), 2);
    const std::vector<Step> expected = {Step::Create, Step::Write, Step::Write, Step::Write,
                                        Step::Write,  Step::Sync,  Step::Close, Step::Rename};
    EXPECT_EQ(steps, expected);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".corrupt"), std::string::npos) << entry.path();
}

// A save replaces the file rather than rewriting it: a reader that opened it before keeps the old text.
TEST(SettingsTest, AFileOpenedBeforeASaveStillReadsTheOldContent) {
    TempDirectory dir;
    Settings settings(dir.path());
    saveGroup(settings, 1);
    const std::string before = readFile(settings.path());
    std::ifstream openedBefore(settings.path(), std::ios::binary);
    saveGroup(settings, 2);
    const std::string seen{std::istreambuf_iterator<char>(openedBefore), {}};
    EXPECT_EQ(seen, before);
    EXPECT_NE(readFile(settings.path()), before);
}

// Whichever step the system refuses, the save reports it, the old file stays whole and no temporary
// file is left; the new values still read back from memory.
TEST(SettingsTest, ASaveFailingAtAnyStepLeavesTheOldFileWhole) {
    for (const Step failing : {Step::Create, Step::Write, Step::Sync, Step::Close, Step::Rename}) {
        SCOPED_TRACE(static_cast<int>(failing));
        TempDirectory dir;
        Settings settings(dir.path());
        saveGroup(settings, 1);
        const std::string before = readFile(settings.path());
        engine::safe_file::setFaultHook([failing](Step step) { return step == failing ? EIO : 0; });
        const bool saved = settings.setIntegerForKey("p_coin", 5);
        engine::safe_file::setFaultHook(nullptr);

        EXPECT_FALSE(saved);
        EXPECT_NE(settings.lastError().find(std::strerror(EIO)), std::string::npos) << settings.lastError();
        EXPECT_EQ(settings.getIntegerForKey("p_coin", 0), 5);
        EXPECT_EQ(readFile(settings.path()), before);
        const auto entries = std::distance(std::filesystem::directory_iterator(dir.path()), {});
        EXPECT_EQ(entries, 1); // settings.json alone
    }
}

// A data folder turned read-only, or a disk that fills, after start: one warning line, not one a save.
TEST(SettingsTest, SavesFailingAfterStartWarnOnceAndTheValuesStayInMemory) {
    const std::pair<Step, int> cases[] = {{Step::Create, EROFS}, {Step::Write, ENOSPC}};
    for (const auto& c : cases) {
        const Step failing = c.first;
        const int error = c.second;
        SCOPED_TRACE(std::strerror(error));
        TempDirectory dir;
        Settings settings(dir.path());
        ASSERT_TRUE(settings.setIntegerForKey("p_coin", 1));
        engine::safe_file::setFaultHook([failing, error](Step step) { return step == failing ? error : 0; });
        testing::internal::CaptureStderr();
        const bool first = settings.setIntegerForKey("p_coin", 2);
        const bool second = settings.setGroup({{"p_coin", 3}, {"p_bomb", 4}});
        const std::string warnings = testing::internal::GetCapturedStderr();
        engine::safe_file::setFaultHook(nullptr);

        EXPECT_FALSE(first || second);
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << warnings;
        EXPECT_NE(warnings.find(": warning: not saved: "), std::string::npos) << warnings;
        EXPECT_NE(warnings.find(std::strerror(error)), std::string::npos) << warnings;
        EXPECT_EQ(settings.getIntegerForKey("p_coin", 0), 3);
        EXPECT_EQ(settings.getIntegerForKey("p_bomb", 0), 4);
    }
}

// Temporary files of writers killed long ago are cleared on open; anything else is left alone.
TEST(SettingsTest, StaleTemporaryFilesAreRemovedOnOpen) {
    TempDirectory dir;
    struct Case {
        const char* name;
        bool old;
        bool removed;
    };
    const Case cases[] = {
        {".settings.json.tmp-a1B2c3", true, true},
        {".settings.json.tmp-x9Y8z7", false, false}, // maybe another process writing now
        {".settings.json.tmp-longer7", true, false},
        {".credentials.json.tmp-a1B2c3", true, false},
        {"settings.json.tmp-a1B2c3", true, false},
    };
    const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& c : cases) {
        writeFile(dir.path() / c.name, "{}");
        if (c.old) std::filesystem::last_write_time(dir.path() / c.name, longAgo);
    }
    Settings settings(dir.path());
    for (const auto& c : cases)
        EXPECT_EQ(std::filesystem::exists(dir.path() / c.name), !c.removed) << c.name;
}

// Special files are never read from: a FIFO would block the start until someone writes into it.
TEST(SettingsTest, AFileThatIsNotRegularIsKeptAsideWithoutBeingRead) {
    using Maker = bool (*)(const std::filesystem::path&);
    const Maker makers[] = {
        [](const std::filesystem::path& file) { return ::mkfifo(file.c_str(), 0600) == 0; },
        [](const std::filesystem::path& file) { return ::symlink("/dev/zero", file.c_str()) == 0; },
    };
    for (const Maker make : makers) {
        TempDirectory dir;
        const auto file = dir.path() / "settings.json";
        ASSERT_TRUE(make(file));
        Settings settings;
        EXPECT_FALSE(settings.open(dir.path()));
        EXPECT_NE(settings.lastError().find("not a regular file"), std::string::npos) << settings.lastError();
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(dir.path() / "settings.json.corrupt-1")));
        ASSERT_TRUE(settings.setIntegerForKey("c_rate", 1)) << settings.lastError();
        EXPECT_EQ(Settings(dir.path()).getIntegerForKey("c_rate", 0), 1);
    }
}

// Nesting the stores never write is refused without recursing into it, however deep.
TEST(SettingsTest, DeepNestingIsKeptAsideWithoutRecursion) {
    const auto nested = [](int levels) {
        return "{\"deep\": " + std::string(levels, '[') + std::string(levels, ']') + "}";
    };
    struct Case {
        std::string text;
        bool accepted;
    };
    const int limit = engine::KeyValueFile::kMaxNesting;
    const Case cases[] = {
        {std::string(1'000'000, '['), false},
        {repeated("{\"a\": ", 200'000), false},
        {nested(1'000'000), false},
        {nested(limit), false},
        {nested(limit - 1), true}, // the root object and limit - 1 arrays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        TempDirectory dir;
        writeFile(dir.path() / "settings.json", c.text);
        Settings settings;
        EXPECT_EQ(settings.open(dir.path()), c.accepted) << settings.lastError();
        EXPECT_EQ(std::filesystem::exists(dir.path() / "settings.json.corrupt-1"), !c.accepted);
        ASSERT_TRUE(settings.setIntegerForKey("c_rate", 1));
        // A member kept as it is survives the rewrite, nesting and all.
        EXPECT_EQ(readFile(dir.path() / "settings.json").find(std::string(limit - 1, '[')) != std::string::npos,
                  c.accepted);
    }
}

// The game writes from the main thread and from the socket's receive thread at once.
TEST(SettingsThreadTest, WritesFromTwoThreadsAllLand) {
    TempDirectory dir;
    Settings settings(dir.path());
    constexpr int kWrites = 20;
    const auto writeMany = [&settings](const char* key) {
        for (int i = 1; i <= kWrites; ++i)
            settings.setIntegerForKey(key, i);
    };
    std::thread receive(writeMany, "purchase_money");
    writeMany("p_coin");
    receive.join();

    Settings restarted(dir.path());
    EXPECT_EQ(restarted.getIntegerForKey("purchase_money", 0), kWrites);
    EXPECT_EQ(restarted.getIntegerForKey("p_coin", 0), kWrites);
}

} // namespace
