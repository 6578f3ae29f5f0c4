/*
 * Joins the test's thread to the client's receive thread by counting. Each sent event raises one
 * total, and a wrapper around the game's message callback raises another after each dispatch.
 * deliver() waits for the second to catch up with the first before it steps a frame.
 */
#include "tests/support/OnlineFixture.h"

#include "core/DataHolder.h"
#include "net/SocketClient.h"
#include "scene/MainScene.h"

namespace testsupport {

void OnlineFixture::TearDown() {
    SocketClient* client = SocketClient::getInstance();
    // The wrapped callback holds a pointer to this fixture and locks its mutex, so the receive
    // thread has to stop before either goes away.
    client->disconnect();
    EXPECT_TRUE(client->waitUntilStopped(ScriptedGameServer::kWaitLimit)) << "the receive thread still runs";
    GameFixture::TearDown();
}

void OnlineFixture::connect(const std::string& user) {
    if (!MainScene::getInstance()) boot();
    DataHolder::_userName.set(user);
    DataHolder::_signature.set("token-of-" + user);
    // The game's own dispatch, counted: set while no connection runs, as the client requires.
    SocketClient* client = SocketClient::getInstance();
    // Wrapped once per main scene: a second wrapper on the same callback would count each message
    // twice and end the waits early.
    if (countedFor_ != MainScene::getInstance()) {
        countedFor_ = MainScene::getInstance();
        auto dispatch = client->messageCallback;
        client->messageCallback = [this, dispatch](std::unique_ptr<MessageDocument>& message) {
            dispatch(message);
            countDispatched();
        };
    }
    // Earlier logins are counted before connecting, so a reconnect waits for a new one and is not
    // satisfied by the first.
    const std::size_t logins = server.count(R"({"o":"1")");
    ASSERT_TRUE(client->connectServer("127.0.0.1", server.port()));
    ASSERT_TRUE(server.waitForRequest(R"({"o":"1")", logins + 1)) << "no login reached the server";
}

void OnlineFixture::countDispatched() {
    std::lock_guard lock(mutex_);
    ++dispatched_;
    changed_.notify_all();
}

bool OnlineFixture::waitForDispatched(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, ScriptedGameServer::kWaitLimit, [&] { return dispatched_ >= count; });
}

void OnlineFixture::deliver(std::string_view json) {
    deliver({json});
}

void OnlineFixture::deliver(std::initializer_list<std::string_view> events) {
    for (std::string_view json : events) {
        ASSERT_TRUE(server.send(json)) << json;
        ++sent_;
    }
    // The total runs across calls: after one event and then two more, this waits for three.
    ASSERT_TRUE(waitForDispatched(sent_)) << "the client did not dispatch every event sent";
    step();
}

} // namespace testsupport
