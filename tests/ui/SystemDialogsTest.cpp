// The match and system dialogs with their buttons pressed where a player presses them: what each
// button does as the dialog manager wires it, what opening a dialog does, and the match result's
// names and scores.

#include "core/DataHolder.h"
#include "core/GameConfig.h"
#include "core/SettingsKeys.h"
#include "engine/director/Director.h"
#include "engine/platform/Settings.h"
#include "tests/ui/DialogFixture.h"
#include "ui/DialogFinishGame.h"
#include "ui/MessageDialogs.h"

#include <gtest/gtest.h>

namespace {

using testsupport::DialogFixture;

// Trace fragment of the button sound. Counts run on through a test, so two presses in one test are
// expected to read 2, not 1 each.
constexpr const char* kClick = "\"event\":\"sound\",\"file\":\"raw/so-button.mp3\"";
// Tap points handed to tapInMenu. A lone button is tapped at kMiddle, and a row of two at kLeft
// and kRight. The reconnect and update dialogs have their pair lower and further out, at the kEdge
// points.
const engine::Vec2 kLeft{-220, 110}, kMiddle{0, 110}, kRight{220, 110};
const engine::Vec2 kEdgeLeft{-250, 0}, kEdgeRight{250, 0};

// Each test opens or builds a dialog and mostly taps it at a fixed point, then judges the outcome
// by the trace, the stored settings, the director's ending flag or the dialog's own labels.
class SystemDialogsTest : public DialogFixture {
protected:
    // The default of -99 is a value no test expects, so a key that was never written cannot pass
    // for the 0 or -1 being checked.
    std::int32_t storedCountRate() {
        return engine::Settings::getInstance().getIntegerForKey(settings::kCountRate, -99);
    }
    // The cast is unchecked: call this only while the current dialog is a MessageDialog.
    const std::string& content() {
        return static_cast<MessageDialog&>(*widget().getCurrentDialog()).contentLabel->getString();
    }
    // Steps through the slide-out first, because a dialog counts as closed only after those
    // frames.
    void expectClosed() {
        step(kGoneFrames);
        EXPECT_FALSE(mainScene().isShowDialog());
    }
};

TEST_F(SystemDialogsTest, TheExitQuestionsLeaveButtonEndsTheGame) {
    openDialog(0);
    EXPECT_EQ(widget().getCurrentDialog()->titleLabel->getString(), "Quit Game");
    EXPECT_EQ(content(), "Leave the mine and quit the game?");
    tapInMenu(kMiddle);
    EXPECT_EQ(count(kClick), 1);
    EXPECT_TRUE(director().isEnding());
}

TEST_F(SystemDialogsTest, TheAlertShowsTheAlertTextOnceAndItsOkCloses) {
    // Set before opening, because the dialog takes its text as it opens and leaves the field
    // empty.
    mainScene()._alertText = "Coins are on their way";
    openDialog(3);
    EXPECT_EQ(content(), "Coins are on their way");
    EXPECT_EQ(mainScene()._alertText, "");
    tapInMenu(kMiddle);
    EXPECT_EQ(count(kClick), 1);
    expectClosed();
}

TEST_F(SystemDialogsTest, TheMaintenanceNoticeShowsTheReasonAndHasNoButtons) {
    mainScene()._alertText = "Back at 06:00 after the upgrade";
    openDialog(8);
    EXPECT_EQ(content(), "Back at 06:00 after the upgrade");
    EXPECT_EQ(mainScene()._alertText, "Back at 06:00 after the upgrade"); // kept for the next play press
    EXPECT_TRUE(widget().getCurrentDialog()->menu->getChildren().empty());
}

TEST_F(SystemDialogsTest, ReconnectOkAsksForTheGameInformationAgainAndExitOnlyCloses) {
    openDialog(6);
    tapInMenu(kEdgeLeft);
    expectClosed();
    EXPECT_EQ(count("\"event\":\"http-answer\",\"kind\":1"), 0);

    openDialog(6);
    tapInMenu(kEdgeRight);
    // The request's answer reaches the trace only after a frame.
    step();
    // Offline the discovery request is answered at once with "no answer".
    EXPECT_EQ(count("\"event\":\"http-answer\",\"kind\":1"), 1);
    // One click from the exit button and one from OK; the count covers both openings.
    EXPECT_EQ(count(kClick), 2);
    expectClosed();
}

TEST_F(SystemDialogsTest, TheUpdateDialogNotifiesOnOpeningAndItsOkOpensTheUpdatePage) {
    // Has to be in place before the dialog opens, since the notification sent on opening already
    // carries this address.
    mainScene()._updateUrl = "https://updates.example.com/oremarsh";
    openDialog(9);
    EXPECT_EQ(count("\"event\":\"sound\",\"file\":\"raw/so-has-message.mp3\""), 1);
    EXPECT_EQ(count("\"method\":\"showNotification\",\"text\":\"Please update the new version\","
                    "\"url\":\"https://updates.example.com/oremarsh\""),
              1);
    tapInMenu(kEdgeLeft); // exit: closes, opens nothing
    expectClosed();
    // Matches only an opened page. The notification above also has a url field, but under another
    // event, so it does not count here.
    EXPECT_EQ(count("\"event\":\"url\""), 0);

    openDialog(9);
    tapInMenu(kEdgeRight);
    EXPECT_EQ(count("\"event\":\"url\",\"address\":\"https://updates.example.com/oremarsh\""), 1);
    expectClosed();
}

TEST_F(SystemDialogsTest, OpeningTheRateQuestionStartsTheLaunchCountAgain) {
    // The count lives both in memory and in the settings. Both start at 7, so a 0 in each shows
    // that opening the dialog reset the two together.
    DataHolder::_countRate = 7;
    engine::Settings::getInstance().setIntegerForKey(settings::kCountRate, 7);
    openDialog(14);
    EXPECT_EQ(DataHolder::_countRate, 0);
    EXPECT_EQ(storedCountRate(), 0);

    tapInMenu(kRight); // share: the store page goes to the host's share sheet; the question stays
    EXPECT_EQ(count("\"method\":\"share\",\"text\":\"Can you beat me?\",\"url\":\"" +
                    std::string(GameConfig::storePageUrl) + "\""),
              1);
    // Waits as long as a closing dialog needs to disappear, so type 14 still showing proves that
    // sharing did not close it.
    step(kGoneFrames);
    EXPECT_EQ(shownType(), 14);
    EXPECT_EQ(storedCountRate(), 0);

    tapInMenu(kLeft); // leave
    EXPECT_TRUE(director().isEnding());
    EXPECT_EQ(count(kClick), 2);
}

TEST_F(SystemDialogsTest, TheRateButtonStopsTheQuestionForGood) {
    openDialog(14);
    tapInMenu(kMiddle);
    // Opening has already set the count to 0; the button then moves it to -1, which stands for
    // never asking again.
    EXPECT_EQ(DataHolder::_countRate, -1);
    EXPECT_EQ(storedCountRate(), -1);
    const int click = firstIndexOf(kClick);
    const int page = firstIndexOf("\"event\":\"url\",\"address\":\"" + GameConfig::storePageUrl + "\"");
    // Without this guard a missing click, with a negative index, would let the order check below
    // pass for any page event.
    ASSERT_GE(click, 0);
    EXPECT_GT(page, click); // the click, then the store page
    EXPECT_FALSE(director().isEnding());

    // Counting up from -1 would give 0 and bring the question back in time, so the start has to
    // leave -1 as it is.
    restart(); // a later start does not count up again
    EXPECT_EQ(DataHolder::_countRate, -1);
}

TEST_F(SystemDialogsTest, TheMatchResultShowsTheWinnerOverTheLoserOrTheDrawWithoutThePlate) {
    // An empty name means that side is absent, and a win or a draw needs both its names. The plate
    // follows the win pair alone, while the texts prefer the draw pair: with all four names the
    // plate is there, yet the texts are Cid, Dee and 95 twice.
    struct Case {
        const char *winner, *loser, *draw1, *draw2;
        bool plate;
        const char *names, *scores;
    };
    const Case cases[] = {
        {"Ann", "Bob", "", "", true, "Ann\nBob", "120\n80"},
        {"", "", "Cid", "Dee", false, "Cid\nDee", "95\n95"},
        {"Ann", "Bob", "Cid", "Dee", true, "Cid\nDee", "95\n95"}, // the draw's texts win
        {"Ann", "", "Cid", "", false, "", ""},                    // half a result shows nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.winner) + "/" + c.loser + "/" + c.draw1 + "/" + c.draw2);
        // The three scores stay the same in every case, so the score text tells which pair was
        // used: 120 over 80 for a win, 95 on both lines for a draw.
        auto dialog = DialogFinishGame::create(c.winner, 120, c.loser, 80, c.draw1, c.draw2, 95);
        EXPECT_EQ(dialog->getType(), 4);
        EXPECT_EQ(dialog->winnerPlate != nullptr, c.plate);
        EXPECT_EQ(dialog->namesLabel->getString(), c.names);
        EXPECT_EQ(dialog->scoresLabel->getString(), c.scores);
    }
}

TEST_F(SystemDialogsTest, ALongNameShrinksToStayClearOfTheScores) {
    auto dialog = DialogFinishGame::create("Goldfinder of the Deep Seam", 1250, "Bob", 830, "", "", 0);
    EXPECT_LT(dialog->namesLabel->getBoundingBox().maxX(), dialog->scoresLabel->getBoundingBox().minX());
    auto shortNames = DialogFinishGame::create("Ann", 1, "Bob", 0, "", "", 0);
    // Exactly 1: names that fit are not scaled at all.
    EXPECT_EQ(shortNames->namesLabel->getScaleX(), 1);
}

// The round comes in the dialog's request: the dialog asked for with one lists it, and one asked for
// again without a new round lists no names and has no title.
TEST_F(SystemDialogsTest, TheFinishDialogListsTheRoundItsRequestCarriesAndNoneWithout) {
    auto round = std::make_shared<RoundResult>();
    round->winnerName = "Ann";
    round->loserName = "Bob";
    round->winnerScore = 300;
    round->loserScore = 120;
    round->drawName1 = "Cid"; // one draw name alone is no draw
    round->notes.outcome = RoundNotes::Outcome::Won;
    // Opens the dialog through the scene with the given round and waits until it rests. The result
    // is null if another kind of dialog is showing, which is why callers assert on it first.
    auto shownFinish = [&](std::shared_ptr<const RoundResult> request) {
        mainScene().showDialog(DialogType::FinishGame, std::move(request));
        step(kSettleFrames);
        return dynamic_cast<DialogFinishGame*>(widget().getCurrentDialog());
    };
    const DialogFinishGame* first = shownFinish(round);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->namesLabel->getString(), "Ann\nBob");
    EXPECT_NE(first->winnerPlate, nullptr);
    EXPECT_NE(first->outcomeLabel->getString(), "");

    const DialogFinishGame* second = shownFinish(nullptr);
    ASSERT_NE(second, nullptr);
    // A new dialog must have been built, otherwise the empty labels below could not be told from a
    // reused one. Only the address of the first is used here, as that dialog may be gone by now.
    ASSERT_NE(second, first);
    EXPECT_EQ(second->namesLabel->getString(), "");
    EXPECT_EQ(second->winnerPlate, nullptr);
    EXPECT_EQ(second->outcomeLabel->getString(), "");
}

TEST_F(SystemDialogsTest, MatchDialogButtonsRunTheirOwnActions) {
    // Records the actions in the order they ran. Comparing the whole list at the end also catches
    // a button that runs the wrong action, runs twice or does nothing.
    std::vector<std::string> ran;
    auto result = DialogFinishGame::create("Ann", 3, "Bob", 1, "", "", 0);
    result->ready([&] { ran.push_back("ready"); });
    result->findNewMatch([&] { ran.push_back("find"); });
    presentDialog(result);
    tapInMenu(kRight);
    tapInMenu(kLeft);

    // Same layout as the result dialog: the left button finds a new match in both, and only the
    // right one differs.
    auto leave = DialogLeaveGame::create();
    leave->leave([&] { ran.push_back("surrender"); });
    leave->findNewMatch([&] { ran.push_back("find"); });
    presentDialog(leave);
    tapInMenu(kRight);
    tapInMenu(kLeft);
    EXPECT_EQ(ran, (std::vector<std::string>{"ready", "find", "surrender", "find"}));
}

} // namespace
