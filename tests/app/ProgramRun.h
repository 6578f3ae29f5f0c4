#pragma once
// ProgramRun: runs the built oremarsh program as a user would, in a folder of the test's own, and
// waits for it to exit. The program gets "--data-dir <folder>/data" after the test's arguments; its
// stderr is kept. Changes the working directory to `dir` (the caller puts it back).

#include <filesystem>
#include <string>
#include <vector>

struct RunResult {
    int status = -1;    // exit status; -1 when it could not start or did not exit normally
    std::string errors; // what the program wrote to stderr
};

RunResult runProgram(const std::filesystem::path& dir, std::vector<std::string> args);
