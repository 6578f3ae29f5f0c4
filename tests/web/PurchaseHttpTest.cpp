// Coin packs end to end, each step checked where it shows: the web API on loopback (the request and
// the confirmation, with their signature header), the desktop host's sandbox store (the hand-off and
// its answer), a scripted game server (the time-out switch and the credit), the stored settings (the
// pending purchase) and the screen (the dialog, toasts, the busy indicator).

#include "core/DataHolder.h"
#include "core/Natives.h"
#include "core/SettingsKeys.h"
#include "core/host/DesktopHost.h"
#include "engine/platform/Settings.h"
#include "net/HttpUtils.h"
#include "net/SocketClient.h"
#include "scene/MainScene.h"
#include "tests/support/ScriptedGameServer.h"
#include "tests/web/WebApiFixture.h"
#include "ui/DialogPurchase.h"
#include "ui/DialogWidget.h"
#include "ui/ProgressWidget.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using testsupport::ScriptedGameServer;
using testsupport::WebApiFixture;
using namespace std::chrono_literals;

constexpr int kSettleFrames = 31;
constexpr const char* kToken = "tok-77";
// Where pack k's card (and its invisible button) lies on screen while the dialog rests.
constexpr float kPackScreenX[] = {290, 522, 758, 990};
constexpr float kPackScreenY = 234;

class PurchaseHttpTest : public WebApiFixture {
protected:
    void SetUp() override {
        WebApiFixture::SetUp();
        startServer();
        answerWith(404, ""); // no discovery needed: the test connects the socket itself
        boot();
        ASSERT_TRUE(waitForAnswers(1));
        step(3 * 60); // the start-up toast has gone
        useStore(StoreAnswer::Approve);
        signIn();
    }
    void TearDown() override {
        SocketClient::getInstance()->disconnect();
        SocketClient::getInstance()->waitUntilStopped(30000ms);
        Natives::setHost(nullptr);
        WebApiFixture::TearDown();
    }
    // As after a login: the account, its token and the connection to the game server.
    void signIn() {
        DataHolder::_userName.set("MINER");
        DataHolder::_signature.set(kToken);
        ASSERT_TRUE(SocketClient::getInstance()->connectServer("127.0.0.1", gameServer.port()));
        ASSERT_TRUE(gameServer.waitForClient(++clients));
        ASSERT_TRUE(waitUntil([] { return SocketClient::getInstance()->isConnected(); }));
    }
    void useStore(StoreAnswer answer) { Natives::setHost(std::make_shared<DesktopHost>(answer)); }

    bool waitUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            step();
        }
        return true;
    }
    int answers() { return count("\"event\":\"http-answer\""); }
    // Opens the coin packs and chooses pack `number` (1-4) with `body` as the web API's answer.
    void choosePack(int number, const std::string& body) {
        mainScene().showDialog(7);
        step(kSettleFrames);
        answerWith(200, body);
        const int before = answers();
        tap(kPackScreenX[number - 1], kPackScreenY);
        step();
        ASSERT_TRUE(waitForAnswers(before + 1));
    }
    // The frames the sandbox store takes to answer, and the frame step that picks the answer up.
    void storeAnswers() { step(DesktopHost::kStoreAnswerFrames + 2); }
    std::string storedId() {
        return engine::Settings::getInstance().getStringForKey(settings::kPurchaseId, "-");
    }
    int storedPack() {
        return engine::Settings::getInstance().getIntegerForKey(settings::kPurchaseMoney, -1);
    }
    void storePending(const std::string& id, int pack) {
        engine::Settings::getInstance().setGroup(
            {{settings::kPurchaseId, id}, {settings::kPurchaseMoney, pack}});
    }
    bool busy() { return mainScene().getProgressWidget()->isVisible(); }

    ScriptedGameServer gameServer;
    std::size_t clients = 0; // connections the game server has seen
};

TEST_F(PurchaseHttpTest, AnApprovedPurchaseIsStoredConfirmedAndCredited) {
    const int clicks = count("raw/so-button.mp3");
    choosePack(3, R"({"code":1,"id":"pu-9"})");
    EXPECT_EQ(count("\"event\":\"sound\",\"file\":\"raw/so-item-select.mp3\""), 1); // instead of the click
    EXPECT_EQ(count("raw/so-button.mp3"), clicks);
    const auto request = requestsSeen().back();
    EXPECT_EQ(request.target, HttpUtils::kPurchaseRequestPath);
    EXPECT_EQ(request.body, "{module:oremarsh,acc:MINER}");
    EXPECT_EQ(request.signature, kToken);
    EXPECT_EQ(count(R"("event":"host","method":"showPurchase","pack":"3","id":"pu-9")"), 1);
    EXPECT_TRUE(gameServer.waitForRequest(R"({"r":106,"d":true})"));
    EXPECT_EQ(DataHolder::_purchaseID.get(), "pu-9");
    EXPECT_EQ(DataHolder::_purchaseMoney, 3);
    EXPECT_EQ(storedId(), "-"); // not paid yet: nothing stored
    step(kSettleFrames);
    EXPECT_FALSE(mainScene().isShowDialog());

    answerWith(200, R"({"code":1,"money":500})");
    holdRequests(); // the confirmation's answer waits until the stored purchase has been seen
    const int before = answers();
    storeAnswers();
    EXPECT_TRUE(gameServer.waitForRequest(R"({"r":106,"d":false})"));
    EXPECT_EQ(storedId(), "pu-9"); // paid: kept until it is settled
    EXPECT_EQ(storedPack(), 3);
    releaseHeldRequests();
    ASSERT_TRUE(waitForAnswers(before + 1));
    EXPECT_EQ(requestsSeen().back().target, HttpUtils::kPurchaseConfirmPath);
    EXPECT_EQ(requestsSeen().back().body, "{acc:MINER,id:pu-9,pack:3}");
    EXPECT_EQ(requestsSeen().back().signature, kToken);

    EXPECT_TRUE(gameServer.waitForRequest(R"({"r":103,"d":500})"));
    EXPECT_TRUE(busy()); // until the game server's purchase result
    EXPECT_EQ(storedId(), "");
    EXPECT_EQ(storedPack(), 0);
    EXPECT_EQ(DataHolder::_purchaseID.get(), "");
    EXPECT_EQ(count(kToken), 0); // the token is never traced
}

TEST_F(PurchaseHttpTest, ADeclinedPaymentIsNeverConfirmed) {
    useStore(StoreAnswer::Decline);
    choosePack(1, R"({"code":1,"id":"pu-10"})");
    storeAnswers();
    EXPECT_TRUE(gameServer.waitForRequest(R"({"r":106,"d":false})"));
    step(5);
    EXPECT_EQ(requestsSeen().back().target, HttpUtils::kPurchaseRequestPath); // no confirmation
    EXPECT_EQ(storedId(), "-");
    EXPECT_EQ(DataHolder::_purchaseID.get(), "pu-10"); // in memory only
    EXPECT_EQ(gameServer.count(R"({"r":103)"), 0u);
}

TEST_F(PurchaseHttpTest, WithNoOfferTheFourUnknownPacksStillChooseTheirNumber) {
    mainScene().showDialog(7);
    step(kSettleFrames);
    auto* dialog = dynamic_cast<DialogPurchase*>(mainScene().getDialogWidget()->getCurrentDialog());
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->getPacks().size(), 4u);
    for (const PurchasePack* pack : dialog->getPacks()) {
        EXPECT_EQ(pack->titleLabel->getString(), "???");
        EXPECT_EQ(pack->amountLabel->getString(), "???");
    }
    mainScene().closeAllWidgets();
    step(kSettleFrames);
    choosePack(4, R"({"code":1,"id":"pu-4"})");
    EXPECT_EQ(count(R"("method":"showPurchase","pack":"4","id":"pu-4")"), 1);

    // With an offer, its first four packs.
    mainScene()._purchasePacks = {{"Starter", "X 100"},
                                  {"Miner", "X 500"},
                                  {"Digger", "X 1200"},
                                  {"Tycoon", "X 3000"},
                                  {"Spare", "X 9"}};
    mainScene().showDialog(7);
    step(kSettleFrames);
    dialog = dynamic_cast<DialogPurchase*>(mainScene().getDialogWidget()->getCurrentDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getPacks()[3]->titleLabel->getString(), "Tycoon");
    EXPECT_EQ(dialog->getPacks()[3]->amountLabel->getString(), "X 3000");
}

TEST_F(PurchaseHttpTest, APaidPurchaseInterruptedByARestartIsConfirmedAtTheNextShopVisit) {
    choosePack(2, R"({"code":1,"id":"pu-11"})");
    answerWith(500, ""); // the web API fails the first confirmation
    storeAnswers();
    ASSERT_TRUE(waitUntil([&] { return requestsSeen().back().target == HttpUtils::kPurchaseConfirmPath; }));
    ASSERT_TRUE(waitForAnswers(3));
    EXPECT_EQ(count(toastOf("txt_system_error")), 1);
    EXPECT_EQ(storedId(), "pu-11");

    SocketClient::getInstance()->disconnect();
    ASSERT_TRUE(SocketClient::getInstance()->waitUntilStopped(30000ms));
    restart();
    ASSERT_TRUE(waitForAnswers(4));               // the discovery of the new start
    EXPECT_EQ(DataHolder::_purchaseID.get(), ""); // not read at start-up
    signIn();
    answerWith(200, R"({"code":1,"money":1200})");
    mainScene().showLayer("shop");
    ASSERT_TRUE(waitForAnswers(5));
    EXPECT_EQ(requestsSeen().size(), 5u); // the confirmation, before anything else the shop sends
    EXPECT_EQ(requestsSeen().back().body, "{acc:MINER,id:pu-11,pack:2}");
    EXPECT_TRUE(gameServer.waitForRequest(R"({"r":103,"d":1200})"));
    EXPECT_EQ(storedId(), "");
}

TEST_F(PurchaseHttpTest, ConfirmationAnswers) {
    struct Case {
        std::string body;
        bool settled;      // the pending purchase is cleared
        bool credited;     // the credit went to the game server
        const char* toast; // nullptr: none
    };
    const Case cases[] = {
        {R"({"code":1,"money":300})", true, true, nullptr},
        {R"({"code":2})", true, false, nullptr}, // dropped by the web API, without a word
        {R"({"code":7})", false, false, nullptr},
        {R"({"code":1})", false, false, "txt_failed_parse_data"},
        {R"({"code":1,"money":"300"})", false, false, "txt_failed_parse_data"},
        {"[]", false, false, "txt_failed_parse_data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        storePending("pu-20", 1);
        const std::size_t credits = gameServer.count(R"({"r":103)");
        const int toasts = count("\"event\":\"toast\"");
        const int keyed = c.toast ? count(toastOf(c.toast)) : 0;
        answerWith(200, c.body);
        const int before = answers();
        mainScene().sendPurchaseConfirm();
        ASSERT_TRUE(waitForAnswers(before + 1));
        EXPECT_EQ(requestsSeen().back().body, "{acc:MINER,id:pu-20,pack:1}");
        EXPECT_EQ(storedId(), c.settled ? "" : "pu-20");
        if (c.credited) {
            EXPECT_TRUE(gameServer.waitForRequest(R"({"r":103,"d":300})", credits + 1));
        } else {
            EXPECT_EQ(gameServer.count(R"({"r":103)"), credits);
        }
        EXPECT_EQ(busy(), c.credited);
        EXPECT_EQ(count("\"event\":\"toast\"") - toasts, c.toast ? 1 : 0);
        if (c.toast) {
            EXPECT_EQ(count(toastOf(c.toast)), keyed + 1);
        }
        mainScene().hideProgress();
        step(3 * 60);
    }
}

TEST_F(PurchaseHttpTest, RequestAnswersOtherThanAnIdHandNothingToTheStore) {
    struct Case {
        std::string body;
        const char* toast;
    };
    const Case cases[] = {
        {R"({"code":2})", "txt_purchase_failed"},
        {R"({"code":5})", nullptr},
        {R"({"code":1})", "txt_failed_parse_data"},
        {R"({"code":1,"id":""})", "txt_failed_parse_data"}, // nothing could ever confirm it
        {"oops", "txt_failed_parse_data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const int toasts = count("\"event\":\"toast\"");
        const int keyed = c.toast ? count(toastOf(c.toast)) : 0;
        choosePack(2, c.body);
        step(2);
        EXPECT_EQ(count("\"event\":\"toast\"") - toasts, c.toast ? 1 : 0);
        if (c.toast) {
            EXPECT_EQ(count(toastOf(c.toast)), keyed + 1);
        }
        step(3 * 60);
    }
    EXPECT_EQ(count("showPurchase"), 0);
    EXPECT_EQ(gameServer.count(R"({"r":106)"), 0u);
    EXPECT_EQ(DataHolder::_purchaseID.get(), "");
}

// The host may answer on any thread, while the game is in the background: the confirmation waits for
// the first frame back.
TEST_F(PurchaseHttpTest, APaymentThatEndsInTheBackgroundIsConfirmedOnTheFirstFrameBack) {
    choosePack(1, R"({"code":1,"id":"pu-30"})");
    director().enterBackground();
    std::thread host([] { Natives::onPurchase(true); });
    host.join();
    EXPECT_TRUE(gameServer.waitForRequest(R"({"r":106,"d":false})"));
    step(10);
    EXPECT_EQ(storedId(), "-");
    const int before = answers();
    answerWith(200, R"({"code":1,"money":100})");
    holdRequests();
    director().enterForeground();
    step();
    EXPECT_EQ(storedId(), "pu-30");
    releaseHeldRequests();
    ASSERT_TRUE(waitForAnswers(before + 1));
    EXPECT_EQ(requestsSeen().back().body, "{acc:MINER,id:pu-30,pack:1}");
    EXPECT_TRUE(gameServer.waitForRequest(R"({"r":103,"d":100})"));
}

} // namespace
