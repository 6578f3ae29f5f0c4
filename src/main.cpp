// The oremarsh program: parses the command line, sets up the engine (window or headless, sound,
// settings, trace) and runs the game until the window closes or the frame limit is reached.

#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/InputRecorder.h"
#include "app/InputScript.h"
#include "app/LocalServer.h"
#include "app/Profiles.h"
#include "app/StartupChecks.h"
#include "app/TemporaryDataFolder.h"
#include "core/GameConfig.h"
#include "core/LanguageManager.h"
#include "engine/assets/TextureCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/backend/sdl/WindowBackend.h"
#include "engine/director/Director.h"
#include "engine/platform/Diagnostics.h"
#include "engine/platform/Keyring.h"
#include "engine/platform/Settings.h"
#include "engine/platform/System.h"
#include "engine/platform/Trace.h"
#include "net/SocketClient.h"
#include "scene/MainScene.h"
#include "tools/DevTool.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kWindowTitle = "Oremarsh";
constexpr int kUsageError = 2;
// How long the end waits for a message being handled to finish; a connect() still underway then runs
// no callback when it returns.
constexpr std::chrono::seconds kConnectionStopLimit{2};

int fail(const std::string& message) {
    engine::diagnostics::error(message);
    return kUsageError;
}

void warn(const std::string& message) {
    engine::diagnostics::warning(message);
}

// The folders and files the options name, before anything is read or drawn.
std::string checkPlaces(const oremarsh::Options& options, const std::string& dataDir) {
    std::string error = oremarsh::checkAssetFolder(options.assetsDir);
    if (error.empty()) error = oremarsh::checkDataFolder(dataDir);
    for (const auto& shot : options.screenshots)
        if (error.empty()) error = oremarsh::checkWritableFile(shot.path, "--screenshot");
    if (error.empty() && !options.toolOut.empty())
        error = oremarsh::checkWritableFile(options.toolOut, "--tool-out");
    return error;
}

// One line about a settings file that could not be read; the store has kept it aside (or could not).
void warnAboutBadSettings(const engine::Settings& settings) {
    const auto kept = settings.keptAsidePath();
    if (kept.empty()) return warn(settings.lastError());
    warn(std::string(engine::Settings::kFileName) + " could not be read; it is kept as '" + kept.string() +
         "' and the game starts with default settings");
}

void openSound(bool verbose) {
    std::string whyNot;
    if (!engine::AudioEngine::getInstance().openDevice(&whyNot) && verbose)
        engine::diagnostics::error("no sound device (" + whyNot + "); the game plays silently");
}

// The window's size and state as the last run left them (settings keys of the program's own).
constexpr const char* kWindowWidthKey = "window_width";
constexpr const char* kWindowHeightKey = "window_height";
constexpr const char* kFullscreenKey = "window_fullscreen";

engine::WindowPlacement storedPlacement() {
    const auto& settings = engine::Settings::getInstance();
    engine::WindowPlacement placement;
    placement.width = settings.getIntegerForKey(kWindowWidthKey, placement.width);
    placement.height = settings.getIntegerForKey(kWindowHeightKey, placement.height);
    placement.fullscreen = settings.getBoolForKey(kFullscreenKey, placement.fullscreen);
    return placement;
}

void storePlacement(const engine::WindowPlacement& placement) {
    engine::Settings::getInstance().setGroup({{kWindowWidthKey, std::int32_t{placement.width}},
                                              {kWindowHeightKey, std::int32_t{placement.height}},
                                              {kFullscreenKey, placement.fullscreen}});
}

// What the options set once every check has passed; nothing here stops the program.
void setUpGame(const oremarsh::Options& options, const std::string& dataDir, const std::string& profileName) {
    ProcessSetup setup;
    setup.assetsDir = options.assetsDir;
    setup.dataDir = dataDir;
    setup.profileName = profileName;
    setup.apiUrl = options.apiUrl;
    setup.firstScreen = options.screen;
    setup.store = options.store;
    setup.language = options.lang;
    setup.desktopLanguage = LanguageManager::desktopLanguage();
    setup.tool = options.tool;
    setup.toolLevel = options.toolLevel.value_or(DevToolConfig::kDefaultLevel);
    setup.toolOut = options.toolOut;
    if (!AppDelegate::setUpProcess(setup)) warnAboutBadSettings(engine::Settings::getInstance());
}

// What the backend is asked for, and the desktop's own services once there is a window.
void setUpBackend(const oremarsh::Options& options, const std::string& dataDir, engine::Backend& backend) {
    for (const auto& shot : options.screenshots)
        backend.requestScreenshot(shot.frame, shot.path);
    if (!options.headless) {
        // The password goes to the desktop's keyring when one answers. Headless runs are automation:
        // they keep to their data folder and never reach the player's keyring.
        engine::Keyring::getInstance().open(dataDir);
        openSound(options.verbose);
        engine::System::setLaunchEnabled(true); // headless runs only trace the addresses they would open
    }
}

// A line on stderr that reports, not warns (what --verbose asks for).
void say(const std::string& message) {
    std::fprintf(stderr, "oremarsh: %s\n", message.c_str());
}

void tellServer(const char* whose, const oremarsh::ServerAddresses& server) {
    say(std::string(whose) + ": web API " + server.apiUrl() + ", game server " + server.host + ":" +
        std::to_string(server.gamePort));
}

// When the options want the local server: the one of the game already running on this data folder
// (this game has a profile of its own), else the oremarsh-server beside the program, its database in
// the data folder's "server" folder, its addresses written for games that start later. Its web API
// becomes the game's. A server that cannot start leaves the game offline.
std::unique_ptr<oremarsh::LocalServer> startLocalServer(const oremarsh::Options& options, oremarsh::Profile& profile) {
    if (!oremarsh::wantsLocalServer(options)) return nullptr;
    if (profile.shared) {
        GameConfig::apiBaseUrl = profile.shared->apiUrl();
        engine::Trace::emit("shared-server", {{"web", profile.shared->webPort}, {"game", profile.shared->gamePort}});
        if (options.verbose) tellServer("the running game's local server", *profile.shared);
        return nullptr;
    }
    std::string host = oremarsh::LocalServer::kLoopback, error;
    if (options.lan && (host = oremarsh::networkAddress()).empty()) {
        warn("--lan: this machine has no network address; the local server listens on loopback only");
        host = oremarsh::LocalServer::kLoopback;
    }
    // No store stands behind a server on one machine: its sandbox counts every purchase paid.
    auto server = oremarsh::LocalServer::start(oremarsh::serverProgramBeside(), profile.claim.folder() / "server",
                                               error, {"--sandbox-store"}, host);
    if (!server) {
        warn(error + "; online play is off");
        return nullptr;
    }
    GameConfig::apiBaseUrl = server->apiUrl();
    engine::Trace::emit("local-server", {{"web", server->webPort()}, {"game", server->gamePort()}});
    const oremarsh::ServerAddresses addresses{server->host(), server->webPort(), server->gamePort()};
    if (options.verbose) tellServer("local server", addresses);
    if (profile.name.empty() && !profile.claim.publish(addresses))
        warn("the local server's addresses could not be written; a second game will start its own");
    return server;
}

std::unique_ptr<engine::Backend> makeBackend(const oremarsh::Options& options, std::string& error) {
    if (options.headless)
        return std::make_unique<engine::HeadlessBackend>(engine::HeadlessBackend::Options{options.realtime});
    return engine::WindowBackend::create(kWindowTitle, storedPlacement(), error);
}

// Where a running script is. `held` counts the frames its waits have taken so far, by which its later
// lines come late. The next wait's text is looked for from the moment the line before it was played,
// so an answer that comes at once still ends it. `awaited` and `seen` are shared with the trace
// listener, which runs on whatever thread writes a trace line; the rest is the main thread's.
struct ScriptState {
    std::vector<oremarsh::ScriptedEvent> events;
    std::size_t next = 0;
    std::uint64_t held = 0;
    std::mutex mutex;
    std::string awaited; // guarded by mutex; empty when no wait is next
    bool seen = false;   // guarded by mutex
};

// Moves past the line just played, and when a wait comes next, starts looking for its text.
void advance(ScriptState& state) {
    ++state.next;
    const bool waitNext =
        state.next < state.events.size() && state.events[state.next].kind == oremarsh::ScriptedEvent::Kind::Wait;
    std::lock_guard lock(state.mutex);
    state.awaited = waitNext ? state.events[state.next].awaited : std::string();
    state.seen = false;
}

bool waitIsOver(ScriptState& state) {
    std::lock_guard lock(state.mutex);
    return state.seen;
}

void playScripted(engine::Director& director, const oremarsh::ScriptedEvent& event) {
    switch (event.kind) {
    case oremarsh::ScriptedEvent::Kind::Input:
        director.queueInput(event.input);
        break;
    case oremarsh::ScriptedEvent::Kind::Background:
        director.enterBackground();
        break;
    case oremarsh::ScriptedEvent::Kind::Foreground:
        director.enterForeground();
        break;
    case oremarsh::ScriptedEvent::Kind::Wait:
        break;
    }
}

// Queues the scripted events of each frame as it starts; a wait holds the lines after it back until
// its trace text has been written.
void installScript(engine::Director& director, std::vector<oremarsh::ScriptedEvent> events) {
    auto state = std::make_shared<ScriptState>();
    state->events = std::move(events);
    const bool waits = std::any_of(state->events.begin(), state->events.end(), [](const auto& event) {
        return event.kind == oremarsh::ScriptedEvent::Kind::Wait;
    });
    if (waits) {
        engine::Trace::setListener([state](const std::string& line) {
            std::lock_guard lock(state->mutex);
            if (!state->awaited.empty() && line.find(state->awaited) != std::string::npos) state->seen = true;
        });
        if (state->events.front().kind == oremarsh::ScriptedEvent::Kind::Wait) {
            std::lock_guard lock(state->mutex);
            state->awaited = state->events.front().awaited;
        }
    }
    director.setFrameStartHook([state, &director](std::uint64_t frame) {
        ScriptState& script = *state;
        while (script.next < script.events.size() && script.events[script.next].frame + script.held <= frame) {
            const auto& event = script.events[script.next];
            if (event.kind == oremarsh::ScriptedEvent::Kind::Wait && !waitIsOver(script)) {
                ++script.held; // looked at again next frame
                return;
            }
            playScripted(director, event);
            advance(script);
        }
    });
}

} // namespace

int main(int argc, char** argv) {
    auto parsed = oremarsh::parseCommandLine({argv + 1, argv + argc}, oremarsh::defaultDataDirectory(),
                                             OREMARSH_BUILT_ASSETS);
    if (!parsed.ok()) return fail(parsed.error);
    const oremarsh::Options& options = parsed.options;
    if (options.showHelp) return std::printf("%s", oremarsh::commandLineHelp().c_str()), 0;
    if (options.showVersion) return std::printf("oremarsh %s\n", OREMARSH_VERSION), 0;

    std::string dataDir = options.dataDir;
    std::string error;
    std::optional<oremarsh::TemporaryDataFolder> scratch; // removed on every way out of main
    if (dataDir.empty()) {
        scratch.emplace(error);
        if (!error.empty()) return fail(error);
        dataDir = scratch->path().string();
    }
    if (error = checkPlaces(options, dataDir); !error.empty()) return fail(error);
    // Held until the program ends: another game on the same data folder takes a profile of its own.
    auto profile = oremarsh::claimProfile(dataDir, error);
    if (!profile) return fail(error);
    dataDir = profile->claim.folder().string();

    oremarsh::InputScript script;
    if (!options.inputPath.empty()) {
        script = oremarsh::loadInputScript(options.inputPath);
        if (!script.ok()) return fail(script.error);
    }
    if (!options.screen.empty() && !MainScene::isScreenName(options.screen))
        return fail("no screen named '" + options.screen + "' (home, shop, room, game, pshop, pgame)");
    setUpGame(options, dataDir, profile->name); // the settings first: they hold where the window was
    auto backend = makeBackend(options, error);
    if (!backend) return fail(error);
    if (!options.tracePath.empty() && !engine::Trace::open(options.tracePath))
        return fail("cannot write the trace file '" + options.tracePath + "'");
    std::unique_ptr<oremarsh::InputRecorder> recorder;
    if (!options.recordPath.empty() && !(recorder = oremarsh::InputRecorder::open(options.recordPath, error)))
        return fail(error);
    // A recorded window session waits for its pictures as headless frames do, so that it replays alike.
    if (auto* window = dynamic_cast<engine::WindowBackend*>(backend.get()); window && recorder)
        window->setWaitForPictures(true);

    setUpBackend(options, dataDir, *backend);
    auto localServer = startLocalServer(options, *profile); // stopped on every way out of main

    auto& director = engine::Director::getInstance();
    director.setBackend(std::move(backend));
    if (options.frameLimit) director.setFrameLimit(*options.frameLimit);
    installScript(director, std::move(script.events));
    // A script's trace listener goes before the statics it uses: a connection thread may still be
    // writing trace lines while the program ends.
    struct ListenerRemoval {
        ~ListenerRemoval() { engine::Trace::setListener(nullptr); }
    } listenerRemoval;

    AppDelegate app;
    director.setApplication(&app);
    if (!app.applicationDidFinishLaunching()) return 1;
    if (recorder) recorder->attach(director);
    director.run();
    // The connection's thread calls into the scene and the text table, statics that die after main.
    SocketClient::getInstance()->stop(kConnectionStopLimit);
    if (recorder) recorder->detach(director);
    director.getTextureCache().stopLoader();
    if (const auto* window = dynamic_cast<const engine::WindowBackend*>(director.getBackend()))
        storePlacement(window->getPlacement());

    int status = 0;
    for (const auto& problem : director.getBackend()->screenshotErrors()) {
        engine::diagnostics::error("screenshot not written: " + problem);
        status = 1;
    }
    engine::AudioEngine::getInstance().useSilentBackend();
    if (localServer) engine::Trace::emit("local-server-stopped", {{"status", localServer->stop()}});
    engine::Trace::close();
    return status;
}
