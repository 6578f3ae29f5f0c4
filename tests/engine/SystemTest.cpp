// Opening addresses: which schemes are accepted, what is traced, and that an accepted address reaches
// the opener as exactly one argument, untouched by any shell.

#include "engine/platform/System.h"

#include "engine/platform/Trace.h"
#include "tests/support/TempDirectory.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using engine::System;

constexpr int kOpenerLimitMs = 5000; // how long the fake opener may take to report

TEST(SystemTest, OnlyWebAndMailAddressesAreOpened) {
    const std::pair<const char*, bool> cases[] = {
        {"http://oremarsh.test/", true},
        {"https://oremarsh.test/gift?id=3", true},
        {"HTTPS://oremarsh.test/", true},
        {"mailto:support@oremarsh.test?subject=Oremarsh", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
        {"-rf", false},
        {"--help", false},
        {"oremarsh.test/no-scheme", false},
        {"http:", false},
        {" https://oremarsh.test/", false},
        {"https://oremarsh.test/\nsecond line", false},
        {"market://details?id=oremarsh", false},
    };
    std::vector<std::string> traced;
    engine::Trace::setListener([&traced](const std::string& line) { traced.push_back(line); });
    std::size_t accepted = 0;
    for (const auto& [address, openable] : cases) {
        SCOPED_TRACE(address);
        EXPECT_EQ(System::isOpenableUrl(address), openable);
        EXPECT_EQ(System::openUrl(address), openable); // launching is off: nothing starts
        if (openable) {
            ++accepted;
            ASSERT_EQ(traced.size(), accepted);
            EXPECT_NE(traced.back().find(R"("event":"url","address":")" + std::string(address) + "\"}"),
                      std::string::npos)
                << traced.back();
        }
        EXPECT_EQ(traced.size(), accepted);
    }
    engine::Trace::setListener(nullptr);
}

// A fake opener on PATH writes its argument count and first argument to a pipe it inherits.
class SystemLaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path script = bin_.path() / "xdg-open";
        // Through /dev/fd: sh's own ">&N" takes one-digit descriptors only, and a test program that has
        // opened other files (a bus connection, say) hands out higher ones.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" >\"/dev/fd/$OPENER_REPORT_FD\"\n";
        ::chmod(script.c_str(), 0700);
        ASSERT_EQ(::pipe(report_), 0);
        ::setenv("OPENER_REPORT_FD", std::to_string(report_[1]).c_str(), 1);
        if (const char* path = std::getenv("PATH")) oldPath_ = path;
        System::setLaunchEnabled(true);
    }
    void TearDown() override {
        System::setLaunchEnabled(false);
        ::setenv("PATH", oldPath_.c_str(), 1);
        ::unsetenv("OPENER_REPORT_FD");
        if (report_[1] >= 0) ::close(report_[1]);
        ::close(report_[0]);
    }

    // Everything the opener wrote, once it has exited (its end of the pipe closes then).
    std::string report() {
        ::close(report_[1]);
        report_[1] = -1;
        std::string text;
        char buffer[256];
        pollfd readable{report_[0], POLLIN, 0};
        while (::poll(&readable, 1, kOpenerLimitMs) > 0) {
            const ssize_t got = ::read(report_[0], buffer, sizeof buffer);
            if (got <= 0) break;
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text;
    }

    testsupport::TempDirectory bin_;
    testsupport::TempDirectory empty_;
    int report_[2] = {-1, -1};
    std::string oldPath_;
};

TEST_F(SystemLaunchTest, TheAddressIsOneArgumentThatNoShellReads) {
    ::setenv("PATH", (bin_.path().string() + ":" + oldPath_).c_str(), 1);
    const std::string address = "https://oremarsh.test/a b;touch pwned$(id)'\"&x=`id`";
    ASSERT_TRUE(System::openUrl(address));
    EXPECT_EQ(report(), "1|" + address);
}

TEST_F(SystemLaunchTest, AMissingOpenerIsReported) {
    ::setenv("PATH", empty_.path().c_str(), 1);
    EXPECT_FALSE(System::openUrl("https://oremarsh.test/"));
}

} // namespace
