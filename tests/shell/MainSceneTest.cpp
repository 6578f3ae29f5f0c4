// The main scene: screens by name, overlays, touch and back-key routing, toasts, the purchase check.

#include "scene/MainScene.h"

#include "core/DataHolder.h"
#include "core/SettingsKeys.h"
#include "engine/director/Director.h"
#include "engine/platform/Settings.h"
#include "engine/platform/Trace.h"
#include "tests/support/GameFixture.h"
#include "ui/Broadcast.h"
#include "ui/ChatWidget.h"
#include "ui/DialogWidget.h"
#include "ui/ProgressWidget.h"
#include "game/GameLayerPractice.h"
#include "ui/Toast.h"

#include <gtest/gtest.h>

namespace {

using testsupport::GameFixture;

constexpr int kDialogSlideInFrames = 31;  // 0.5 s and the frame that posts the opening
constexpr int kDialogSlideOutFrames = 20; // 0.3 s and a frame to spare
constexpr int kPracticeStartFrames = 190; // the practice match's 3 s countdown and a few frames

class MainSceneTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::Trace::setListener([this](const std::string& line) { trace.push_back(line); });
        boot();
        bootLines = trace.size(); // start-up's own notices (discovery answers "no response" offline)
    }
    void TearDown() override {
        engine::Trace::setListener(nullptr);
        GameFixture::TearDown();
    }
    int count(const std::string& fragment, std::size_t from = 0) const {
        int n = 0;
        for (std::size_t i = from; i < trace.size(); ++i)
            n += trace[i].find(fragment) != std::string::npos;
        return n;
    }
    // Only what the test itself caused.
    int countAfterBoot(const std::string& fragment) const { return count(fragment, bootLines); }
    std::vector<std::string> trace;
    std::size_t bootLines = 0;
};

TEST_F(MainSceneTest, StartsOnHomeWithSixScreensAndHiddenOverlays) {
    auto& main = mainScene();
    EXPECT_EQ(main.getCurLayerName(), "home");
    for (const auto& [screen, name] : kScreenNaming) {
        ASSERT_NE(main.getLayer(name), nullptr) << name;
        EXPECT_EQ(main.getLayer(name)->isVisible(), std::string(name) == "home") << name;
    }
    EXPECT_FALSE(main.isShowDialog());
    EXPECT_FALSE(main.isShowChatWidget());
    EXPECT_FALSE(main.getProgressWidget()->isVisible());
    EXPECT_EQ(main.getBroadcast()->getText(), "Welcome to Brindlecove !");
    EXPECT_EQ(count("\"event\":\"screen\",\"name\":\"home\""), 1);
}

TEST_F(MainSceneTest, ShowLayerSwitchesOnTheNextFrameAndClosesOverlays) {
    auto& main = mainScene();
    main.showDialog(0);
    main.showLayer("room");
    EXPECT_EQ(main.getCurLayerName(), "home"); // posted: nothing changes inside the call
    step();
    EXPECT_EQ(main.getCurLayerName(), "room");
    EXPECT_TRUE(main.getLayer("room")->isVisible());
    EXPECT_FALSE(main.getLayer("home")->isVisible());
    step(kDialogSlideOutFrames);
    EXPECT_FALSE(main.isShowDialog());
}

TEST_F(MainSceneTest, BackToHomeOnHomeOnlyClosesTheOverlays) {
    auto& main = mainScene();
    main.showDialog(0);
    main.showProgress();
    step();
    ASSERT_TRUE(main.isShowDialog());
    int screensBefore = count("\"event\":\"screen\"");
    main.backToHome();
    step(kDialogSlideOutFrames);
    EXPECT_FALSE(main.isShowDialog());
    EXPECT_FALSE(main.getProgressWidget()->isVisible());
    EXPECT_TRUE(director().isInputEnabled());
    EXPECT_EQ(count("\"event\":\"screen\""), screensBefore); // home was not hidden and shown again

    main.showLayer("game");
    step();
    main.backToHome();
    step();
    EXPECT_EQ(main.getCurLayerName(), "home");
    EXPECT_FALSE(main.getLayer("game")->isVisible());
}

// The practice match shows where a touch went: its miner throws.
TEST_F(MainSceneTest, TouchesGoToTheDialogThenTheChatThenTheMatch) {
    auto& main = mainScene();
    main.showLayer("pgame");
    step(kPracticeStartFrames);
    const Miner& miner = static_cast<GameLayerPractice*>(main.getLayer("pgame"))->getMiner();
    ASSERT_TRUE(miner.isState(Miner::State::SWING));

    // The chat opens with its field typing; a touch that reaches the chat away from the field ends it.
    main.showChatWidget();
    engine::EditBox& field = main.getChatWidget()->getInputField();
    ASSERT_TRUE(field.isEditing());
    tap(640, 384);
    step();
    EXPECT_FALSE(field.isEditing());
    EXPECT_TRUE(miner.isState(Miner::State::SWING));

    field.openKeyboard();
    main.showDialog(0);
    step(kDialogSlideInFrames);
    tap(640, 384); // on the exit question's text: inside its panel, so it stays up
    step();
    EXPECT_TRUE(main.isShowDialog());
    EXPECT_TRUE(field.isEditing());
    EXPECT_TRUE(miner.isState(Miner::State::SWING));

    main.getDialogWidget()->hide(0);
    step(kDialogSlideOutFrames);
    main.closeChatWidget();
    tap(640, 384);
    step();
    EXPECT_TRUE(miner.isState(Miner::State::SHOOT));
}

TEST_F(MainSceneTest, TouchOnAScreenWithoutAMatchReachesNoOne) {
    tap(640, 384); // on home, clear of its buttons
    step();
    EXPECT_EQ(countAfterBoot("\"event\":"), 0); // no click, no dialog, no screen change
    EXPECT_FALSE(mainScene().isShowDialog());
}

TEST_F(MainSceneTest, BackKeyGoesToTheCurrentScreenOnlyAndOtherKeysToNone) {
    auto& main = mainScene();
    main.showLayer("room");
    step();
    const std::size_t mark = trace.size();
    back();
    key(engine::KeyCode::Space);
    step(2);
    // The room's handler: one click and the busy indicator of its request to go shopping.
    EXPECT_EQ(count("\"event\":\"sound\",\"file\":\"raw/so-button.mp3\"", mark), 1);
    EXPECT_EQ(count("\"event\":\"busy\",\"on\":true", mark), 1);
    EXPECT_EQ(countAfterBoot("\"event\":\"dialog\""), 0); // home's back key would ask the exit question
}

// The practice match's back key asks for its pause dialog: the busy indicator keeps it from arriving.
TEST_F(MainSceneTest, BusyIndicatorSwitchesAllInputOff) {
    auto& main = mainScene();
    main.showLayer("pgame");
    step(kPracticeStartFrames);
    main.showProgress();
    step();
    back();
    step(2);
    EXPECT_EQ(countAfterBoot("\"event\":\"dialog\""), 0);
    main.hideProgress();
    step();
    back();
    step(2);
    EXPECT_EQ(countAfterBoot("\"event\":\"dialog\",\"type\":12"), 1);
    EXPECT_EQ(countAfterBoot("\"event\":\"busy\",\"on\":true"), 1);
    EXPECT_EQ(countAfterBoot("\"event\":\"busy\",\"on\":false"), 1);
}

TEST_F(MainSceneTest, ToastDropsInWaitsAndLeavesAndANewOneCutsItOff) {
    auto& main = mainScene();
    main.showToast("first", 2);
    step();
    Toast& toast = *main.getToast();
    EXPECT_EQ(toast.getText(), "first");
    step(40); // 0.5 s in: at the centre
    EXPECT_NEAR(toast.getPosition().y, 384, 0.5);
    main.showToast("second", 2);
    step();
    EXPECT_EQ(toast.getText(), "second");
    EXPECT_GT(toast.getPosition().y, 1000); // started again from above the top edge
    step(60 * 4);
    EXPECT_NEAR(toast.getPosition().y, -921.6, 0.5);
    EXPECT_EQ(countAfterBoot("\"event\":\"sound\",\"file\":\"raw/so-has-alert.mp3\""), 2);
    EXPECT_EQ(countAfterBoot("\"event\":\"toast\""), 2);
}

TEST_F(MainSceneTest, ToastInTheBackgroundIsDroppedAndEmptyBroadcastIgnored) {
    auto& main = mainScene();
    director().enterBackground();
    main.showToast("hidden", 2);
    director().enterForeground();
    main.showBroadcast("", 0);
    step();
    EXPECT_EQ(countAfterBoot("\"event\":\"toast\""), 0);
    EXPECT_EQ(main.getBroadcast()->getText(), "Welcome to Brindlecove !");
    main.showBroadcast("news", 0);
    step();
    EXPECT_EQ(main.getBroadcast()->getText(), "news");
}

TEST_F(MainSceneTest, PurchaseCheckArmedInTheBackgroundRunsOnTheFirstFrameBack) {
    auto& main = mainScene();
    auto& store = engine::Settings::getInstance();
    DataHolder::_purchaseID.set("order-7");
    DataHolder::_purchaseMoney = 3;
    director().enterBackground();
    main.setCheckPurchase(true);
    step(5);
    EXPECT_TRUE(main._checkPurchase);
    EXPECT_EQ(store.getStringForKey(settings::kPurchaseId, ""), "");
    director().enterForeground();
    step();
    EXPECT_FALSE(main._checkPurchase);
    EXPECT_EQ(store.getStringForKey(settings::kPurchaseId, ""), "order-7");
    EXPECT_EQ(store.getIntegerForKey(settings::kPurchaseMoney, 0), 3);
}

TEST_F(MainSceneTest, CurrentScreenNameIsSafeToReadFromAnotherThread) {
    auto& main = mainScene();
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done)
            (void)main.isInCurLayer("room");
    });
    for (const char* name : {"room", "shop", "home", "room"}) {
        main.showLayer(name);
        step();
    }
    done = true;
    reader.join();
    EXPECT_EQ(main.getCurLayerName(), "room");
}

} // namespace
