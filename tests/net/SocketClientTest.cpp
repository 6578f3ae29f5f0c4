// The socket client against a real TCP peer on loopback: framing on the wire, every way a stream can
// be cut, the ends of a connection from either side, and failed attempts.
//
// Each test owns its client (engine::make<SocketClient>) and waits for the client's threads to end
// before the client goes away, so no thread outlives what it uses.
#include "net/SocketClient.h"

#include "Bytes.h"
#include "LoopbackServer.h"
#include "SocketRecorder.h"

#include <gtest/gtest.h>
#include <thread>

using testsupport::bytes;
using testsupport::frame;
using testsupport::LoopbackServer;
using testsupport::SocketRecorder;

namespace {

using Log = std::vector<std::string>;

const std::string kShot = bytes("82 A1 72 CC CC A1 64 92 00 2D");
const std::string kShotJson = R"(message:{"r":204,"d":[0,45]})";
const std::string kStart = bytes("81 A1 72 CC CB");
const std::string kStartJson = R"(message:{"r":203})";
const std::string kReadyFrame = bytes("00 04 81 A1 72 64");

class SocketClientTest : public ::testing::Test {
protected:
    void TearDown() override {
        client->disconnect();
        EXPECT_TRUE(client->waitUntilStopped(testsupport::kWaitLimit))
            << "a connection thread is still running";
    }

    // Connects to `peer` and waits until the connection callback has run.
    void connectTo(LoopbackServer& peer) {
        const std::size_t before = recorder.count("connect:true");
        ASSERT_TRUE(client->connectServer("127.0.0.1", peer.port()));
        ASSERT_TRUE(peer.acceptClient());
        ASSERT_TRUE(recorder.waitFor("connect:true", before + 1));
    }

    LoopbackServer server;
    engine::RefPtr<SocketClient> client = engine::make<SocketClient>();
    SocketRecorder recorder{*client};
};

struct StreamCase {
    const char* name;
    std::vector<std::string> chunks; // each written once, after the client has read the one before
    bool serverCloses;               // the server ends the stream after the last chunk
    Log messages;                    // the log after "connect:true", reads left out
};

std::vector<std::string> oneBytePerChunk(const std::string& bytes) {
    std::vector<std::string> chunks;
    for (char c : bytes)
        chunks.emplace_back(1, c);
    return chunks;
}

std::vector<StreamCase> streamCases() {
    return {
        {"frame arriving one byte per read", oneBytePerChunk(frame(kShot)), false, {kShotJson}},
        {"two frames in one read", {frame(kShot) + frame(kStart)}, false, {kShotJson, kStartJson}},
        {"header split after its first byte",
         {frame(kShot).substr(0, 1), frame(kShot).substr(1)},
         false,
         {kShotJson}},
        {"empty frame before a real one", {bytes("00 00") + frame(kStart)}, false, {kStartJson}},
        {"server closes mid-frame",
         {frame(kStart) + frame(kShot).substr(0, 6)},
         true,
         {kStartJson, "disconnect"}},
        {"server closes at a frame boundary", {frame(kStart)}, true, {kStartJson, "disconnect"}},
    };
}

class SocketStreamTest : public SocketClientTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(SocketStreamTest, DeliversEachFrameOnceAfterItsLastByte) {
    connectTo(server);
    Log expected{"connect:true"};
    for (std::size_t i = 0; i < GetParam().chunks.size(); ++i) {
        const std::string& chunk = GetParam().chunks[i];
        ASSERT_TRUE(server.write(chunk));
        // The client has taken this chunk in one read before the next one is written.
        ASSERT_TRUE(recorder.waitFor("read:", i + 1));
        expected.push_back("read:" + std::to_string(chunk.size()));
    }
    if (GetParam().serverCloses) server.closeClient();
    ASSERT_TRUE(recorder.waitFor(GetParam().messages.back())) << ::testing::PrintToString(recorder.log());
    if (GetParam().serverCloses) {
        ASSERT_TRUE(client->waitUntilStopped(testsupport::kWaitLimit));
    }

    // Messages come after the read that completed them: the last read for every row here.
    expected.insert(expected.end(), GetParam().messages.begin(), GetParam().messages.end());
    EXPECT_EQ(recorder.log(), expected);
}

INSTANTIATE_TEST_SUITE_P(Chunks, SocketStreamTest, ::testing::ValuesIn(streamCases()),
                         [](const auto& info) { return testsupport::caseName(info.param.name); });

TEST_F(SocketClientTest, ServerClosingEndsTheConnectionOnTheReceiveThread) {
    connectTo(server);
    server.closeClient();
    ASSERT_TRUE(recorder.waitFor("disconnect"));
    ASSERT_TRUE(client->waitUntilStopped(testsupport::kWaitLimit));
    EXPECT_NE(recorder.disconnectThread(), std::this_thread::get_id());
    EXPECT_EQ(recorder.count("disconnect"), 1u);
    EXPECT_EQ(client->getSocketHandle(), 0);
    EXPECT_FALSE(client->sendMessage(bytes("81 A1 72 64"))) << "requests after the end are dropped";

    // Dropped until the next successful connection, which works as the first did.
    LoopbackServer next;
    connectTo(next);
    client->ready();
    EXPECT_EQ(next.read(kReadyFrame.size()), kReadyFrame);
}

TEST_F(SocketClientTest, SecondConnectWhileConnectedDoesNothing) {
    connectTo(server);
    LoopbackServer other;
    EXPECT_FALSE(client->connectServer("127.0.0.1", other.port()));
    EXPECT_FALSE(other.acceptClient(std::chrono::milliseconds(200))) << "no second socket reached a server";
    EXPECT_EQ(recorder.log(), Log{"connect:true"});
    client->ready();
    EXPECT_EQ(testsupport::hex(server.read(kReadyFrame.size())), testsupport::hex(kReadyFrame));
}

TEST_F(SocketClientTest, ClientDisconnectClosesTheSocket) {
    connectTo(server);
    client->disconnect();
    EXPECT_EQ(client->getSocketHandle(), 0);
    EXPECT_TRUE(server.waitForEnd()) << "the server must see the end at once";
    ASSERT_TRUE(client->waitUntilStopped(testsupport::kWaitLimit));
    // The receive thread ended without a second disconnect of its own.
    EXPECT_EQ(recorder.log(), (Log{"connect:true", "disconnect"}));
    EXPECT_FALSE(client->sendMessage(bytes("81 A1 72 64")));
}

TEST_F(SocketClientTest, DisconnectInsideTheMessageCallbackStopsDelivery) {
    // What the server-event dispatch does with an error message.
    recorder.afterMessage = [this] { client->disconnect(); };
    connectTo(server);
    ASSERT_TRUE(server.write(frame(kStart) + frame(kShot)));
    ASSERT_TRUE(server.waitForEnd());
    ASSERT_TRUE(client->waitUntilStopped(testsupport::kWaitLimit));
    const std::size_t written = (frame(kStart) + frame(kShot)).size();
    EXPECT_EQ(recorder.log(),
              (Log{"connect:true", "read:" + std::to_string(written), kStartJson, "disconnect"}));
}

TEST_F(SocketClientTest, AnOldConnectionNeverReachesTheNewOne) {
    connectTo(server);
    client->disconnect();
    LoopbackServer next;
    connectTo(next);
    // The old peer talks and hangs up after the client has moved on: nothing of it arrives.
    server.write(frame(kShot));
    server.closeClient();
    ASSERT_TRUE(next.write(frame(kStart)));
    ASSERT_TRUE(recorder.waitFor(kStartJson));
    next.closeClient();
    ASSERT_TRUE(recorder.waitFor("disconnect", 2));
    ASSERT_TRUE(client->waitUntilStopped(testsupport::kWaitLimit));
    EXPECT_EQ(recorder.log(),
              (Log{"connect:true", "disconnect", "connect:true",
                   "read:" + std::to_string(frame(kStart).size()), kStartJson, "disconnect"}));
}

TEST_F(SocketClientTest, FramesTooLongForTheHeaderAreDropped) {
    connectTo(server);
    EXPECT_FALSE(client->sendMessage(std::string(65536, 'x')));
    const std::string longest(65535, 'y');
    EXPECT_TRUE(client->sendMessage(longest));
    client->ready();
    EXPECT_EQ(server.read(2 + longest.size() + kReadyFrame.size()), frame(longest) + kReadyFrame);
}

struct FailedAttempt {
    const char* name;
    const char* host;
    int port; // 0 stands for "a port on which nothing listens"
};

const FailedAttempt kFailedAttempts[] = {
    {"refused", "127.0.0.1", 0},
    {"unknown host", "oremarsh-test.invalid", 7000},
    {"port above 65535", "127.0.0.1", 70000},
    {"negative port", "127.0.0.1", -1},
};

class SocketFailedConnectTest : public SocketClientTest,
                                public ::testing::WithParamInterface<FailedAttempt> {};

TEST_P(SocketFailedConnectTest, ReportsFalseThenDisconnects) {
    LoopbackServer closed;
    closed.stopListening();
    const int port = GetParam().port == 0 ? closed.port() : GetParam().port;
    ASSERT_TRUE(client->connectServer(GetParam().host, port));
    ASSERT_TRUE(recorder.waitFor("disconnect"));
    ASSERT_TRUE(client->waitUntilStopped(testsupport::kWaitLimit));
    EXPECT_EQ(recorder.log(), (Log{"connect:false", "disconnect"}));
    EXPECT_EQ(client->getSocketHandle(), 0);

    connectTo(server); // a failed attempt leaves the client ready for the next one
}

INSTANTIATE_TEST_SUITE_P(Attempts, SocketFailedConnectTest, ::testing::ValuesIn(kFailedAttempts),
                         [](const auto& info) { return testsupport::caseName(info.param.name); });

TEST(SocketClientLifetimeTest, DestroyingTheClientEndsItsThread) {
    LoopbackServer server;
    auto client = engine::make<SocketClient>();
    SocketRecorder recorder(*client);
    ASSERT_TRUE(client->connectServer("127.0.0.1", server.port()));
    ASSERT_TRUE(server.acceptClient());
    ASSERT_TRUE(recorder.waitFor("connect:true"));
    client.reset(); // waits for the receive thread, which must not hang on its blocked read
    EXPECT_TRUE(server.waitForEnd());
}

TEST(SocketClientLifetimeTest, GetInstanceIsOneClient) {
    EXPECT_EQ(SocketClient::getInstance(), SocketClient::getInstance());
    EXPECT_EQ(SocketClient::getInstance()->getSocketHandle(), 0);
}

} // namespace
