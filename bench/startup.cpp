// Start-up time: from process start to the first frame of the home screen, headless.
//
// Each iteration runs the real program until the frame on which the home screen became current (found
// once from a traced run), then lets it exit; the figure is the whole process's wall time.

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

const std::string kProgram = OREMARSH_BINARY_DIR "/oremarsh";

int run(std::vector<std::string> args) {
    args.insert(args.begin(), kProgram);
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The frame of the first "screen" event naming home, from a traced run of 300 frames.
long homeFrame(const std::string& dataDir) {
    std::string trace = dataDir + "/startup-trace.jsonl";
    if (run({"--headless", "--frames", "300", "--data-dir", dataDir, "--trace", trace}) != 0) return -1;
    std::ifstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("\"event\":\"screen\",\"name\":\"home\"") == std::string::npos) continue;
        long frame = -1;
        std::sscanf(line.c_str(), "{\"frame\":%ld", &frame);
        return frame;
    }
    return -1;
}

void BM_StartToFirstHomeFrame(benchmark::State& state) {
    std::string dataDir = (std::filesystem::temp_directory_path() / "oremarsh-startup-bench").string();
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    long frame = homeFrame(dataDir);
    if (frame <= 0) {
        state.SkipWithError("the program did not reach the home screen");
        return;
    }
    const std::string frames = std::to_string(frame);
    for (auto _ : state) {
        if (run({"--headless", "--frames", frames, "--data-dir", dataDir}) != 0) {
            state.SkipWithError("the program failed");
            break;
        }
    }
    state.counters["home_frame"] = static_cast<double>(frame);
    std::filesystem::remove_all(dataDir);
}
BENCHMARK(BM_StartToFirstHomeFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace
