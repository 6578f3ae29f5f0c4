// Without a session bus the keyring fails at once and the password goes to the owner-only credential
// file instead.

#include "engine/platform/SecretStore.h"

#include "engine/platform/CredentialStore.h"
#include "engine/platform/Keyring.h"
#include "tests/support/Files.h"
#include "tests/support/TempDirectory.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using std::filesystem::perms;

// Points the bus address at a path inside a fresh temporary folder, opens both singleton stores on
// that folder, then saves one password and follows it back through the facade and into the raw
// file. The singletons outlive the test, so it ends by closing one and moving the other elsewhere.
TEST(SecretStoreTest, WithoutASessionBusThePasswordGoesToTheOwnerOnlyFile) {
    testsupport::TempDirectory dir;
    // Set before either store is opened, so that no call here can reach the desktop's real bus.
    const std::string noBus = "unix:path=" + (dir.path() / "no-bus").string();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", noBus.c_str(), 1);
    auto& keyring = engine::Keyring::getInstance();
    keyring.open(dir.path());
    engine::CredentialStore::getInstance().open(dir.path());

    ASSERT_TRUE(engine::SecretStore::set("pass_word", "s3cret"));
    EXPECT_NE(keyring.lastError(), ""); // it was asked, and could not answer
    std::string none;
    EXPECT_EQ(keyring.lookup("pass_word", none), engine::Keyring::Lookup::Unreachable);
    EXPECT_EQ(engine::SecretStore::get("pass_word"), "s3cret");

    const auto file = dir.path() / engine::CredentialStore::kFileName;
    EXPECT_NE(testsupport::readFile(file).find("s3cret"), std::string::npos);
    // The mask drops the set-id and sticky bits, leaving only the nine access bits to compare.
    const perms mode = std::filesystem::status(file).permissions() & perms::all;
    EXPECT_EQ(mode, perms::owner_read | perms::owner_write);

    keyring.close();
    engine::CredentialStore::getInstance().open(testsupport::TempDirectory().path());
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace
