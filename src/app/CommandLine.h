#pragma once
// CommandLine: the oremarsh program's options, parsed from argv before anything starts.
//
// Parsing is a pure function so every option and every mistake is table-tested. A mistake yields an
// error text naming the problem; the program prints it and exits with status 2 before the first frame.

#include "core/host/DesktopHost.h"
#include "tools/DevTool.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace oremarsh {

// One --screenshot FRAME:PATH option.
struct ScreenshotRequest {
    std::uint64_t frame = 0; // frame number (1 = the first frame drawn)
    std::string path;        // PNG file written for that frame
};

// Everything the command line asked for, defaults filled in.
struct Options {
    bool headless = false;
    bool realtime = false;                   // headless, but paced at 60 frames a second
    std::optional<std::uint64_t> frameLimit; // quit after this many frames
    std::string inputPath;                   // scripted input, empty = none
    std::string recordPath;                  // where the session is written as an input script, empty = not
    std::vector<ScreenshotRequest> screenshots;
    std::string tracePath;
    std::string dataDir;                      // settings and credentials; empty = a fresh temporary
                                              // folder (a headless run without --data-dir)
    std::string assetsDir;                    // asset root
    std::string apiUrl;                       // web API base address; empty = the local server's
    bool offline = false;                     // no web API and no local server
    bool localServer = false;                 // headless: start the local server as a desktop run does
    bool lan = false;                         // the local server listens on the network address, not loopback
    std::string screen;                       // development aid: show this registered screen first
    StoreAnswer store = StoreAnswer::Approve; // what the sandbox store answers to a coin purchase
    std::optional<int> lang;                  // LanguageManager's number; none = the desktop's locale
    bool verbose = false;                     // say on stderr what the program did without (sound)
    DevTool tool = DevTool::None;             // development aid: run this tool instead of the game
    std::optional<int> toolLevel;             // the layout the preview scans
    std::string toolOut;                      // where the tool writes its results, empty = trace only
    bool showHelp = false;
    bool showVersion = false;
};

// The options, or the error that stops the program.
struct ParseResult {
    Options options;
    std::string error; // empty when the command line is good
    bool ok() const { return error.empty(); }
};

// `defaultDataDir` and `defaultAssetsDir` fill the options left out; a headless run never takes the
// default data folder, it leaves dataDir empty (the player's own data stays out of automation).
ParseResult parseCommandLine(const std::vector<std::string>& args, const std::string& defaultDataDir,
                             const std::string& defaultAssetsDir);

// Whether the program starts the oremarsh-server built beside it and uses its web API: a desktop game
// without --api or --offline, and a headless run that asks with --local-server.
bool wantsLocalServer(const Options& options);

// The --help text: every option with its meaning.
std::string commandLineHelp();

// $XDG_DATA_HOME/oremarsh, else $HOME/.local/share/oremarsh, else ./oremarsh-data.
std::string defaultDataDirectory();

} // namespace oremarsh
