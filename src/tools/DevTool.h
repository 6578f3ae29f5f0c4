#pragma once
// DevTool: which developer tool the program runs instead of the game, set once at start-up by the
// program (the --tool options) before the loading screen hands over, then only read. Main thread.

#include <string>

// A developer tool the program can open in place of the main scene.
enum class DevTool {
    None,    // the game itself
    Preview, // the map preview with its laser scan
    Editor,  // the map template editor
};

// What the command line asked of the tools.
struct DevToolConfig {
    static constexpr int kDefaultLevel = 4; // the layout the preview scans unless told otherwise

    static inline DevTool tool = DevTool::None;
    static inline int level = kDefaultLevel;
    // Where the tool writes what it produces: the preview its last scan (the whole file replaced),
    // the editor one finished statement a line. Empty: the trace only.
    static inline std::string outPath;

    static void reset() {
        tool = DevTool::None;
        level = kDefaultLevel;
        outPath.clear();
    }
};
