#include "tests/app/ProgramRun.h"

#include "tests/support/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// "NAME=value" lines of the test's environment with the run's changes applied.
std::vector<std::string> environmentFor(const RunEnvironment& environment) {
    std::vector<std::string> lines;
    for (char** entry = environ; *entry; ++entry) {
        const std::string line = *entry;
        // A variable the run names is dropped here even when it gets a new value, so the child
        // never finds two entries for one name.
        if (!environment.variables.count(line.substr(0, line.find('=')))) lines.push_back(line);
    }
    for (const auto& [name, value] : environment.variables)
        if (value) lines.push_back(name + "=" + *value);
    return lines;
}

// The pointers lead into the strings' own buffers, so `texts` must outlive the result and stay
// unchanged until the spawn call returns.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Only into a folder the test has not given settings of its own.
void markHelpSeen(const std::filesystem::path& dataDir) {
    const std::filesystem::path settings = dataDir / "settings.json";
    if (std::filesystem::exists(settings)) return;
    std::filesystem::create_directories(dataDir);
    std::ofstream(settings) << R"({"help_seen": true})";
}

} // namespace

RunResult runProgram(const std::filesystem::path& dir, std::vector<std::string> args,
                     const RunEnvironment& environment) {
    const std::string outputFile = (dir / "stdout.txt").string();
    const std::string errorFile = (dir / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The child's own working folder: changing the test process's would move every other thread's
    // children too (two players' programs start from two threads at once).
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    args.insert(args.begin(), OREMARSH_BINARY_DIR "/oremarsh");
    if (environment.withDataDir) {
        args.push_back("--data-dir");
        args.push_back((dir / "data").string());
        if (!environment.newPlayer) markHelpSeen(dir / "data");
    }
    std::vector<std::string> variables = environmentFor(environment);
    auto argv = pointersTo(args);
    auto envp = pointersTo(variables);
    pid_t pid = 0;
    RunResult result;
    std::string howItEnded; // for a failing test's message: a program killed by a signal writes nothing
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (WIFSIGNALED(status))
            howItEnded = "(the test runner saw it killed by signal " + std::to_string(WTERMSIG(status)) + ", " +
                         strsignal(WTERMSIG(status)) + ")\n";
    } else {
        howItEnded = "(the test runner could not start it)\n";
    }
    posix_spawn_file_actions_destroy(&actions);
    result.output = testsupport::readFile(outputFile);
    result.errors = testsupport::readFile(errorFile) + howItEnded;
    return result;
}
