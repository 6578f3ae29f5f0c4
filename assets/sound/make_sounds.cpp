// make_sounds: writes the game's music and effect files as MP3 into one folder.
//
//   make_sounds OUTPUT_FOLDER [--report]
//
// Every sound is synthesised here from fixed recipes and seeds, so each run writes the same
// bytes. Before a file is written its levels are checked (no clipping, no DC offset, a sensible
// length); a recipe that fails the check stops the build with a message naming the sound.
// --report prints each sound's levels. Runs on one thread, on the build machine only.

#include "Effects.h"
#include "Mp3Encoder.h"
#include "Music.h"
#include "Samples.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fs = std::filesystem;
using namespace soundgen;

namespace {

enum class Kind { Music, Effect };

struct Recipe {
    const char* file;
    Samples (*make)();
    Kind kind;
    float peak; // full scale; effects heard often or over and over sit lower
};

constexpr int kMusicKbps = 96;
constexpr int kEffectKbps = 64;
constexpr float kMaxPeak = 0.9f;       // full scale; leaves the decoder room to overshoot
constexpr float kMaxDcOffset = 0.002f; // full scale
constexpr double kMaxEffectSeconds = 3.0;
constexpr double kMinMusicSeconds = 10.0;
constexpr double kMaxMusicSeconds = 30.0;

constexpr Recipe kRecipes[] = {
    {"mu-room.mp3", roomMusic, Kind::Music, 0.72f},
    {"mu-game.mp3", gameMusic, Kind::Music, 0.72f},
    {"so-button.mp3", buttonClick, Kind::Effect, 0.55f},
    {"so-explode.mp3", explosion, Kind::Effect, 0.75f},
    {"so-fail.mp3", failJingle, Kind::Effect, 0.7f},
    {"so-get-score.mp3", scoreCoin, Kind::Effect, 0.62f},
    {"so-get-special.mp3", specialSparkle, Kind::Effect, 0.65f},
    {"so-has-alert.mp3", alertDing, Kind::Effect, 0.6f},
    {"so-has-message.mp3", messagePop, Kind::Effect, 0.6f},
    {"so-item-select.mp3", itemSelect, Kind::Effect, 0.58f},
    {"so-pull-hook.mp3", reelPull, Kind::Effect, 0.5f},
    {"so-purchase-failed.mp3", purchaseFailed, Kind::Effect, 0.6f},
    {"so-purchase-success.mp3", purchaseSuccess, Kind::Effect, 0.7f},
    {"so-throw-bomb.mp3", bombThrow, Kind::Effect, 0.7f},
    {"so-throw-hook.mp3", hookThrow, Kind::Effect, 0.6f},
    {"so-timing.mp3", clockTick, Kind::Effect, 0.6f},
    {"so-win.mp3", winJingle, Kind::Effect, 0.75f},
};

Samples render(const Recipe& recipe) {
    Samples samples = recipe.make();
    removeDcOffset(samples);
    if (recipe.kind == Kind::Effect) {
        fadeEdges(samples, 0.001, 0.01);
    }
    normalisePeak(samples, recipe.peak);
    return samples;
}

// Empty when the levels are fine, else what is wrong.
std::string checkLevels(const Recipe& recipe, const Levels& levels) {
    if (levels.peak > kMaxPeak) {
        return "peak " + std::to_string(levels.peak) + " is too close to clipping";
    }
    if (levels.rms <= 0) {
        return "it is silent";
    }
    if (std::fabs(levels.dcOffset) > kMaxDcOffset) {
        return "DC offset " + std::to_string(levels.dcOffset);
    }
    const bool music = recipe.kind == Kind::Music;
    const double shortest = music ? kMinMusicSeconds : 0.05;
    const double longest = music ? kMaxMusicSeconds : kMaxEffectSeconds;
    if (levels.seconds < shortest || levels.seconds > longest) {
        return "length " + std::to_string(levels.seconds) + " s is outside " + std::to_string(shortest) +
               " to " + std::to_string(longest) + " s";
    }
    return {};
}

// Writes through a temporary file, so an interrupted build never leaves half a sound behind.
bool writeFile(const fs::path& path, const Bytes& bytes) {
    const fs::path partial = path.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            return false;
        }
    }
    std::error_code error;
    fs::rename(partial, path, error);
    return !error;
}

bool makeSound(const Recipe& recipe, const fs::path& folder, bool report) {
    const Samples samples = render(recipe);
    const Levels levels = measure(samples);
    if (report) {
        std::printf("%-24s %6.2f s  peak %.3f  rms %.3f  dc %+.5f\n", recipe.file, levels.seconds,
                    levels.peak, levels.rms, levels.dcOffset);
    }
    if (const std::string problem = checkLevels(recipe, levels); !problem.empty()) {
        std::fprintf(stderr, "make_sounds: %s: %s; adjust its recipe\n", recipe.file, problem.c_str());
        return false;
    }
    std::string error;
    const auto mp3 = encodeMp3(samples, recipe.kind == Kind::Music ? kMusicKbps : kEffectKbps, error);
    if (!mp3) {
        std::fprintf(stderr, "make_sounds: %s: %s\n", recipe.file, error.c_str());
        return false;
    }
    if (!writeFile(folder / recipe.file, *mp3)) {
        std::fprintf(stderr, "make_sounds: cannot write %s\n", (folder / recipe.file).c_str());
        return false;
    }
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: make_sounds OUTPUT_FOLDER [--report]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        return usage();
    }
    const bool report = argc == 3;
    if (report && std::string_view(argv[2]) != "--report") {
        return usage();
    }
    const fs::path folder = argv[1];
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "make_sounds: cannot create %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    for (const Recipe& recipe : kRecipes) {
        if (!makeSound(recipe, folder, report)) {
            return 1;
        }
    }
    return 0;
}
