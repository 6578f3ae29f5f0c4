// The libraries a headless start never loads: libcurl, libsecret, SDL_mixer and SDL_image (and the
// sixty-odd libraries behind them) are opened only by the features that use them. The loader itself
// says what it loads (LD_DEBUG=files), so a library linked again, or opened at start by mistake, shows.

#include "tests/app/ProgramRun.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>
#include <string>

namespace {

const char* const kOpenedOnFirstUse[] = {"libcurl.so", "libsecret-1.so", "libSDL2_mixer-2.0.so",
                                         "libSDL2_image-2.0.so"};

TEST(StartLibrariesProgramTest, AHeadlessStartLoadsNoneOfTheLibrariesOpenedOnFirstUse) {
    testsupport::TempDirectory dir;
    RunEnvironment environment;
    environment.variables["LD_DEBUG"] = "files";
    const RunResult run = runProgram(dir.path(), {"--headless", "--offline", "--frames", "3"}, environment);
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_NE(run.errors.find("libSDL2_ttf-2.0.so"), std::string::npos) << "the loader's lines were not seen";
    for (const char* library : kOpenedOnFirstUse)
        EXPECT_EQ(run.errors.find(library), std::string::npos) << library << " was loaded at start";
}

} // namespace
