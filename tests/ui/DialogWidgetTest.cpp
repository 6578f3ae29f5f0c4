// The dialog manager: the slide in over the dim and the slide out, replacing a dialog by another,
// closing by a touch outside where the dialog allows it, the online gate of the account dialogs, and
// the screen below being disabled exactly while a dialog is up.

#include "engine/scene/LayerColor.h"
#include "tests/ui/DialogFixture.h"
#include "ui/MessageDialogs.h"
#include "game/GameLayer.h"

#include <gtest/gtest.h>

namespace {

using testsupport::DialogFixture;

class DialogWidgetTest : public DialogFixture {
protected:
    // A screen that remembers whether its buttons are on: one still standing in for its real screen.
    // The match screen shows whether it is switched on: its menu follows enable() and disable().
    struct ScreenBelow {
        GameLayer* match;
        bool isEnabled() const { return match->getMainMenu().isEnabled(); }
    };
    ScreenBelow screenBelow() { return {mainScene().getScreen<GameLayer>(ScreenName::Game)}; }
    void goToMatchScreen() {
        mainScene().showLayer(ScreenName::Game);
        step();
        ASSERT_TRUE(screenBelow().isEnabled());
    }
};

TEST_F(DialogWidgetTest, SlidesInFromAboveEasingOutOverTheDim) {
    mainScene().showDialog(0);
    step();
    ASSERT_TRUE(mainScene().isShowDialog());
    EXPECT_EQ(count(dialogEvent(0)), 1);
    EXPECT_EQ(widget().getDim()->getOpacity(), DialogWidget::kDimOpacity);
    Dialog& dialog = *widget().getCurrentDialog();
    EXPECT_EQ(dialog.getPosition(), DialogWidget::kAboveScreen);
    step(15); // half of 0.5 s: a quartic ease-out has covered 1 - 0.5^4 of the way
    EXPECT_NEAR(dialog.getPosition().y, 1536 - 0.9375f * 1152, 1);
    step(15);
    EXPECT_EQ(dialog.getPosition(), engine::Vec2(640, 384));
}

TEST_F(DialogWidgetTest, ClosingSlidesOutEasingInFadesTheDimThenEnablesTheScreen) {
    goToMatchScreen();
    openDialog(6);
    EXPECT_FALSE(screenBelow().isEnabled());
    Dialog* dialog = widget().getCurrentDialog();
    tapInMenu({-250, 0}); // the reconnect question's exit button: close
    step(8);              // half of 0.3 s: a quartic ease-in has covered 0.5^4 of the way
    EXPECT_NEAR(dialog->getPosition().y, 384 - 0.0625f * 768, 1);
    EXPECT_NEAR(widget().getDim()->getOpacity(), DialogWidget::kDimOpacity / 2, 3);
    EXPECT_TRUE(mainScene().isShowDialog());
    EXPECT_FALSE(screenBelow().isEnabled());
    EXPECT_EQ(count(closedEvent(6)), 0);

    step(kGoneFrames - 9);
    EXPECT_FALSE(mainScene().isShowDialog());
    EXPECT_TRUE(screenBelow().isEnabled());
    EXPECT_TRUE(widget().getDialogs().empty());
    EXPECT_EQ(widget().getDim()->getOpacity(), DialogWidget::kDimOpacity); // ready for the next one
    EXPECT_EQ(count(closedEvent(6)), 1);
}

TEST_F(DialogWidgetTest, ASecondDialogReplacesTheFirstAndNeverAreThreeOnScreen) {
    goToMatchScreen();
    openDialog(0);
    mainScene().showDialog(14);
    step();
    ASSERT_EQ(widget().getDialogs().size(), 2u);
    EXPECT_EQ(widget().getDialogs().front()->getType(), 0); // sliding out under the new one
    EXPECT_EQ(shownType(), 14);
    step(kGoneFrames);
    ASSERT_EQ(widget().getDialogs().size(), 1u);
    EXPECT_EQ(count(closedEvent(0)), 1);

    // Two more in quick succession: the one still leaving is taken away when the next arrives.
    mainScene().showDialog(6);
    step(2);
    mainScene().showDialog(9);
    for (int frame = 0; frame < kSettleFrames; ++frame) {
        step();
        int onScreen = 0;
        for (const auto& child : widget().getChildren())
            onScreen += dynamic_cast<Dialog*>(child.get()) != nullptr;
        ASSERT_LE(onScreen, 2) << "frame " << frame;
        ASSERT_TRUE(mainScene().isShowDialog());
        ASSERT_FALSE(screenBelow().isEnabled());
    }
    ASSERT_EQ(widget().getDialogs().size(), 1u);
    EXPECT_EQ(shownType(), 9);
    EXPECT_EQ(count(closedEvent(14)), 1);
    EXPECT_EQ(count(closedEvent(6)), 1);
}

TEST_F(DialogWidgetTest, ADialogAskedForWhileTheLastOneClosesStaysUp) {
    goToMatchScreen();
    openDialog(6);
    tapInMenu({-250, 0}); // close
    step(5);
    mainScene().showDialog(8);
    step(kSettleFrames);
    EXPECT_TRUE(mainScene().isShowDialog());
    EXPECT_EQ(shownType(), 8);
    EXPECT_EQ(widget().getDialogs().size(), 1u);
    EXPECT_EQ(widget().getDim()->getOpacity(), DialogWidget::kDimOpacity);
    EXPECT_FALSE(screenBelow().isEnabled());
    EXPECT_EQ(count(closedEvent(6)), 1);
}

// A double click must not run a button twice (twice "next", twice a request to the server), nor may a
// click on the dialog sliding out under a new one run the old one's button.
TEST_F(DialogWidgetTest, TheButtonsOfADialogSlidingOutNoLongerAnswer) {
    const engine::Vec2 reconnectExit{-250, 0}, exitLeave{0, 110};
    openDialog(6);
    tapInMenu(reconnectExit); // closes it
    tapInMenu(reconnectExit); // a frame later the panel has hardly moved
    EXPECT_EQ(count("raw/so-button.mp3"), 1);
    step(kGoneFrames);
    EXPECT_FALSE(mainScene().isShowDialog());

    trace.clear();
    openDialog(0);
    mainScene().showDialog(6); // the reconnect question slides in from above as the exit one leaves
    step(2);
    tapInMenu(exitLeave);
    EXPECT_FALSE(director().isEnding()) << "the leaving exit question quit the game";
    EXPECT_EQ(count("raw/so-button.mp3"), 0);
    step(kSettleFrames);
    EXPECT_EQ(shownType(), 6);
}

TEST_F(DialogWidgetTest, ATouchOutsideClosesOnlyTheDialogsThatAllowIt) {
    struct Case {
        int type;
        bool closes;
    };
    for (Case c : {Case{0, true}, Case{3, false}, Case{6, false}, Case{8, true}, Case{9, false},
                   Case{10, true}, Case{14, true}}) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        trace.clear();
        openDialog(c.type);
        ASSERT_EQ(shownType(), c.type);
        tapAt({640, 384}); // on the panel: never closes
        step(kGoneFrames);
        EXPECT_EQ(shownType(), c.type);
        tapAt(kOutside);
        step(kGoneFrames);
        EXPECT_EQ(mainScene().isShowDialog(), !c.closes);
        EXPECT_FALSE(director().isEnding()); // no button ran: the exit and rate questions did not quit
        EXPECT_EQ(count("raw/so-button.mp3"), 0);
        mainScene().closeAllWidgets();
        step(kGoneFrames);
    }
}

TEST_F(DialogWidgetTest, ATouchOutsideTheLeaveQuestionRestartsTheMatchMusic) {
    presentDialog(DialogLeaveGame::create());
    tapAt(kOutside);
    EXPECT_EQ(count("\"event\":\"music\",\"action\":\"play\",\"file\":\"raw/mu-game.mp3\",\"loop\":true"), 1);
    step(kGoneFrames);
    EXPECT_FALSE(mainScene().isShowDialog());

    openDialog(0); // any other question leaves the music alone
    tapAt(kOutside);
    EXPECT_EQ(count("raw/mu-game.mp3"), 1);
}

// Escape on the desktop. Whatever screen lies below, the back key closes what a touch outside closes
// (and nothing else happens: no button, no question of the screen's own), and leaves the others up.
TEST_F(DialogWidgetTest, TheBackKeyClosesTheDialogsATouchOutsideCloses) {
    struct Case {
        ScreenName screen;
        int type;
        bool closes;
    };
    const Case cases[] = {
        {ScreenName::Home, 0, true},  {ScreenName::Home, 14, true}, {ScreenName::Home, 11, true},
        {ScreenName::Game, 5, true},  {ScreenName::Game, 4, false}, {ScreenName::Game, 6, false},
        {ScreenName::Shop, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " over " + screenName(c.screen));
        mainScene().showLayer(c.screen);
        step();
        openDialog(c.type);
        ASSERT_EQ(shownType(), c.type);
        trace.clear();
        back();
        step(kGoneFrames);
        EXPECT_EQ(mainScene().isShowDialog(), !c.closes);
        EXPECT_EQ(countShownDialogs(), 0) << "the screen asked nothing of its own";
        EXPECT_TRUE(mainScene().isInCurLayer(c.screen));
        EXPECT_FALSE(director().isEnding());
        EXPECT_EQ(count("raw/so-button.mp3"), 0);
        EXPECT_EQ(count("\"event\":\"music\",\"action\":\"play\",\"file\":\"raw/mu-game.mp3\""),
                  c.type == 5 ? 1 : 0) << "only the leave question goes back to the match music";
        mainScene().closeAllWidgets();
        step(kGoneFrames);
    }
}

TEST_F(DialogWidgetTest, ANumberThatBuildsNothingEnablesTheScreenAtOnce) {
    goToMatchScreen();
    mainScene()._hasServerInfo = mainScene()._accessible = true;
    mainScene()._forceUpdate = 3; // the online gate lets the account dialogs through
    for (int type : {17, -1, 1000}) {
        SCOPED_TRACE("type " + std::to_string(type));
        mainScene().showDialog(type);
        step();
        EXPECT_FALSE(mainScene().isShowDialog());
        EXPECT_TRUE(screenBelow().isEnabled());
    }
    EXPECT_EQ(countShownDialogs(), 0);

    openDialog(0); // with a dialog up, it stays up and the screen stays off
    mainScene().showDialog(1000);
    step();
    EXPECT_EQ(shownType(), 0);
    EXPECT_FALSE(screenBelow().isEnabled());
}

TEST_F(DialogWidgetTest, TheAccountDialogsWaitForAPlayableDiscoveryAnswer) {
    constexpr int kItself = 100; // the account dialog that was asked for
    struct Case {
        bool hasServerInfo, accessible;
        int forceUpdate;
        int opened; // the dialog that comes up, -1 for none
    };
    const Case cases[] = {
        {false, true, 3, 6}, // no answer yet: the reconnect question
        {true, false, 3, 8}, // maintenance
        {true, true, 1, 9},  // update required
        {true, true, 2, 10}, // update on its way
        {true, true, 3, kItself}, // may play
        {true, true, 0, -1}, // an answer this version does not know: nothing
        {true, true, 7, -1},
    };
    goToMatchScreen();
    for (int type : {1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("type " + std::to_string(type) + ", force update " + std::to_string(c.forceUpdate));
            trace.clear();
            mainScene()._hasServerInfo = c.hasServerInfo;
            mainScene()._accessible = c.accessible;
            mainScene()._forceUpdate = c.forceUpdate;
            mainScene().showDialog(type);
            step(kSettleFrames + 1); // the gate asks for its dialog, which opens a frame later
            const int opened = c.opened == kItself ? type : c.opened;
            EXPECT_EQ(shownType(), opened);
            EXPECT_EQ(countShownDialogs(), opened < 0 ? 0 : 1);
            EXPECT_EQ(screenBelow().isEnabled(), opened < 0);
            mainScene().closeAllWidgets();
            step(kGoneFrames);
        }
    }
}

TEST_F(DialogWidgetTest, CheckWarningPassesOnlyAnAccessiblePlayableVersion) {
    mainScene()._accessible = true;
    mainScene()._forceUpdate = 3;
    EXPECT_TRUE(widget().checkWarning());
    mainScene()._forceUpdate = 1;
    EXPECT_FALSE(widget().checkWarning());
    mainScene()._forceUpdate = 3;
    mainScene()._accessible = false;
    EXPECT_FALSE(widget().checkWarning());
    step(2);
    EXPECT_EQ(count(dialogEvent(9)), 1); // asked for, opened from the next frame on, then replaced
    EXPECT_EQ(shownType(), 8);
}

} // namespace
