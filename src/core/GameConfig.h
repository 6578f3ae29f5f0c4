#pragma once
// GameConfig: the addresses the game is configured with, set once by the start-up sequence (from the
// command-line options) before any screen exists, then only read. Main thread.

#include <string>

struct GameConfig {
    // Scheme and host of the web API (the --api option); every request path is appended to it. Empty:
    // no web API, so the game plays offline and server discovery answers "no response".
    static inline std::string apiBaseUrl;
    // Development aid: the registered screen shown right after the home screen, "" for none.
    static inline std::string firstScreen;
    // The profile this game plays under when another game holds the data folder ("player-2"), shown
    // on the home screen; "" for the data folder's own.
    static inline std::string profileName;

    // The game's page in the application store: the rate dialog opens it and its share button sends it.
    static constexpr const char* kDefaultStorePageUrl =
        "https://play.google.com/store/apps/details?id=com.brindlecove.oremarsh";
    static inline std::string storePageUrl = kDefaultStorePageUrl;

    // The home screen's links out of the game: the maker's social page, the maker's page in the store
    // that lists all its games, and the support mailbox (an address, without "mailto:").
    static constexpr const char* kDefaultSocialPageUrl = "https://www.facebook.com/brindlecove";
    static inline std::string socialPageUrl = kDefaultSocialPageUrl;
    static constexpr const char* kDefaultMoreGamesUrl =
        "https://play.google.com/store/apps/developer?id=Brindlecove";
    static inline std::string moreGamesUrl = kDefaultMoreGamesUrl;
    static constexpr const char* kDefaultSupportMail = "support@brindlecove.com";
    static inline std::string supportMail = kDefaultSupportMail;

    // Every value back to its default, as in a fresh process.
    static void reset() {
        apiBaseUrl.clear();
        firstScreen.clear();
        profileName.clear();
        storePageUrl = kDefaultStorePageUrl;
        socialPageUrl = kDefaultSocialPageUrl;
        moreGamesUrl = kDefaultMoreGamesUrl;
        supportMail = kDefaultSupportMail;
    }
};
