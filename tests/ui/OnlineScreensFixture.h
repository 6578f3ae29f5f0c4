#pragma once
// OnlineScreensFixture: the booted game with its socket connected to a scripted game server on
// loopback, for the screens of a logged-in player (room, shop, chat). Tests press the real buttons,
// read what the server received, and drive the screens through the same entry points the server
// events reach. Main thread only (the server has its own thread).

#include "core/DataHolder.h"
#include "engine/scene/Node.h"
#include "net/SocketClient.h"
#include "scene/MainScene.h"
#include "tests/support/GameFixture.h"
#include "tests/support/ScriptedGameServer.h"
#include "tests/support/TraceLog.h"
#include "ui/ChatWidget.h"
#include "ui/RoomLayer.h"
#include "ui/ShopLayer.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace testsupport {

inline constexpr int kFramesPerSecond = 60;

class OnlineScreensFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        boot();
        step(4 * kFramesPerSecond); // the start-up toast ("no response" offline) has come and gone
        DataHolder::_userName.set("alice");
        DataHolder::_player.update([](MPlayer& player) { player.name = "alice"; });
        trace = std::make_unique<TraceLog>();
        // Requests can be written once the connection is settled, which its callback tells (on the
        // connection's thread, after the game's own callback).
        SocketClient& client = *SocketClient::getInstance();
        gameConnectCallback = client.connectCallback;
        client.connectCallback = [this](bool connected) {
            if (gameConnectCallback) gameConnectCallback(connected);
            settled = connected;
        };
        ASSERT_TRUE(client.connectServer("127.0.0.1", server.port()));
        ASSERT_TRUE(server.waitForClient());
        ASSERT_TRUE(waitUntil([this] { return settled.load(); }));
    }
    void TearDown() override {
        SocketClient& client = *SocketClient::getInstance();
        client.disconnect();
        client.waitUntilStopped(std::chrono::seconds(30)); // its thread no longer runs our callback
        client.connectCallback = gameConnectCallback;
        trace.reset();
        GameFixture::TearDown();
    }

    RoomLayer& room() { return static_cast<RoomLayer&>(*mainScene().getLayer("room")); }
    ShopLayer& shop() { return static_cast<ShopLayer&>(*mainScene().getLayer("shop")); }
    ChatWidget& chat() { return *mainScene().getChatWidget(); }

    void open(const char* screen) {
        mainScene().showLayer(screen);
        step();
        ASSERT_TRUE(mainScene().isInCurLayer(screen));
    }
    // A tap on the middle of `node` where it is on screen now, and the frame that handles it.
    void press(const engine::Node& node) {
        const engine::Rect box = node.getBoundingBox();
        const engine::Vec2 centre = node.getParent()->convertToWorldSpace({box.midX(), box.midY()});
        tap(centre.x, centre.y);
        step();
    }
    // What the next server message does first: the busy indicator goes and input comes back.
    void serverAnswered() {
        mainScene().hideProgress();
        step();
    }
    // Steps frames until `done` holds (a frame at a time, at most thirty seconds of frames).
    template <typename F> bool waitUntil(F done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            step();
        }
        return true;
    }
    // The request arrived at the server (they are sent at once, but read on the server's thread).
    bool received(const std::string& request, std::size_t times = 1) {
        return server.waitForRequest(request, times);
    }

    std::size_t sounds(const std::string& file) const {
        return trace->count(R"("event":"sound","file":")" + file + "\"");
    }
    std::size_t toasts(const std::string& text) const {
        return trace->count(R"("event":"toast","text":")" + text + "\"");
    }
    static std::string screenshotFolder() {
        const std::string folder = OREMARSH_BINARY_DIR "/screens/online";
        std::filesystem::create_directories(folder);
        return folder;
    }

    ScriptedGameServer server;
    std::unique_ptr<TraceLog> trace;
    std::function<void(bool)> gameConnectCallback;
    std::atomic<bool> settled{false};
};

} // namespace testsupport
