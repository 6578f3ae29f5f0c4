#pragma once
// GameConfig: the addresses the game is configured with, set once at start-up by the program
// (command-line options) before any screen exists, then only read. Main thread.

#include <string>

struct GameConfig {
    // Scheme and host of the web API; every request path is appended to it.
    static inline std::string apiBaseUrl = "https://api.brindlecove.com";
    // Development aid: the registered screen shown right after the home screen, "" for none.
    static inline std::string firstScreen;
};
