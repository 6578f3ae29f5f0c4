// The credential store: secrets survive a restart, live only in their own private file, and a looser
// file found on open is closed to other users.

#include "engine/platform/CredentialStore.h"

#include "engine/platform/Settings.h"
#include "tests/support/Files.h"
#include "tests/support/TempDirectory.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>

namespace {

using engine::CredentialStore;
using std::filesystem::perms;
using testsupport::TempDirectory;

constexpr const char* kSecret = "s3cr3t-p4ss";
constexpr perms kOwnerReadWrite = perms::owner_read | perms::owner_write;

using testsupport::readFile;

TEST(CredentialStoreTest, ASecretSurvivesARestartUntilRemoved) {
    TempDirectory dir;
    {
        CredentialStore store(dir.path());
        EXPECT_EQ(store.get("pass_word", "none"), "none");
        ASSERT_TRUE(store.set("pass_word", kSecret)) << store.lastError();
    }
    CredentialStore restarted(dir.path());
    EXPECT_EQ(restarted.get("pass_word"), kSecret);
    ASSERT_TRUE(restarted.remove("pass_word"));
    EXPECT_TRUE(restarted.remove("never_set"));
    EXPECT_EQ(CredentialStore(dir.path()).get("pass_word", "gone"), "gone");
}

// Even with a umask that lets everyone read new files, the secret's file and folder are the owner's only.
TEST(CredentialStoreTest, TheFileIsCreatedPrivateWhateverTheUmask) {
    TempDirectory dir;
    const auto dataDir = dir.path() / "data";
    const mode_t previous = ::umask(0);
    CredentialStore store(dataDir);
    const bool written = store.set("pass_word", kSecret);
    ::umask(previous);
    ASSERT_TRUE(written) << store.lastError();
    EXPECT_EQ(std::filesystem::status(store.path()).permissions(), kOwnerReadWrite);
    EXPECT_EQ(std::filesystem::status(dataDir).permissions(), perms::owner_all);
}

TEST(CredentialStoreTest, ALooserFileIsTightenedOnOpen) {
    TempDirectory dir;
    const auto file = dir.path() / CredentialStore::kFileName;
    std::ofstream(file) << R"({"pass_word": "old"})";
    ::chmod(file.c_str(), 0644);
    CredentialStore store(dir.path());
    EXPECT_EQ(store.get("pass_word"), "old");
    EXPECT_EQ(std::filesystem::status(file).permissions(), kOwnerReadWrite);
}

TEST(CredentialStoreTest, TheSecretNeverReachesTheSettingsFile) {
    TempDirectory dir;
    engine::Settings settings(dir.path());
    CredentialStore store(dir.path());
    ASSERT_TRUE(settings.setStringForKey("user_name", "miner"));
    ASSERT_TRUE(store.set("pass_word", kSecret));
    ASSERT_TRUE(settings.setBoolForKey("sound_en", true));

    EXPECT_NE(store.path(), settings.path());
    EXPECT_EQ(readFile(settings.path()).find(kSecret), std::string::npos);
    EXPECT_EQ(settings.getStringForKey("pass_word", "absent"), "absent");
    EXPECT_NE(readFile(store.path()).find(kSecret), std::string::npos);
}

// The credential file is parsed like the settings: a file nested a million levels deep is kept aside.
TEST(CredentialStoreTest, ADeeplyNestedFileIsKeptAside) {
    TempDirectory dir;
    std::ofstream(dir.path() / CredentialStore::kFileName) << std::string(1'000'000, '[');
    CredentialStore store;
    EXPECT_FALSE(store.open(dir.path()));
    EXPECT_EQ(store.get("pass_word", "none"), "none");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "credentials.json.corrupt-1"));
}

} // namespace
