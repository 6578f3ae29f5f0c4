// Server discovery against a real web API on loopback: the request sent at start-up, every key of the
// answer, the gift rules, and every failure, each checked on the main scene's discovery state, the
// stored gift and the trace (toasts, banner, busy indicator, requests and answers).

#include "core/DataHolder.h"
#include "core/GameConfig.h"
#include "core/SettingsKeys.h"
#include "engine/director/Director.h"
#include "engine/http/HttpClient.h"
#include "engine/platform/Settings.h"
#include "scene/MainScene.h"
#include "tests/web/WebApiFixture.h"
#include "ui/Broadcast.h"
#include "ui/HomeLayer.h"
#include "ui/ProgressWidget.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <ostream>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using testsupport::WebApiFixture;

// Everything discovery may change, to compare before and after in one go.
struct DiscoveryState {
    bool hasServerInfo, accessible;
    int forceUpdate, serverPort;
    std::string serverHost, alertText, updateUrl, giftUrl;
    bool hasGift, storedHasGift;
    std::string storedGift;
    bool operator==(const DiscoveryState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DiscoveryState& s) {
    return out << "{info " << s.hasServerInfo << ", accessible " << s.accessible << ", force "
               << s.forceUpdate << ", " << s.serverHost << ":" << s.serverPort << ", alert '" << s.alertText
               << "', url '" << s.updateUrl << "', gift '" << s.giftUrl << "' " << s.hasGift << ", stored '"
               << s.storedGift << "' " << s.storedHasGift << "}";
}

std::string playable(const std::string& host, int port, const std::string& gift) {
    return R"({"accessable":true,"force_update":3,"host":")" + host + R"(","port":)" + std::to_string(port) +
           R"(,"gift":")" + gift + R"("})";
}

// A port on loopback where nothing listens: bound once to learn a free number, then closed.
int refusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

class DiscoveryHttpTest : public WebApiFixture {
protected:
    DiscoveryState state() {
        auto& main = mainScene();
        auto& store = engine::Settings::getInstance();
        return {main._hasServerInfo,
                main._accessible,
                main._forceUpdate,
                main._serverPort,
                main._serverHost,
                main._alertText,
                main._updateUrl,
                DataHolder::gift_url,
                DataHolder::hasGift,
                store.getBoolForKey(settings::kHasGift, false),
                store.getStringForKey(settings::kGift, "<none>")};
    }
    HomeLayer& home() { return static_cast<HomeLayer&>(*mainScene().getLayer("home")); }
    bool busy() { return mainScene().getProgressWidget()->isVisible(); }

    // Boots against a server that answers `body` and waits for the start-up discovery.
    void bootWith(const std::string& body) {
        startServer();
        answerWith(200, body);
        boot();
        ASSERT_TRUE(waitForAnswers(1));
    }
};

TEST_F(DiscoveryHttpTest, StartUpAsksOnceAndKeepsEveryKeyOfAPlayableAnswer) {
    bootWith(R"({"accessable":true,"reason":"unread","force_update":3,"host":"game.example","port":4100,)"
             R"("gift":"https://gift.example/spring","broadcast":"Double coins tonight","url":"unread"})");
    step(30); // sent once, at start-up, not again

    EXPECT_EQ(targetsSeen(),
              std::vector<std::string>{"/v1/client/?command=9&module=oremarsh&platform=1&version=1"});
    const auto requests = linesWith("\"event\":\"http\"");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("\"method\":\"GET\",\"address\":\"" + baseAddress() + "/v1/client/\""),
              std::string::npos)
        << requests[0];
    EXPECT_EQ(count("\"event\":\"http-answer\",\"kind\":1,\"status\":200"), 1);

    EXPECT_EQ(state(),
              (DiscoveryState{true, true, 3, 4100, "game.example", "", "", "https://gift.example/spring",
                              true, true, "https://gift.example/spring"}));
    EXPECT_TRUE(home().isGiftAlertOn());
    EXPECT_EQ(mainScene().getBroadcast()->getText(), "Double coins tonight");
    EXPECT_EQ(count(toastOf("txt_connect_sucess")), 1);
    EXPECT_EQ(count("\"event\":\"busy\",\"on\":true"), 1);
    EXPECT_EQ(count("\"event\":\"busy\",\"on\":false"), 1);
    EXPECT_FALSE(busy());
    EXPECT_TRUE(director().isInputEnabled());
}

TEST_F(DiscoveryHttpTest, AGiftIsAnnouncedOnceAndAnEmptyOneClearsIt) {
    bootWith(playable("h", 1, "https://gift.example/a"));
    ASSERT_TRUE(DataHolder::hasGift);
    ASSERT_TRUE(home().isGiftAlertOn());

    // The player opens the gift; the next start hears of the same address again.
    DataHolder::hasGift = false;
    engine::Settings::getInstance().setBoolForKey(settings::kHasGift, false);
    home().showGiftAlert(false);
    restart();
    ASSERT_TRUE(waitForAnswers(2));
    EXPECT_FALSE(DataHolder::hasGift);
    EXPECT_FALSE(home().isGiftAlertOn());
    EXPECT_EQ(state().storedGift, "https://gift.example/a");
    EXPECT_FALSE(state().storedHasGift);

    answerWith(200, playable("h", 1, ""));
    home().showGiftAlert(true);
    ASSERT_TRUE(pingAndWait());
    EXPECT_EQ(DataHolder::gift_url, "");
    EXPECT_EQ(state().storedGift, "");
    EXPECT_FALSE(DataHolder::hasGift);
    EXPECT_FALSE(home().isGiftAlertOn());

    // A new gift announced while another screen shows: kept and stored, the home alert left alone.
    mainScene().showLayer("pshop");
    step();
    answerWith(200, playable("h", 1, "https://gift.example/b"));
    ASSERT_TRUE(pingAndWait());
    EXPECT_TRUE(DataHolder::hasGift);
    EXPECT_TRUE(state().storedHasGift);
    EXPECT_EQ(state().storedGift, "https://gift.example/b");
    EXPECT_FALSE(home().isGiftAlertOn());
}

TEST_F(DiscoveryHttpTest, PlayNotAllowedKeepsTheReasonAndTheServerOfBefore) {
    bootWith(playable("first.example", 4100, ""));
    answerWith(200, R"({"accessable":false,"reason":"Back at ten","force_update":1,"url":"https://u",)"
                    R"("host":"second.example","port":4200,"gift":"https://g"})");
    ASSERT_TRUE(pingAndWait());
    EXPECT_EQ(state(), (DiscoveryState{true, false, 3, 4100, "first.example", "Back at ten", "", "", false,
                                       false, ""}));
    EXPECT_EQ(count(toastOf("txt_connect_sucess")), 2);

    answerWith(200, playable("first.example", 4100, ""));
    ASSERT_TRUE(pingAndWait());
    EXPECT_TRUE(mainScene()._accessible);
}

// Each answer in turn, on top of what the ones before it left.
TEST_F(DiscoveryHttpTest, ForceUpdateDecidesWhatElseIsRead) {
    bootWith(playable("first.example", 4100, ""));
    const std::string others =
        R"("url":"https://store.example/oremarsh","host":"other.example","port":9,"gift":"")";
    struct Case {
        int forceUpdate;
        std::string updateUrl, serverHost;
    };
    const Case cases[] = {
        {1, "https://store.example/oremarsh", "first.example"}, // update required: only the address
        {2, "https://store.example/oremarsh", "first.example"}, // update announced: nothing more
        {7, "https://store.example/oremarsh", "first.example"}, // unknown: nothing more
        {3, "https://store.example/oremarsh", "other.example"}, // may play: the server
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.forceUpdate);
        answerWith(200, R"({"accessable":true,"force_update":)" + std::to_string(c.forceUpdate) + "," +
                            others + "}");
        ASSERT_TRUE(pingAndWait());
        const DiscoveryState now = state();
        EXPECT_TRUE(now.hasServerInfo && now.accessible);
        EXPECT_EQ(now.forceUpdate, c.forceUpdate);
        EXPECT_EQ(now.updateUrl, c.updateUrl);
        EXPECT_EQ(now.serverHost, c.serverHost);
        EXPECT_EQ(now.serverPort, c.serverHost == "first.example" ? 4100 : 9);
    }
}

TEST_F(DiscoveryHttpTest, FailedAnswersShowTheirToastAndChangeNothing) {
    bootWith(playable("first.example", 4100, "https://gift.example/a"));
    const DiscoveryState before = state();
    struct Case {
        int status;
        const char* body;
        const char* toastKey; // nullptr: no toast at all
    };
    const Case cases[] = {
        {404, "", nullptr},
        {503, "{}", nullptr},
        {302, "", nullptr},
        {500, "boom", "txt_system_error"},
        {400, "", "txt_bad_request"},
        {200, "<html>not json</html>", "txt_failed_parse_data"},
        {200, "[true]", "txt_failed_parse_data"},
        {200, R"({"accessable":true,"force_update":3,"host":"h","port":"4100","gift":""})",
         "txt_failed_parse_data"},
        {200, R"({"accessable":"true","force_update":3,"host":"h","port":1,"gift":""})",
         "txt_failed_parse_data"},
        {200, R"({"accessable":false})", "txt_failed_parse_data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
        const int toastsBefore = count("\"event\":\"toast\"");
        answerWith(c.status, c.body);
        ASSERT_TRUE(pingAndWait());
        EXPECT_EQ(state(), before);
        EXPECT_FALSE(busy());
        EXPECT_TRUE(director().isInputEnabled());
        EXPECT_NE(
            linesWith("\"event\":\"http-answer\"").back().find("\"status\":" + std::to_string(c.status)),
            std::string::npos);
        EXPECT_EQ(count("\"event\":\"toast\""), toastsBefore + (c.toastKey ? 1 : 0));
        if (c.toastKey) {
            EXPECT_NE(linesWith("\"event\":\"toast\"").back().find(toastOf(c.toastKey)), std::string::npos);
        }
    }
}

TEST_F(DiscoveryHttpTest, ARefusedConnectionAnswersNoResponse) {
    bootWith(playable("first.example", 4100, ""));
    const DiscoveryState before = state();
    GameConfig::apiBaseUrl = "http://127.0.0.1:" + std::to_string(refusedPort());
    ASSERT_TRUE(pingAndWait());
    EXPECT_EQ(state(), before);
    EXPECT_EQ(count(toastOf("txt_no_response")), 1);
    EXPECT_EQ(count("\"event\":\"http-answer\",\"kind\":1,\"status\":0,\"reason\":\"no-connection\""), 1);
    EXPECT_FALSE(busy());
}

// The toast stays "no response" for an answer over the size limit; the trace says what really came.
TEST_F(DiscoveryHttpTest, AnAnswerOverTheSizeLimitTracesItsStatusAndReason) {
    bootWith(playable("first.example", 4100, ""));
    const DiscoveryState before = state();
    answerWith(200, std::string(engine::HttpClient::kMaxBodyBytes + 1, ' '));
    ASSERT_TRUE(pingAndWait());
    EXPECT_EQ(state(), before);
    EXPECT_EQ(count(toastOf("txt_no_response")), 1);
    EXPECT_EQ(count("\"event\":\"http-answer\",\"kind\":1,\"status\":200,\"reason\":\"too-large\""), 1);
}

// The scene that asked is gone when its answer comes (a restart mid-request): the answer is dropped
// and the new scene takes only its own.
TEST_F(DiscoveryHttpTest, AnAnswerForAnEndedSceneIsDropped) {
    startServer();
    holdRequests();
    answerWith(200, playable("old.example", 1, ""));
    boot();
    restart(); // its discovery request waits behind the held one
    answerWith(200, playable("new.example", 2, ""));
    releaseHeldRequests();
    ASSERT_TRUE(waitForAnswers(1));
    step(10);
    EXPECT_EQ(targetsSeen().size(), 2u);
    EXPECT_EQ(count("\"event\":\"http-answer\""), 1);
    EXPECT_EQ(mainScene()._serverHost, "new.example");
}

class DiscoveryOfflineTest : public WebApiFixture {};

// No web API configured: discovery answers "no response" without any request, and the busy indicator
// comes and goes within one frame, so no input is lost to it.
TEST_F(DiscoveryOfflineTest, WithoutAWebApiDiscoveryAnswersNoResponse) {
    boot();
    EXPECT_EQ(count("\"event\":\"http\""), 0);
    EXPECT_EQ(count("\"event\":\"http-answer\",\"kind\":1,\"status\":0"), 1);
    EXPECT_EQ(count(toastOf("txt_no_response")), 1);
    EXPECT_FALSE(mainScene()._hasServerInfo);
    EXPECT_FALSE(mainScene().getProgressWidget()->isVisible());
    const auto on = linesWith("\"event\":\"busy\",\"on\":true");
    const auto off = linesWith("\"event\":\"busy\",\"on\":false");
    ASSERT_EQ(on.size(), 1u);
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(on[0].substr(0, on[0].find(',')), off[0].substr(0, off[0].find(','))); // same "frame"
}

} // namespace
