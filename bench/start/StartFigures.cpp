// bench_start_figures: the game's start and memory beside the floors they are measured against, in one
// run. Each round runs every command once, in turn (the first command moving on by one each round, so
// that none always runs just after another), and takes each process's wall time, peak resident memory
// and minor page faults from its exit (wait4):
//
//   bare SDL2               bench_bare_sdl: SDL video, a software renderer, one present
//   bare SDL2 + libraries   the same program linked to every shared library the game links
//   game start              oremarsh --headless --offline --frames 1
//   practice round          oremarsh headless through a whole scripted practice round (level 7)
//
// It prints min / median of each and the ratios the goals are set in. SDL_VIDEODRIVER and
// SDL_AUDIODRIVER are set to dummy unless already set. `--also PROGRAM` times another build's oremarsh
// (an older one, say) in the same turns. Usage: bench_start_figures [--rounds N] [--also PROGRAM]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Sample {
    double wallMs;
    double peakMiB;
    long minorFaults;
};

struct Command {
    std::string name;
    std::vector<std::string> args;
    std::vector<Sample> samples;
};

// Runs `args` to its end; false when it could not start or did not exit with status 0.
bool runOnce(const std::vector<std::string>& args, Sample& sample) {
    std::vector<char*> argv;
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    const auto end = std::chrono::steady_clock::now();
    sample.wallMs = std::chrono::duration<double, std::milli>(end - start).count();
    sample.peakMiB = double(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
    sample.minorFaults = usage.ru_minflt;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

template <typename T> T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename T, typename Field> std::vector<T> column(const Command& command, Field field) {
    std::vector<T> values;
    for (const Sample& sample : command.samples)
        values.push_back(sample.*field);
    return values;
}

void printRow(const Command& command) {
    const auto wall = column<double>(command, &Sample::wallMs);
    const auto peak = column<double>(command, &Sample::peakMiB);
    std::printf("%-24s %8.1f / %6.1f ms %10.1f / %6.1f MiB %12ld\n", command.name.c_str(),
                *std::min_element(wall.begin(), wall.end()), median(wall), *std::min_element(peak.begin(), peak.end()),
                median(peak), median(column<long>(command, &Sample::minorFaults)));
}

double minWall(const Command& command) {
    const auto wall = column<double>(command, &Sample::wallMs);
    return *std::min_element(wall.begin(), wall.end());
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// A data folder that opens the practice match on level 7, and the script that plays its round (the
// same round as the practice program test: shots whenever the hook is back, one bomb).
std::vector<std::string> practiceRound(const std::string& program, const fs::path& folder) {
    fs::create_directories(folder / "data");
    std::ofstream(folder / "data" / "settings.json") << R"({"p_map": 7})";
    std::ofstream script(folder / "round.txt");
    script << "190 tap 640 200\n1000 tap 640 200\n";
    for (int frame = 1150; frame <= 2400; frame += 40)
        script << frame << " tap 640 200\n";
    script << "1800 tap 1180 506\n";
    return {program, "--headless", "--offline", "--screen", "pgame", "--input", (folder / "round.txt").string(),
            "--frames", "2700", "--data-dir", (folder / "data").string()};
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 20;
    std::string also;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--rounds") rounds = std::atoi(argv[i + 1]);
        else if (option == "--also") also = argv[i + 1];
        else rounds = 0;
    }
    if (rounds <= 0 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: bench_start_figures [--rounds N] [--also PROGRAM]  (N a positive whole number)\n");
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const fs::path folder = fs::temp_directory_path() / ("oremarsh-start-figures-" + std::to_string(getpid()));
    fs::create_directories(folder / "start");
    const std::string program = OREMARSH_BINARY_DIR "/oremarsh";
    std::vector<Command> commands = {
        {"bare SDL2", {OREMARSH_BARE_SDL}, {}},
        {"bare SDL2 + libraries", {OREMARSH_BARE_SDL_LIBRARIES}, {}},
        {"game start", {program, "--headless", "--offline", "--frames", "1", "--data-dir", (folder / "start").string()}, {}},
        {"practice round", practiceRound(program, folder / "practice"), {}},
    };
    if (!also.empty()) {
        fs::create_directories(folder / "also-start");
        commands.push_back({"game start (also)", {also, "--headless", "--offline", "--frames", "1", "--data-dir",
                                                  (folder / "also-start").string()}, {}});
        commands.push_back({"practice round (also)", practiceRound(also, folder / "also-practice"), {}});
    }
    const std::string loadBefore = loadAverage();
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < commands.size(); ++i) {
            Command& command = commands[(i + std::size_t(round)) % commands.size()];
            Sample sample{};
            if (!runOnce(command.args, sample)) {
                std::fprintf(stderr, "bench_start_figures: %s failed\n", command.name.c_str());
                fs::remove_all(folder);
                return 1;
            }
            command.samples.push_back(sample);
        }
    }
    fs::remove_all(folder);

    std::printf("%d rounds, load %s -> %s\n", rounds, loadBefore.c_str(), loadAverage().c_str());
    std::printf("%-24s %22s %24s %12s\n", "", "wall min / median", "peak RSS min / median", "faults (med)");
    for (const Command& command : commands)
        printRow(command);
    const Command& bare = commands[0];
    const Command& start = commands[2];
    std::printf("game start / bare SDL2: %.2fx (min), %.2fx (median)  goal <= 2\n", minWall(start) / minWall(bare),
                median(column<double>(start, &Sample::wallMs)) / median(column<double>(bare, &Sample::wallMs)));
    std::printf("practice round peak RSS: %.1f MiB median  goal <= 40\n",
                median(column<double>(commands[3], &Sample::peakMiB)));
    return 0;
}
