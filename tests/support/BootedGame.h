#pragma once
// BootedGame: the whole game booted headless on the built assets in a fresh temporary data folder, with
// server messages handed straight to the real dispatch — for the programs outside the test run that
// drive it without a socket (the dispatch benchmark, the server-events fuzz target). Header only, so
// they need nothing of the test library; with no test to fail, it aborts when the game cannot boot
// (the assets are not built) or a message it is given is not JSON.
//
//   BootedGame game;                              // the loading screen, then the main scene
//   game.startMatch(60, {"c1,355,400"});          // seated beside a competitor, the match begun
//   game.dispatch(BootedGame::message(R"({"r":214,"d":[42]})"));
//   game.step();                                  // the frame that runs what the dispatch posted
//
// One per process, made and used on the main thread; the receive thread's side of the dispatch runs
// on it too.

#include "app/AppDelegate.h"
#include "core/DataHolder.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/director/Director.h"
#include "engine/platform/MainThreadQueue.h"
#include "net/SocketClient.h"
#include "scene/MainScene.h"
#include "tests/support/JsonPack.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class BootedGame {
public:
    static constexpr int kBootFrameLimit = 240;

    BootedGame() {
        char folder[] = "/tmp/oremarsh-booted-XXXXXX";
        if (!mkdtemp(folder)) std::abort();
        director().setBackend(std::make_unique<engine::HeadlessBackend>());
        ProcessSetup setup;
        setup.assetsDir = OREMARSH_BUILT_ASSETS;
        setup.dataDir = folder;
        AppDelegate::setUpProcess(setup);
        director().setApplication(&app_);
        if (!app_.applicationDidFinishLaunching()) std::abort();
        for (int frame = 0; frame < kBootFrameLimit && !MainScene::getInstance(); ++frame) step();
        if (!MainScene::getInstance()) std::abort();
    }

    // A server message written as JSON, packed as the server sends it.
    static std::string message(std::string_view json) {
        auto body = packJson(json);
        if (!body) std::abort();
        return std::move(*body);
    }

    // The player ("me", seat 0, beside "bob") goes to the match screen, and a match of `seconds` on
    // `map` (entries "id,x,y") begins — through the events a server sends, a frame after each.
    void startMatch(int seconds, const std::vector<std::string>& map) {
        DataHolder::_userName.set("me");
        deliver(message(R"({"r":100,"d":["0,me,0,3","1,bob,1,7"]})"));
        deliver(message(R"({"h":3})"));
        deliver(message(R"({"r":200,"d":[2,)" + std::to_string(seconds) + "]}"));
        std::string entries;
        for (const std::string& entry : map) entries += (entries.empty() ? "\"" : ",\"") + entry + '"';
        deliver(message(R"({"r":201,"d":[)" + entries + "]}"));
        deliver(message(R"({"r":203})"));
    }

    // A frame body as the receive thread hands it on; what it posts waits for runPosted() or a frame.
    void dispatch(std::string_view body) { SocketClient::getInstance()->onRecvMessage(body.data(), body.size()); }
    void runPosted() { director().getMainThreadQueue().runPending(); }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) director().mainLoop();
    }

private:
    static engine::Director& director() { return engine::Director::getInstance(); }
    void deliver(std::string_view body) {
        dispatch(body);
        step();
    }

    AppDelegate app_;
};

} // namespace testsupport
