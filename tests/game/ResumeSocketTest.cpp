// Coming back after a dropped connection, against a scripted game server on loopback that closes the
// client's socket from its side: the reconnect dialog, the attempts after 1, 2, 4 and 8 s, the login
// that asks for the held seat, and the room or the match rebuilt from the server's events; a client
// whose server did not announce "resume" (or that heard the time-out) goes home as before.

#include "net/SocketClient.h"
#include "scene/MainScene.h"
#include "tests/game/OnlineMatchRig.h"
#include "tests/support/RefusingPort.h"

#include <filesystem>

namespace {

constexpr int kFps = 60;
constexpr const char* kLogin = R"({"o":"1","u":"alice")";
constexpr const char* kReconnectDialog = R"("event":"dialog","type":6)";

class ResumeSocketTest : public OnlineMatchRig {
protected:
    // The game server as discovery announced it, with or without "resume".
    void announce(bool resume, int port) {
        mainScene()._serverHost = "127.0.0.1";
        mainScene()._serverPort = port;
        mainScene()._serverResumes = resume;
    }
    void inTheShop() {
        connect("alice");
        deliver({R"({"s":[1000,2,false,false,false,5,1,3]})", R"({"r":109,"d":["7"]})",
                 R"({"r":100,"d":["0,alice,1,5","1,bob,1,7"]})", R"({"h":2})"});
        ASSERT_TRUE(stepUntil([this] { return mainScene().isInCurLayer("shop"); }));
    }
    // Cuts the connection and steps until the client has noticed (the reconnect dialog shows).
    void cut() {
        const std::size_t dialogs = trace.count(kReconnectDialog);
        server.dropClient();
        ASSERT_TRUE(stepUntil([&] { return trace.count(kReconnectDialog) > dialogs; }));
    }
    // cut(), then: no new connection for the first second, and the login after it.
    void cutAndWaitForTheLogin() {
        const std::size_t logins = server.count(kLogin);
        cut();
        step(kFps - 2);
        EXPECT_FALSE(server.waitForClient(clients + 1, std::chrono::milliseconds(100))) << "the first attempt waits a second";
        ASSERT_TRUE(stepUntil([&] { return server.count(kLogin) > logins; }));
        ++clients;
    }
    std::size_t clients = 1;
    // A picture for people to look at: the reconnect dialog over a screen, a toast.
    void shoot(const std::string& name) {
        const std::string folder = OREMARSH_BINARY_DIR "/screens/resume";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(screenshot(folder + "/" + name + ".png")) << name;
    }
    std::string lastLogin() const {
        std::string last;
        for (const std::string& request : server.requests())
            if (request.starts_with(kLogin)) last = request;
        return last;
    }
};

// Mid-match: the dialog shows while the client tries again, the new login asks for the seat, and the
// match is the server's: the objects left, both scores, the clock; the old copy is gone.
TEST_F(ResumeSocketTest, AMatchCutOffIsRebuiltFromTheServersEvents) {
    play({"c1,355,400", "e1,600,400"});
    announce(true, server.port());
    deliver(R"({"r":206,"d":[1,"e",40,40]})");
    cutAndWaitForTheLogin();
    EXPECT_EQ(trace.count(kReconnectDialog), 1u);
    step(kFps / 2);
    shoot("match-reconnecting");
    EXPECT_NE(lastLogin().find(R"("k":true)"), std::string::npos) << lastLogin();
    EXPECT_EQ(trace.count("token-of-alice"), 0u) << "the token never reaches the trace";

    deliver({R"({"s":[1000,1,false,false,false,5,1,3]})", R"({"r":702,"d":[3]})", R"({"r":109,"d":["7"]})",
             R"({"r":100,"d":["0,alice,3,5","1,bob,3,7"]})", R"({"h":3})", R"({"r":200,"d":[2,41]})",
             R"({"r":202,"d":[0,false,1,false]})", R"({"r":201,"d":["e1,600,400"]})",
             R"({"r":703,"d":[250,40]})", R"({"r":203})", R"({"r":214,"d":[41]})"});
    ASSERT_TRUE(stepUntil([this] { return game().isRunning(); }));
    step(kFps); // the screen's change and the scores' posted steps
    EXPECT_TRUE(mainScene().isInCurLayer("game"));
    EXPECT_EQ(object("c1"), nullptr) << "taken while away";
    EXPECT_NE(object("e1"), nullptr);
    EXPECT_EQ(game().getMinerInfo(0).getScoreLabel().getString(), "250");
    EXPECT_EQ(game().getMinerInfo(1).getScoreLabel().getString(), "40");
    EXPECT_EQ(trace.count(R"("event":"dialog-closed","type":6)"), 1u);
    EXPECT_FALSE(mainScene().isShowDialog());
}

// In the room: the room screen stays under the dialog and the seat's events refresh it; the
// competitor's drop is a toast. A seat no longer held is a fresh login: the dialog closes all the same.
TEST_F(ResumeSocketTest, ARoomCutOffComesBackToTheRoom) {
    inTheShop();
    announce(true, server.port());
    mainScene().showLayer("room");
    ASSERT_TRUE(stepUntil([this] { return mainScene().isInCurLayer("room"); }));
    deliver(R"({"r":700,"d":["bob"]})");
    EXPECT_TRUE(stepUntil([this] { return trace.count(R"("event":"toast","text":"Waiting for your competitor…")") == 1; }));
    step(kFps / 2);
    shoot("room-competitor-away");

    cutAndWaitForTheLogin();
    deliver({R"({"s":[1000,2,false,false,false,5,1,3]})", R"({"r":702,"d":[2]})", R"({"r":109,"d":["7"]})",
             R"({"r":100,"d":["0,alice,0,5","1,bob,1,7"]})"});
    ASSERT_TRUE(stepUntil([this] { return mainScene().isInCurLayer("room") && !mainScene().isShowDialog(); }));

    cutAndWaitForTheLogin();
    deliver({R"({"s":[1000,2,false,false,false,5,1,3]})", R"({"r":109,"d":["8"]})",
             R"({"r":100,"d":["0,alice,1,5"]})", R"({"h":2})"});
    ASSERT_TRUE(stepUntil([this] { return !mainScene().isShowDialog(); }));
    EXPECT_FALSE(mainScene().isInCurLayer("home"));
}

// Every attempt refused: after 1 + 2 + 4 + 8 s the player is home with the dialog's own buttons.
TEST_F(ResumeSocketTest, AfterTheLastAttemptThePlayerIsHomeWithTheReconnectDialog) {
    inTheShop();
    const testsupport::RefusingPort refusing;
    announce(true, refusing.port());
    cut();
    step(14 * kFps);
    EXPECT_TRUE(mainScene().isInCurLayer("shop")) << "still trying";
    ASSERT_TRUE(stepUntil([this] { return mainScene().isInCurLayer("home"); }));
    step(kFps);
    EXPECT_EQ(trace.count(kReconnectDialog), 2u);
    EXPECT_TRUE(mainScene().isShowDialog());
    EXPECT_EQ(server.count(kLogin), 1u);
}

// The server refuses the login that would take the seat back (the token has expired meanwhile): home,
// never the old screen under a dialog that nothing closes.
TEST_F(ResumeSocketTest, ARefusedLoginAfterACutGoesHome) {
    inTheShop();
    announce(true, server.port());
    cutAndWaitForTheLogin();
    deliver(R"({"c":101})");
    ASSERT_TRUE(stepUntil([this] { return mainScene().isInCurLayer("home"); }));
    step(kFps);
    EXPECT_FALSE(mainScene().isShowDialog());
}

struct FinalLoss {
    const char* name;
    bool resumeAnnounced;
    const char* lastEvent; // before the cut
};

// The protocol as it always was: without "resume" (or once the time-out came) a cut is the end, home
// at once, and nothing connects again.
TEST_F(ResumeSocketTest, WithoutResumeACutGoesHomeAsBefore) {
    const FinalLoss cases[] = {
        {"not announced", false, R"({"r":113,"d":[2]})"},
        {"after the time-out", true, R"({"r":111})"},
    };
    for (const FinalLoss& loss : cases) {
        SCOPED_TRACE(loss.name);
        inTheShop();
        announce(loss.resumeAnnounced, server.port());
        EXPECT_EQ(lastLogin().find(R"("k")"), std::string::npos) << "a login before any announcement";
        deliver(loss.lastEvent);
        const std::size_t logins = server.count(kLogin);
        server.dropClient();
        ASSERT_TRUE(stepUntil([this] { return mainScene().isInCurLayer("home"); }));
        for (int frame = 0; frame < 3 * kFps; ++frame) step();
        EXPECT_EQ(server.count(kLogin), logins);
        EXPECT_EQ(trace.count(kReconnectDialog), 0u);
        ASSERT_TRUE(SocketClient::getInstance()->waitUntilStopped(std::chrono::seconds(30)));
    }
}

} // namespace
