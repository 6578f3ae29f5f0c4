// oremarsh_gfx: draws every picture of the game from code and writes them where the game loads
// them. Run by the build; the same sources and font always give the same bytes.
//
//   oremarsh_gfx --font FONT.ttf [--contact-sheet FILE.png] ASSET_FOLDER
#include "Artwork.h"
#include "ContactSheet.h"

#include <SDL.h>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

namespace {

// Exit status for a bad command line and also for a typeface that won't load, while kFailed means
// an exception stopped the generating itself.
constexpr int kBadUsage = 2;
constexpr int kFailed = 1;

// An empty string means "not given"; only contactSheet may still be empty once parse succeeds.
struct Options {
    std::string font;
    std::string contactSheet;
    std::string output;
};

const char* const kUsage = "usage: oremarsh_gfx --font FONT.ttf [--contact-sheet FILE.png] ASSET_FOLDER\n";

// Returns the options, or nullopt with the reason in `problem`. The last line judges success by
// `problem` being empty, so the caller must pass in an empty string.
std::optional<Options> parse(int argc, char** argv, std::string& problem) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--font" || arg == "--contact-sheet") {
            // The value is whatever argument comes next, even one that starts with a dash; a
            // repeated option replaces the earlier value.
            if (i + 1 >= argc) {
                problem = arg + " needs a file name";
                return std::nullopt;
            }
            (arg == "--font" ? options.font : options.contactSheet) = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            problem = "unknown option " + arg;
            return std::nullopt;
        } else if (options.output.empty()) {
            options.output = arg;
        } else {
            problem = "only one asset folder may be given (got " + options.output + " and " + arg + ")";
            return std::nullopt;
        }
    }
    if (options.font.empty()) {
        problem = "--font is required";
    } else if (options.output.empty()) {
        problem = "the asset folder is missing";
    }
    return problem.empty() ? std::optional<Options>(options) : std::nullopt;
}

// Runs with the typeface loaded, between loadTypeface and releaseTypeface in main. The four draw
// calls fill the same Sheets, so they must all come before the contact sheet and the plists are
// written from it.
void generate(const Options& options) {
    const std::filesystem::path assets = options.output;
    gfx::Sheets sheets;
    gfx::drawMapObjects(sheets);
    gfx::drawButtons(sheets);
    gfx::drawIcons(sheets);
    gfx::drawPanels(sheets);
    if (!options.contactSheet.empty()) {
        gfx::writeContactSheet({&sheets.match.atlas(), &sheets.interface.atlas(), &sheets.panels.atlas()},
                               options.contactSheet);
    }
    // The list holds pointers, so looping over it copies no sheet.
    for (const gfx::SpriteSheet* sheet : {&sheets.match, &sheets.interface, &sheets.panels}) {
        sheet->write(assets / "drawable" / "plists");
    }
    gfx::writeTextures(assets);
    gfx::writeSkeletons(assets);
}

} // namespace

int main(int argc, char** argv) {
    std::string problem;
    const std::optional<Options> options = parse(argc, argv, problem);
    if (!options) {
        std::fprintf(stderr, "oremarsh_gfx: %s\n%s", problem.c_str(), kUsage);
        return kBadUsage;
    }
    if (!gfx::loadTypeface(options->font, problem)) {
        std::fprintf(stderr, "oremarsh_gfx: %s\n", problem.c_str());
        gfx::releaseTypeface();
        return kBadUsage;
    }
    int status = 0;
    // Exceptions end here rather than leaving main, so the typeface is released and SDL shut down
    // after a failed run too.
    try {
        generate(*options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "oremarsh_gfx: %s\n", error.what());
        status = kFailed;
    }
    gfx::releaseTypeface();
    SDL_Quit();
    return status;
}
