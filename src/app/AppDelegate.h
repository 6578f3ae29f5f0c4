#pragma once
// AppDelegate: the game's one start-up sequence, and its answers to the engine's launch, background
// and foreground. Main thread only; the program owns the one instance for the life of the process.

#include "core/LanguageManager.h"
#include "core/host/DesktopHost.h"
#include "engine/platform/Application.h"
#include "tools/DevTool.h"

#include <filesystem>
#include <optional>
#include <string>

// Where the process finds its files and how the game is configured (the program fills it from the
// command line, the game fixture from its temporary folder).
struct ProcessSetup {
    std::filesystem::path assetsDir;
    std::filesystem::path dataDir;            // settings and credentials
    std::string profileName;                  // "" for the data folder's own, else "player-N"
    std::string apiUrl;                       // web API base address, "" = none (offline)
    std::string firstScreen;                  // development aid: shown after home, "" = none
    StoreAnswer store = StoreAnswer::Approve; // what the sandbox store answers to a coin purchase
    std::optional<int> language;                // --lang: wins over the player's stored choice
    int desktopLanguage = LanguageManager::kEnglish; // when neither --lang nor a stored choice names one
    DevTool tool = DevTool::None; // development aid: a tool instead of the game
    int toolLevel = DevToolConfig::kDefaultLevel;
    std::string toolOut;
};

// Starts the loading screen and silences the game while it is in the background.
class AppDelegate : public engine::Application {
public:
    // The process's start-up, before the first frame, in this order:
    //   1. resetProcessState();
    //   2. the asset root; the settings and credential stores opened on the data folder;
    //   3. the configuration values (GameConfig, the developer tool's);
    //   4. the language: its table, read from the asset root, and its fonts;
    //   5. the host bridge: the desktop host and its sandbox store.
    // The session state proper (DataHolder) is read from the stores later, by the main scene, once
    // loading is done. False when the settings file could not be read: the store then starts empty
    // (Settings::lastError says why) and everything else is set up as usual.
    static bool setUpProcess(const ProcessSetup& setup);
    // Step 1 alone, for test rigs that build a part of the game without launching it: every owner of
    // process-wide statics resets them (DataHolder, AudioManager's switches, GameConfig,
    // DevToolConfig, ResourceManager's counters), and the process counts as set up.
    static void resetProcessState();

    bool applicationDidFinishLaunching() override;
    // Stops the frame loop and every effect; the music keeps its state.
    void applicationDidEnterBackground() override;
    // Restarts the frame loop and resumes the music when music is on.
    void applicationWillEnterForeground() override;
};
