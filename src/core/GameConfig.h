#pragma once
// GameConfig: the addresses the game is configured with, set once at start-up by the program
// (command-line options) before any screen exists, then only read. Main thread.

#include <string>

struct GameConfig {
    // Scheme and host of the web API (the --api option); every request path is appended to it. Empty:
    // no web API, so the game plays offline and server discovery answers "no response".
    static inline std::string apiBaseUrl;
    // Development aid: the registered screen shown right after the home screen, "" for none.
    static inline std::string firstScreen;

    // The game's page in the application store: the rate dialog opens it and its share button sends it.
    static constexpr const char* kDefaultStorePageUrl =
        "https://play.google.com/store/apps/details?id=com.brindlecove.oremarsh";
    static inline std::string storePageUrl = kDefaultStorePageUrl;
};
