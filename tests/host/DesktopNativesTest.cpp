// The desktop host: every host call is a "host" trace event, and the sandbox store answers a purchase
// a second later with the answer it was set up with.

#include "core/DataHolder.h"
#include "core/Natives.h"
#include "core/SettingsKeys.h"
#include "core/host/DesktopHost.h"
#include "engine/platform/Settings.h"
#include "engine/platform/Trace.h"
#include "scene/MainScene.h"
#include "tests/support/GameFixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

class DesktopNativesTest : public testsupport::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Keeps host events only, so the tests can check exact counts whatever else the game
        // traces.
        engine::Trace::setListener([this](const std::string& line) {
            if (line.find("\"event\":\"host\"") != std::string::npos) hostEvents.push_back(line);
        });
    }
    void TearDown() override {
        engine::Trace::setListener(nullptr);
        // The host is shared by the whole process; null brings back the default, so the next test
        // does not inherit a store set up here.
        Natives::setHost(nullptr);
        GameFixture::TearDown();
    }
    // The event's fields after "event" ({"frame":…,"event":"host",<this>}).
    static std::string fields(const std::string& line) {
        const std::string head = "\"event\":\"host\",";
        auto at = line.find(head);
        // Skips past the head and drops the closing brace:
        // {"frame":7,"event":"host","method":"showIntertitial"} gives "method":"showIntertitial".
        // A line without the head comes back whole, which makes a failed comparison readable.
        return at == std::string::npos ? line
                                       : line.substr(at + head.size(), line.size() - at - head.size() - 1);
    }
    std::vector<std::string> hostEvents;
};

TEST_F(DesktopNativesTest, EveryCallBecomesAHostEventWithItsArguments) {
    struct Case {
        std::function<void()> call;
        const char* fields;
    };
    // The expected texts are raw strings, so the backslashes around "update" are real characters:
    // the trace must escape quotes inside an argument.
    const Case cases[] = {
        {[] { Natives::showIntertitial(); }, R"("method":"showIntertitial")"},
        {[] { Natives::traceScene("4"); }, R"("method":"traceScene","map":"4")"},
        {[] { Natives::traceButton("Solution"); }, R"("method":"traceButton","button":"Solution")"},
        {[] { Natives::share("Can you beat me?", "https://s.example/app"); },
         R"("method":"share","text":"Can you beat me?","url":"https://s.example/app")"},
        {[] { Natives::showNotification("Please \"update\"", "u"); },
         R"("method":"showNotification","text":"Please \"update\"","url":"u")"},
        {[] { Natives::showPurchase("3", "order-5"); },
         R"("method":"showPurchase","pack":"3","id":"order-5")"},
    };
    // No host installed: the desktop host is the default.
    for (const Case& c : cases) {
        // Cleared for each case, so a size of one proves that the call made exactly one event.
        hostEvents.clear();
        c.call();
        ASSERT_EQ(hostEvents.size(), 1u) << c.fields;
        EXPECT_EQ(fields(hostEvents[0]), c.fields);
    }
}

TEST_F(DesktopNativesTest, TheSandboxStoreAnswersAfterASecondAsItWasSetUp) {
    boot();
    auto& store = engine::Settings::getInstance();
    struct Case {
        StoreAnswer answer;
        const char* purchase;
        const char* answerFields;
        const char* storedAfter; // "purchase_id" once the answer has been taken
    };
    // The declined purchase runs first, while nothing is stored. After the approval "order-2"
    // stays in the settings, and the empty value expected for a decline would no longer hold.
    const Case cases[] = {
        {StoreAnswer::Decline, "order-1", R"("method":"onPurchase","success":false)", ""},
        {StoreAnswer::Approve, "order-2", R"("method":"onPurchase","success":true)", "order-2"},
    };
    for (const Case& c : cases) {
        // A fresh host for each case, as the answer is fixed when the host is made.
        Natives::setHost(std::make_shared<DesktopHost>(c.answer));
        // The pending purchase is set before the store is asked, since the game works from this
        // data when the answer arrives.
        DataHolder::_purchaseID.set(c.purchase);
        DataHolder::_purchaseMoney = 1;
        hostEvents.clear();
        Natives::showPurchase("1", c.purchase);
        // Stops one frame before the answer is due. The single event so far is the showPurchase
        // call itself.
        step(DesktopHost::kStoreAnswerFrames - 1);
        EXPECT_EQ(hostEvents.size(), 1u) << "answered too soon: " << c.purchase;
        // Two frames lead past the due frame, and the answer appears as the second event.
        step(2);
        ASSERT_EQ(hostEvents.size(), 2u) << c.purchase;
        EXPECT_EQ(fields(hostEvents[1]), c.answerFields);
        // The answer only arms a check in the main scene; a further frame lets the scene act on it
        // and store the id.
        step();
        EXPECT_EQ(store.getStringForKey(settings::kPurchaseId, ""), c.storedAfter) << c.purchase;
    }
}

} // namespace
