// GameLayer's match end: the result record the finish dialog lists, and the notes it adds to it (the
// player's outcome, the coins earned, why the round ended early), kept here and handed to the dialog in
// its request. Main thread only: the events' posted work calls these.
//
// The server's order at an early end: a surrender (211) comes before the end (209); a competitor who
// leaves (106) is heard of after it, once the end is out, so a leave after an end that came with time
// still on the clock is what ended the round. The new totals (212) follow the end; the coins earned
// are their coins less the ones the player had.
#include "game/GameLayer.h"

#include "scene/DialogType.h"
#include "scene/MainScene.h"
#include "ui/DialogFinishGame.h"
#include "ui/DialogWidget.h"

namespace {

// Seconds left on this device's clock above which an end came before the match's time: the clock is
// corrected once a second, so an end on time may still find a second on it.
constexpr int kEndOnTimeSeconds = 1;

RoundNotes::Outcome outcomeAtSeat(MatchResult result, bool ownSeat) {
    if (result == MatchResult::Draw) return RoundNotes::Outcome::Draw;
    const bool won = result == MatchResult::Won;
    return won == ownSeat ? RoundNotes::Outcome::Won : RoundNotes::Outcome::Lost;
}

} // namespace

// A second end event finds the match stopped and does nothing.
void GameLayer::doPlayerFinish(int seat, MatchResult result, int firstScore, int secondScore) {
    if (!running) return;
    endedEarly_ = roomInfo_->getSecondsLeft() > kEndOnTimeSeconds;
    clear();
    storeResult(seat, result, firstScore, secondScore);
    if (competitorSurrendered_)
        round_->notes.ending = RoundNotes::Ending::CompetitorSurrendered;
    else if (competitorLeft_)
        round_->notes.ending = RoundNotes::Ending::CompetitorLeft;
    if (MainScene* main = MainScene::getInstance()) main->showDialog(DialogType::FinishGame, round_);
}

void GameLayer::storeResult(int seat, MatchResult result, int firstScore, int secondScore) {
    RoundResult& round = *round_;
    if (result == MatchResult::Draw) {
        round.drawName1 = minerInfos_[0]->getData().name;
        round.drawName2 = minerInfos_[1]->getData().name;
        round.drawScore = firstScore;
        round.notes.outcome = RoundNotes::Outcome::Draw;
        return;
    }
    if ((result != MatchResult::Won && result != MatchResult::Lost) || !minerAt(seat)) return;
    const std::string atSeat = minerInfos_[std::size_t(seat)]->getData().name;
    const std::string other = minerInfos_[std::size_t(1 - seat)]->getData().name;
    round.winnerName = result == MatchResult::Won ? atSeat : other;
    round.loserName = result == MatchResult::Won ? other : atSeat;
    round.winnerScore = firstScore;
    round.loserScore = secondScore;
    if (mySeat != kNoSeat) round.notes.outcome = outcomeAtSeat(result, isMe(seat));
}

void GameLayer::startRoundNotes() {
    competitorSurrendered_ = competitorLeft_ = endedEarly_ = false;
    *round_ = {};
}

void GameLayer::noteCompetitorLeft() {
    if (running) {
        competitorLeft_ = true;
        return;
    }
    if (!endedEarly_ || round_->notes.ending != RoundNotes::Ending::Played) return;
    round_->notes.ending = RoundNotes::Ending::CompetitorLeft;
    showNotesOnFinishDialog();
}

void GameLayer::noteCoinsEarned(int coins) {
    round_->notes.coinsEarned = coins;
    showNotesOnFinishDialog();
}

// The finish dialog already up shows what came after it opened; one still to open reads it then.
void GameLayer::showNotesOnFinishDialog() {
    MainScene* main = MainScene::getInstance();
    Dialog* shown = main ? main->getDialogWidget()->getCurrentDialog() : nullptr;
    if (shown && shown->isType(DialogType::FinishGame))
        static_cast<DialogFinishGame*>(shown)->showNotes(round_->notes);
}
