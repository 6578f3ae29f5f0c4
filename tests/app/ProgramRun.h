#pragma once
// ProgramRun: runs the built oremarsh program as a user would, in a folder of the test's own, and
// waits for it to exit. The program gets "--data-dir <folder>/data" after the test's arguments (unless
// the environment says otherwise); its stdout and stderr are kept. The program starts in `dir`; the
// test's own working directory is left alone.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct RunResult {
    int status = -1;    // exit status; -1 when it could not start or did not exit normally
    std::string output; // what the program wrote to stdout
    std::string errors; // what the program wrote to stderr
};

// What the program finds around it besides its arguments.
struct RunEnvironment {
    bool withDataDir = true; // append --data-dir <folder>/data
    // false: a data folder with no settings yet starts with the how-to-play pages seen, so the run
    // meets the home screen as a returning player does; true: as a new player, who is offered them.
    bool newPlayer = false;
    // Variables set (a value) or removed (nullopt) on top of the test's own environment.
    std::map<std::string, std::optional<std::string>> variables;
};

RunResult runProgram(const std::filesystem::path& dir, std::vector<std::string> args,
                     const RunEnvironment& environment = {});
