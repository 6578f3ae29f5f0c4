// Libraries opened on first use: one that is missing, or lacks a function, must say so by name (the
// line the player sees), and one that is there must give working functions.

#include "engine/platform/SharedLibrary.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct OpenCase {
    const char* name;
    const char* soname;
    const char* function;
    bool usable;
    const char* errorNames; // part of the error line, "" when usable
};

// libz is on every machine the game builds on (libpng needs it).
const OpenCase kOpenCases[] = {
    {"present", "libz.so.1", "zlibVersion", true, ""},
    {"missing library", "liboremarsh-absent.so.9", "zlibVersion", false, "liboremarsh-absent.so.9"},
    {"missing function", "libz.so.1", "oremarsh_absent", false, "libz.so.1 has no function oremarsh_absent"},
};

class SharedLibraryTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(SharedLibraryTest, SaysWhatIsMissing) {
    const OpenCase& c = GetParam();
    engine::SharedLibrary library(c.soname, "zlib goes without");
    void (*function)() = nullptr;
    library.bind(function, c.function);
    EXPECT_EQ(library.isUsable(), c.usable);
    EXPECT_EQ(function != nullptr, c.usable);
    ::testing::internal::CaptureStderr();
    library.reportIfUnusable();
    const std::string line = ::testing::internal::GetCapturedStderr();
    if (c.usable) {
        EXPECT_EQ(line, "");
        return;
    }
    EXPECT_NE(library.error().find(c.errorNames), std::string::npos) << library.error();
    EXPECT_NE(line.find(c.errorNames), std::string::npos) << line;
    EXPECT_NE(line.find("zlib goes without"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedLibraryTest, ::testing::ValuesIn(kOpenCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(SharedLibraryCallTest, ABoundFunctionWorks) {
    engine::SharedLibrary library("libz.so.1", "zlib goes without");
    const char* (*version)() = nullptr;
    library.bind(version, "zlibVersion");
    ASSERT_TRUE(library.isUsable());
    EXPECT_EQ(std::string(version()).substr(0, 2), "1.");
}

} // namespace
