// The libraries opened on first use: libcurl, libsecret, SDL_mixer and SDL_image. A headless start
// loads none of them (the loader itself says what it loads: LD_DEBUG=files), and a run whose library
// turns out unusable names it in one line and goes on as without a server, a keyring or a sound device.
// An unusable library is a folder first on LD_LIBRARY_PATH holding zlib under the library's name: it
// opens, and lacks every function the game looks for.

#include "tests/app/ProgramRun.h"
#include "tests/support/Files.h"
#include "tests/support/TempDirectory.h"

#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <link.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kOpenedOnFirstUse[] = {"libcurl.so", "libsecret-1.so", "libSDL2_mixer-2.0.so",
                                         "libSDL2_image-2.0.so"};

TEST(LibrariesOnFirstUseProgramTest, AHeadlessStartLoadsNoneOfThem) {
    testsupport::TempDirectory dir;
    RunEnvironment environment;
    environment.variables["LD_DEBUG"] = "files";
    const RunResult run = runProgram(dir.path(), {"--headless", "--offline", "--frames", "3"}, environment);
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_NE(run.errors.find("libSDL2_ttf-2.0.so"), std::string::npos) << "the loader's lines were not seen";
    for (const char* library : kOpenedOnFirstUse)
        EXPECT_EQ(run.errors.find(library), std::string::npos) << library << " was loaded at start";
}

struct UnusableCase {
    const char* name;
    const char* soname;
    std::vector<std::string> args;
    bool window;
    int status;
    const char* line;     // what the error line says goes without the library
    const char* fallback; // a trace line (or part of one) of the feature failing as without it
};

const UnusableCase kUnusableCases[] = {
    // Paced, so that the answer (posted by the request's worker) comes within the run's second.
    {"libcurl", "libcurl.so.4", {"--headless", "--realtime", "--api", "http://127.0.0.1:9", "--frames", "60"}, false, 0, "requests to the web API fail as they do without a server",
     R"("event":"http-answer","kind":1,"status":0,"reason":"no-connection")"},
    {"SDL_mixer", "libSDL2_mixer-2.0.so.0", {"--offline", "--frames", "5"}, true, 0, "the game plays silently",
     R"("event":"music","action":"play")"},
    {"libsecret", "libsecret-1.so.0", {"--offline", "--frames", "5"}, true, 0,
     "secrets are kept in the credential file", R"("event":"screen","name":"home")"},
    {"SDL_image", "libSDL2_image-2.0.so.0", {"--headless", "--offline", "--frames", "5", "--screenshot", "3:shot.png"},
     false, 1, "screenshots fail", R"("event":"screen","name":"home")"},
};

// Where this process loaded zlib from (libpng brings it in).
fs::path zlibPath() {
    void* zlib = ::dlopen("libz.so.1", RTLD_NOW | RTLD_NOLOAD);
    link_map* map = nullptr;
    if (!zlib || ::dlinfo(zlib, RTLD_DI_LINKMAP, &map) != 0 || !map) return {};
    return map->l_name;
}

class UnusableLibraryProgramTest : public ::testing::TestWithParam<UnusableCase> {};

TEST_P(UnusableLibraryProgramTest, IsNamedAndItsFeatureFailsAsWithoutIt) {
    const UnusableCase& c = GetParam();
    testsupport::TempDirectory dir;
    fs::create_directories(dir.path() / "libraries");
    fs::create_symlink(zlibPath(), dir.path() / "libraries" / c.soname);
    RunEnvironment environment;
    environment.variables["LD_LIBRARY_PATH"] = (dir.path() / "libraries").string();
    if (c.window) environment.variables.insert({{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--trace", "t.jsonl"});
    const RunResult run = runProgram(dir.path(), args, environment);
    EXPECT_EQ(run.status, c.status) << run.errors;
    EXPECT_NE(run.errors.find(std::string(c.soname) + " has no function"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(c.line), std::string::npos) << run.errors;
    EXPECT_NE(testsupport::readFile(dir.path() / "t.jsonl").find(c.fallback), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusableLibraryProgramTest, ::testing::ValuesIn(kUnusableCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
