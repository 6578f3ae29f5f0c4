// The scripted game server that the online tests play against, with a client of its own: events
// written as JSON reach the client as the codec decodes them (and as "recv" trace lines), requests
// reach the server's record in order, scripted answers go out from the server's thread, and either
// side can end the connection.
#include "tests/support/ScriptedGameServer.h"

#include "Bytes.h"
#include "SocketRecorder.h"
#include "net/SocketClient.h"
#include "tests/support/TraceLog.h"

#include <gtest/gtest.h>

using testsupport::ScriptedGameServer;
using testsupport::SocketRecorder;
using testsupport::TraceLog;

namespace {

class ScriptedGameServerSocketTest : public ::testing::Test {
protected:
    void TearDown() override {
        client->disconnect();
        EXPECT_TRUE(client->waitUntilStopped(ScriptedGameServer::kWaitLimit));
    }

    void connect() {
        ASSERT_TRUE(client->connectServer("127.0.0.1", server.port()));
        ASSERT_TRUE(server.waitForClient());
        ASSERT_TRUE(recorder.waitFor("connect:true"));
    }

    ScriptedGameServer server;
    engine::RefPtr<SocketClient> client = engine::make<SocketClient>();
    SocketRecorder recorder{*client};
};

TEST(ScriptedGameServerPackSocketTest, PacksJsonInTheShortestForms) {
    struct Case {
        const char* json;
        const char* bytes;
    };
    const Case cases[] = {
        {R"({"r":203})", "81 A1 72 CC CB"},
        {R"({"r":204,"d":[0,45]})", "82 A1 72 CC CC A1 64 92 00 2D"},
        {R"({"r":-1,"d":[true,"ab"]})", "82 A1 72 FF A1 64 92 C3 A2 61 62"},
        {R"({"d":[70000,1.5]})", "81 A1 64 92 CE 00 01 11 70 CB 3F F8 00 00 00 00 00 00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(testsupport::hex(ScriptedGameServer::pack(c.json).value_or("?")), c.bytes) << c.json;
    EXPECT_FALSE(ScriptedGameServer::pack("{r:1").has_value());
}

TEST_F(ScriptedGameServerSocketTest, EventsArriveDecodedInOrderAndAreTraced) {
    TraceLog trace;
    connect();
    ASSERT_TRUE(server.send(R"({"r":204,"d":[0,45]})"));
    ASSERT_TRUE(server.send(R"({"a":"hello"})"));
    ASSERT_TRUE(server.sendFrame(testsupport::bytes("81 A1 72"))); // a map cut short
    ASSERT_TRUE(recorder.waitFor("message:", 3));
    std::vector<std::string> messages;
    for (const std::string& line : recorder.log())
        if (line.rfind("message:", 0) == 0) messages.push_back(line);
    EXPECT_EQ(messages, (std::vector<std::string>{R"(message:{"r":204,"d":[0,45]})", R"(message:{"a":"hello"})",
                                                  "message:!failed"}));
    // The trace line is written before the message is handed on, so it is there already.
    const auto lines = trace.matching({R"("event":"recv")"});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find(R"("event":"recv","r":204,"d":"[0,45]"})"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(R"("event":"recv","a":"hello"})"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(R"("event":"recv","failed":true})"), std::string::npos) << lines[2];
}

TEST_F(ScriptedGameServerSocketTest, RecordsRequestsAndAnswersFromItsScript) {
    server.onRequest = [this](const std::string& request) {
        if (request == R"({"r":202})") server.send(R"({"r":206,"d":[0,"e",50,50]})");
    };
    connect();
    client->shoot(45, {{"e1", 12.5f}});
    client->pulled();
    ASSERT_TRUE(recorder.waitFor(R"(message:{"r":206,"d":[0,"e",50,50]})"));
    ASSERT_TRUE(server.waitForRequest(R"({"r":202})"));
    EXPECT_EQ(server.requests(), (std::vector<std::string>{R"({"r":200,"d":"45`e1,12.500000:"})", R"({"r":202})"}));
    EXPECT_EQ(server.count(R"({"r":20)"), 2u);
    EXPECT_FALSE(server.waitForRequest(R"({"r":207})", 1, std::chrono::milliseconds(20)));
}

TEST_F(ScriptedGameServerSocketTest, EitherSideEndsTheConnectionAndAClientCanComeBack) {
    connect();
    server.dropClient();
    ASSERT_TRUE(recorder.waitFor("disconnect"));
    EXPECT_FALSE(server.send(R"({"r":203})"));

    ASSERT_TRUE(client->waitUntilStopped(ScriptedGameServer::kWaitLimit));
    ASSERT_TRUE(client->connectServer("127.0.0.1", server.port()));
    ASSERT_TRUE(server.waitForClient(2));
    ASSERT_TRUE(recorder.waitFor("connect:true", 2));
    client->disconnect();
    EXPECT_TRUE(server.waitForClientEnd());
}

} // namespace
