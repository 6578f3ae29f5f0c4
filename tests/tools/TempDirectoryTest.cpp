// The tests' scratch folder: what it removes is its own, never what a link inside it points to.

#include "tests/support/TempDirectory.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

TEST(TempDirectoryTest, ALinkInsideLeavesItsTargetsModeAlone) {
    testsupport::TempDirectory outside;
    const auto target = outside.path() / "library.so";
    std::ofstream(target) << "shared";
    std::filesystem::permissions(target, std::filesystem::perms(0644));
    {
        testsupport::TempDirectory scratch;
        std::filesystem::create_symlink(target, scratch.path() / "library.so");
    }
    EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0644));
    EXPECT_TRUE(std::filesystem::exists(target));
}

} // namespace
