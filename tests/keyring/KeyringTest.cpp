// The remembered password in a real desktop keyring: a private session bus with gnome-keyring on it,
// the game booted and restarted on one data folder. The password is read back after a restart, is seen
// in the keyring by another program (secret-tool), and is in neither of the game's files; a password
// that an earlier version kept in the credential file moves into the keyring without being lost; a
// keyring that answers but refuses to store (its collection locked) leaves the file's copy in place.

#include "engine/platform/Keyring.h"

#include "core/DataHolder.h"
#include "core/SettingsKeys.h"
#include "engine/platform/CredentialStore.h"
#include "tests/keyring/PrivateKeyring.h"
#include "tests/support/Files.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using testsupport::GameFixture;
using testsupport::PrivateKeyring;

class KeyringTest : public GameFixture {
protected:
    // One bus for the whole program: the process keeps its first bus connection.
    static void SetUpTestSuite() { keyring_ = std::make_unique<PrivateKeyring>(); }
    static void TearDownTestSuite() { keyring_.reset(); }

    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_EQ(keyring_->problem(), "");
        engine::Keyring::getInstance().open(dataDir()); // as the program does before it boots
    }
    void TearDown() override {
        engine::Keyring::getInstance().close();
        GameFixture::TearDown();
    }

    // The keyring's password of this data folder, as another program finds it.
    std::string inKeyring() const {
        const auto folder = std::filesystem::absolute(dataDir()).lexically_normal().string();
        return keyring_->lookupFromOutside("folder '" + folder + "' key " + settings::kPassword);
    }
    std::string filesText() const {
        return testsupport::readFile(dataDir() / "settings.json") +
               testsupport::readFile(dataDir() / "credentials.json");
    }

    static inline std::unique_ptr<PrivateKeyring> keyring_;
};

TEST_F(KeyringTest, ThePasswordLivesInTheKeyringAcrossARestart) {
    const std::string password = "p,w}Đ:x"; // the characters a file format might trip on
    boot();
    DataHolder::savePassword(password); // what a successful login does
    EXPECT_EQ(inKeyring(), password) << engine::Keyring::getInstance().lastError();
    restart();
    EXPECT_EQ(DataHolder::_userPass, password);
    EXPECT_FALSE(engine::CredentialStore::getInstance().has(settings::kPassword));
    EXPECT_EQ(filesText().find(password), std::string::npos);
}

TEST_F(KeyringTest, APasswordInTheCredentialFileMovesIntoTheKeyring) {
    struct Case {
        const char* inKeyring; // before the start; nullptr: none
        const char* inFile;    // nullptr: none
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, "kept-by-old", "kept-by-old"}, // an earlier version's file
        {"older", "newer", "newer"},             // the last run found no keyring: the file is newer
        {"only-here", nullptr, "only-here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        auto& keyring = engine::Keyring::getInstance();
        ASSERT_TRUE(keyring.remove(settings::kPassword)) << keyring.lastError();
        if (c.inKeyring) {
            ASSERT_TRUE(keyring.store(settings::kPassword, c.inKeyring)) << keyring.lastError();
        }
        if (c.inFile) {
            ASSERT_TRUE(engine::CredentialStore::getInstance().set(settings::kPassword, c.inFile));
        }
        restart();
        EXPECT_EQ(DataHolder::_userPass, c.expected);
        EXPECT_EQ(inKeyring(), c.expected);
        EXPECT_FALSE(engine::CredentialStore::getInstance().has(settings::kPassword));
        EXPECT_EQ(filesText().find(c.expected), std::string::npos);
    }
}

// The file's copy stays while the keyring refuses it; once the keyring stores again, a new password
// takes the file's stale copy away, so the next start cannot bring the old one back.
TEST_F(KeyringTest, AKeyringThatRefusesToStoreKeepsTheFilesCopyUntilANewPasswordReplacesIt) {
    auto& keyring = engine::Keyring::getInstance();
    auto& file = engine::CredentialStore::getInstance();
    ASSERT_TRUE(keyring.remove(settings::kPassword)) << keyring.lastError();
    ASSERT_TRUE(file.set(settings::kPassword, "from-file"));
    ASSERT_TRUE(keyring_->lockDefaultCollection()) << keyring_->lastError();
    struct UnlockAtEnd {
        ~UnlockAtEnd() { keyring_->unlockDefaultCollection(); } // the next test needs a writable keyring
    } unlockAtEnd;
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        restart();
        EXPECT_EQ(DataHolder::_userPass, "from-file");
        EXPECT_EQ(file.get(settings::kPassword), "from-file");
    }

    ASSERT_TRUE(keyring_->unlockDefaultCollection()) << keyring_->lastError();
    DataHolder::savePassword("changed"); // the player logs in with a new password
    restart();
    EXPECT_EQ(DataHolder::_userPass, "changed");
    EXPECT_EQ(inKeyring(), "changed");
    EXPECT_FALSE(file.has(settings::kPassword));
}

} // namespace
