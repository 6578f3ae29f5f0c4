// Login and registration against a real web API on loopback, typed into the dialogs as a player
// would (a tap in a field, the desktop keyboard, Tab, Enter): the bodies on the wire, every answer
// code, what is kept in the session, the settings and the credential store, what is left out of the
// trace, and the connection to the discovered game server.

#include "core/DataHolder.h"
#include "core/SettingsKeys.h"
#include "engine/http/HttpClient.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/Settings.h"
#include "engine/ui/EditBox.h"
#include "net/HttpUtils.h"
#include "net/SocketClient.h"
#include "scene/MainScene.h"
#include "tests/support/Files.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/ScriptedGameServer.h"
#include "tests/web/WebApiFixture.h"
#include "ui/AccountDialogs.h"
#include "ui/DialogWidget.h"
#include "ui/ProgressWidget.h"

#include <gtest/gtest.h>

namespace {

using testsupport::WebApiFixture;
using namespace std::chrono_literals;

constexpr int kSettleFrames = 31; // a dialog asked for now is resting after these
constexpr int kGoneFrames = 19;   // a closing dialog is gone after these

std::string playable(int port) {
    return R"({"accessable":true,"force_update":3,"host":"127.0.0.1","port":)" + std::to_string(port) +
           R"(,"gift":""})";
}

std::string loginSuccess(const std::string& acc, const std::string& signature) {
    return R"({"code":1,"acc":")" + acc + R"(","signature":")" + signature + R"("})";
}

std::string codeOnly(int code) {
    return R"({"code":)" + std::to_string(code) + "}";
}

class AccountHttpTest : public WebApiFixture {
protected:
    void TearDown() override {
        SocketClient::getInstance()->disconnect();
        SocketClient::getInstance()->waitUntilStopped(30000ms);
        WebApiFixture::TearDown();
    }

    // The game booted against the web API, discovery answered with a game server at `port`.
    void bootPlayable(int port = 1) {
        startServer();
        answerWith(200, playable(port));
        boot();
        ASSERT_TRUE(waitForAnswers(1));
        ASSERT_EQ(mainScene()._serverPort, port);
    }
    void openDialog(int type) {
        mainScene().showDialog(type);
        step(kSettleFrames);
    }
    AccountDialog* accountDialog() {
        return dynamic_cast<AccountDialog*>(mainScene().getDialogWidget()->getCurrentDialog());
    }
    engine::EditBox& field(int index) { return *accountDialog()->getFields().at(index); }
    void tapOn(const engine::Node& node) {
        const engine::Rect box = node.getBoundingBox();
        const engine::Vec2 centre = node.getParent()->convertToWorldSpace(
            {box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2});
        tap(centre.x, centre.y);
        step();
    }
    // A tap in the first field, then the texts typed one field after the other with Tab between.
    void typeFields(const std::vector<std::string>& texts) {
        tapOn(field(0));
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i > 0) key(engine::KeyCode::Tab);
            text(texts[i]);
            step();
        }
    }
    // Enter: OK.
    void submitTyped(const std::vector<std::string>& texts) {
        typeFields(texts);
        key(engine::KeyCode::Enter);
        step();
    }
    int answers() { return count("\"event\":\"http-answer\""); }
    bool busy() { return mainScene().getProgressWidget()->isVisible(); }
    int shownType() {
        const Dialog* dialog = mainScene().getDialogWidget()->getCurrentDialog();
        return dialog && mainScene().isShowDialog() ? dialog->getType() : -1;
    }
    std::string storedName() {
        return engine::Settings::getInstance().getStringForKey(settings::kUserName, "");
    }
    std::string storedPassword() {
        return engine::CredentialStore::getInstance().get(settings::kPassword, "");
    }
    std::string settingsFile() { return testsupport::readFile(dataDir() / "settings.json"); }
};

TEST_F(AccountHttpTest, ASuccessfulLoginKeepsTheServersNameAndConnectsToTheDiscoveredServer) {
    testsupport::ScriptedGameServer gameServer;
    bootPlayable(gameServer.port());
    openDialog(1);
    ASSERT_NE(accountDialog(), nullptr);
    answerWith(200, loginSuccess("MINER", "tok-3f9a"));
    submitTyped({"miner", "p,w}:x"}); // verbatim in the body: the web API decides what is allowed
    ASSERT_TRUE(waitForAnswers(2));

    const auto requests = requestsSeen();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].target, HttpUtils::kLoginPath);
    EXPECT_EQ(requests[1].body, "{acc:miner,pass:p,w}:x}");
    EXPECT_EQ(requests[1].signature, "");

    EXPECT_EQ(DataHolder::_userName.get(), "MINER");
    EXPECT_EQ(DataHolder::_signature.get(), "tok-3f9a");
    EXPECT_EQ(storedName(), "MINER");
    EXPECT_EQ(storedPassword(), "p,w}:x");
    EXPECT_EQ(settingsFile().find("p,w}:x"), std::string::npos);
    EXPECT_EQ(settingsFile().find("tok-3f9a"), std::string::npos);
    EXPECT_EQ(count("p,w}:x"), 0); // neither secret in the trace
    EXPECT_EQ(count("tok-3f9a"), 0);

    // The socket's own login, with the token, is the first thing on the wire.
    ASSERT_TRUE(gameServer.waitForRequest(R"({"o":"1","u":"MINER","s":"tok-3f9a"})"));
    EXPECT_EQ(gameServer.requests().size(), 1u);
    EXPECT_TRUE(busy()); // until the game server's first message
    step(kGoneFrames);
    EXPECT_FALSE(mainScene().isShowDialog());
}

// The login dialog replaced while its request was out (and freed once it slid out): the answer still
// logs in, and the dialog that took its place stays up.
TEST_F(AccountHttpTest, ALoginAnswerLeavesAloneTheDialogThatReplacedTheOneThatAsked) {
    testsupport::ScriptedGameServer gameServer;
    bootPlayable(gameServer.port());
    openDialog(1);
    answerWith(200, loginSuccess("MINER", "tok"));
    holdRequests();
    submitTyped({"miner", "secret"});
    ASSERT_TRUE(waitForRequests(2));
    openDialog(2);
    step(kGoneFrames);
    ASSERT_EQ(mainScene().getDialogWidget()->getDialogs().size(), 1u); // the login dialog is gone
    releaseHeldRequests();
    ASSERT_TRUE(waitForAnswers(2));
    step(kGoneFrames);

    EXPECT_EQ(shownType(), 2);
    EXPECT_EQ(storedName(), "MINER");
    EXPECT_TRUE(gameServer.waitForRequest(R"({"o":"1","u":"MINER","s":"tok"})"));
}

TEST_F(AccountHttpTest, EveryLoginFailureCodeKeepsTheDialogAndStoresNothing) {
    struct Case {
        std::string body;
        const char* toast; // nullptr: no toast at all
    };
    const Case cases[] = {
        {codeOnly(2), "txt_player_not_exist"},
        {codeOnly(3), nullptr},
        {codeOnly(4), "txt_invalid_pass"},
        {codeOnly(5), "txt_player_banned"},
        {codeOnly(6), "txt_invalid_characters"},
        {codeOnly(7), "txt_over_limit"},
        {codeOnly(0), nullptr},
        {codeOnly(42), nullptr},
        {"not json", "txt_failed_parse_data"},
        {R"({"code":"1"})", "txt_failed_parse_data"},
        {R"({"code":1,"acc":"MINER"})", "txt_failed_parse_data"}, // a success without its token
        {R"({"code":1,"acc":7,"signature":"t"})", "txt_failed_parse_data"},
    };
    bootPlayable();
    openDialog(1);
    typeFields({"miner", "secret"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const int toasts = count("\"event\":\"toast\"");
        const int keyed = c.toast ? count(toastOf(c.toast)) : 0;
        const int before = answers();
        answerWith(200, c.body);
        key(engine::KeyCode::Enter); // the fields keep what was typed
        step();
        ASSERT_TRUE(waitForAnswers(before + 1));
        step(2);
        EXPECT_EQ(count("\"event\":\"toast\"") - toasts, c.toast ? 1 : 0);
        if (c.toast) {
            EXPECT_EQ(count(toastOf(c.toast)), keyed + 1);
        }
        EXPECT_EQ(shownType(), 1);
        EXPECT_FALSE(busy());
        EXPECT_EQ(storedName(), "");
        EXPECT_EQ(storedPassword(), "");
        EXPECT_EQ(DataHolder::_signature.get(), "");
        step(3 * 60); // the toast has gone
    }
    EXPECT_EQ(DataHolder::_userName.get(), "miner"); // the session keeps what was tried
}

TEST_F(AccountHttpTest, RegistrationCodes) {
    struct Case {
        int code;
        const char* toast;
        int shownAfter; // the dialog on screen afterwards
    };
    const Case cases[] = {
        {2, nullptr, 2}, {3, "txt_player_existed", 2},     {4, nullptr, 2},
        {5, nullptr, 2}, {6, "txt_invalid_characters", 2}, {7, "txt_over_limit", 2},
        {9, nullptr, 2}, {1, "txt_register_success", 1}, // last: it opens the login dialog
    };
    bootPlayable();
    openDialog(1);
    tapOn(*accountDialog()->menu->getChildByName(
        DialogLogin::kRegisterButtonName)); // the register button replaces the login dialog
    step(kSettleFrames);
    ASSERT_EQ(shownType(), 2);
    typeFields({"digger", "pw1", "pw1"});
    const int toasts = count("\"event\":\"toast\"");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        answerWith(200, codeOnly(c.code));
        const int before = answers();
        key(engine::KeyCode::Enter);
        step();
        ASSERT_TRUE(waitForAnswers(before + 1));
        step(kSettleFrames);
        if (c.toast) {
            EXPECT_EQ(count(toastOf(c.toast)), 1);
        }
        EXPECT_EQ(shownType(), c.shownAfter);
        EXPECT_EQ(requestsSeen().back().target, HttpUtils::kSignUpPath);
        EXPECT_EQ(requestsSeen().back().body, "{acc:digger,pass:pw1}");
    }
    EXPECT_EQ(count("\"event\":\"toast\"") - toasts, 4);
    // The login dialog comes back with the account just made; nothing is stored on registration.
    EXPECT_EQ(field(0).getText(), "digger");
    EXPECT_EQ(field(1).getText(), "pw1");
    EXPECT_EQ(storedName(), "");
    EXPECT_EQ(storedPassword(), "");
}

TEST_F(AccountHttpTest, EmptyFieldsAndAMismatchedRepeatAreCaughtBeforeAnyRequest) {
    struct Case {
        int dialog;
        std::vector<std::string> fields;
        const char* toast;
    };
    const Case cases[] = {
        {1, {"", ""}, "txt_fill_fields"},
        {1, {"miner", ""}, "txt_fill_fields"},
        {1, {"", "secret"}, "txt_fill_fields"},
        {2, {"miner", "secret", ""}, "txt_fill_fields"},
        {2, {"", "secret", "secret"}, "txt_fill_fields"},
        {2, {"miner", "secret", "Secret"}, "txt_incorrect_repass"}, // byte for byte
        {2, {"miner", "secret", "secret "}, "txt_incorrect_repass"},
    };
    bootPlayable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields[0] + "/" + c.fields[1]);
        openDialog(c.dialog);
        const int toasts = count(toastOf(c.toast));
        const int busyOn = count("\"event\":\"busy\",\"on\":true");
        submitTyped(c.fields);
        step(2);
        EXPECT_EQ(count(toastOf(c.toast)), toasts + 1);
        EXPECT_EQ(count("\"event\":\"busy\",\"on\":true"), busyOn);
        EXPECT_EQ(shownType(), c.dialog);
        mainScene().closeAllWidgets();
        step(kGoneFrames);
    }
    EXPECT_EQ(requestsSeen().size(), 1u); // the discovery only
}

TEST_F(AccountHttpTest, TwoLoginsInARowTheSecondOverwritesTheFirst) {
    testsupport::ScriptedGameServer gameServer;
    bootPlayable(gameServer.port());
    std::size_t clients = 0;
    for (const auto& [typed, known, token] :
         {std::tuple{"first", "FIRST", "tok-1"}, std::tuple{"second", "SECOND", "tok-2"}}) {
        openDialog(1);
        answerWith(200, loginSuccess(known, token));
        field(0).setText("");
        field(1).setText("");
        const int before = answers();
        submitTyped({typed, std::string(typed) + "-pw"});
        ASSERT_TRUE(waitForAnswers(before + 1));
        EXPECT_EQ(DataHolder::_userName.get(), known);
        EXPECT_EQ(DataHolder::_signature.get(), token);
        EXPECT_EQ(storedName(), known);
        EXPECT_EQ(storedPassword(), std::string(typed) + "-pw");
        ASSERT_TRUE(gameServer.waitForClient(++clients));
        EXPECT_TRUE(gameServer.waitForRequest(R"({"o":"1","u":")" + std::string(known) + R"(","s":")" +
                                              token + R"("})"));
        SocketClient::getInstance()->disconnect(); // back home, as leaving the room does
        ASSERT_TRUE(SocketClient::getInstance()->waitUntilStopped(30000ms));
        step(kGoneFrames);
    }
}

TEST_F(AccountHttpTest, AGameServerThatRefusesLeavesTheToastAndHomeWithoutTheBusyIndicator) {
    const testsupport::RefusingPort refusing;
    bootPlayable(refusing.port());
    openDialog(1);
    answerWith(200, loginSuccess("MINER", "tok"));
    submitTyped({"miner", "secret"});
    ASSERT_TRUE(waitForAnswers(2));
    ASSERT_TRUE(SocketClient::getInstance()->waitUntilStopped(30000ms)); // the attempt has failed
    step(3);
    EXPECT_EQ(count(toastOf("txt_failed_connect_server")), 1);
    EXPECT_FALSE(busy());
    EXPECT_EQ(mainScene().getCurLayerName(), "home");
    EXPECT_EQ(storedName(), "MINER"); // the web login itself succeeded
}

TEST_F(AccountHttpTest, ASuccessfulLoginWithoutAKnownGameServerAsksToReconnect) {
    startServer();
    answerWith(404, "");
    boot();
    ASSERT_TRUE(waitForAnswers(1)); // no discovery answer to go on
    openDialog(1);
    EXPECT_EQ(shownType(), 6); // the play gate already stops a login before discovery

    DataHolder::_userPass = "secret";
    answerWith(200, loginSuccess("MINER", "tok"));
    mainScene().submitHttp(engine::HttpMethod::Post, HttpUtils::Type::Login,
                           HttpUtils::apiAddress(HttpUtils::kLoginPath), {},
                           HttpUtils::accountBody("miner", "secret"));
    ASSERT_TRUE(waitForAnswers(2));
    step(kSettleFrames);
    EXPECT_EQ(shownType(), 6);
    EXPECT_FALSE(busy()); // nothing would ever hide it
    EXPECT_EQ(SocketClient::getInstance()->getSocketHandle(), 0);
    EXPECT_EQ(storedName(), "MINER");
}

TEST_F(AccountHttpTest, TheFieldsHoldTenCharactersAndMaskThePassword) {
    bootPlayable();
    openDialog(2);
    typeFields({"ABCDEFGHIJK", "0123456789xyz", "ĐạtĐạtĐạtĐạt"});
    EXPECT_EQ(field(0).getText(), "ABCDEFGHIJ");
    EXPECT_EQ(field(1).getText(), "0123456789");
    EXPECT_EQ(field(2).getText(), "ĐạtĐạtĐạtĐ"); // characters, not bytes
    EXPECT_FALSE(field(0).isMasked());
    EXPECT_TRUE(field(1).isMasked());
    EXPECT_TRUE(field(2).isMasked());
    EXPECT_EQ(field(1).getTextLabel()->getString().find('0'), std::string::npos);

    key(engine::KeyCode::Tab); // from the last field back to the first
    step();
    EXPECT_TRUE(field(0).isEditing());
    tapOn(*accountDialog()->titleLabel); // elsewhere on the panel: the keyboard closes
    EXPECT_FALSE(field(0).isEditing());
}

TEST_F(AccountHttpTest, AStoredNameWithoutAPasswordPrefillsTheNameOnly) {
    engine::Settings::getInstance().setStringForKey(settings::kUserName, "MINER");
    bootPlayable();
    openDialog(1);
    EXPECT_EQ(field(0).getText(), "MINER");
    EXPECT_EQ(field(1).getText(), "");
    key(engine::KeyCode::Enter);
    step(2);
    EXPECT_EQ(count(toastOf("txt_fill_fields")), 1);
    EXPECT_EQ(requestsSeen().size(), 1u);
}

} // namespace
