// The settings store: defaults, persistence across a restart, type mismatches, corrupt files kept
// aside, a writer killed mid-write, and writes from two threads.

#include "engine/platform/Settings.h"

#include "engine/platform/SafeFile.h"
#include "tests/support/Files.h"
#include "tests/support/TempDirectory.h"

#include <climits>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using engine::Settings;
using testsupport::TempDirectory;

using testsupport::readFile;

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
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
                        "none": null, "list": [1, 2], "nested": {"a": 1}})");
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
    EXPECT_NE(rewritten.find("\"nested\""), std::string::npos);
    EXPECT_EQ(rewritten.find("0.5"), std::string::npos);
    Settings restarted(dir.path());
    EXPECT_EQ(restarted.getStringForKey("ratio", ""), "now a string");
    EXPECT_EQ(restarted.getIntegerForKey("count", 0), 7);
}

// Whatever is wrong with the file, its bytes are kept aside, defaults are read and the next write is good.
TEST(SettingsTest, ACorruptFileIsKeptAsideAndTheNextWriteIsGood) {
    const std::string cases[] = {"not json at all", "[1, 2, 3]",         "",
                                 "{\"c_rate\": 4,", "\"just a string\"", std::string("{\"a\"\0: 1}", 9)};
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

// A child process rewrites a large value as fast as it can and is killed at some moment of its loop;
// the file must then parse whole and hold one of the versions the child wrote.
TEST(SettingsTest, AWriterKilledMidWriteLeavesOneWholeVersion) {
    TempDirectory dir;
    const std::string filler(256 * 1024, 'x');
    constexpr int kRounds = 5;
    int lastVersion = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(started[0]);
            Settings writer(dir.path());
            for (int version = lastVersion + 1;; ++version) {
                if (!writer.setStringForKey("payload", std::to_string(version) + ":" + filler)) ::_exit(1);
                if (version == lastVersion + 1 && ::write(started[1], "s", 1) != 1) ::_exit(1);
            }
        }
        ::close(started[1]);
        char signal = 0;
        const bool childStarted = ::read(started[0], &signal, 1) == 1;
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(started[0]);
        ASSERT_TRUE(childStarted) << "the writer failed before its first write";

        Settings reader;
        ASSERT_TRUE(reader.open(dir.path())) << reader.lastError();
        const std::string payload = reader.getStringForKey("payload", "");
        const auto colon = payload.find(':');
        ASSERT_NE(colon, std::string::npos);
        const int version = std::stoi(payload.substr(0, colon));
        EXPECT_GT(version, lastVersion);
        EXPECT_EQ(payload.substr(colon + 1), filler);
        lastVersion = version;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "settings.json.corrupt-1"));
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
