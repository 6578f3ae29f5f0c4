#pragma once
// DialogFinishGame: the result of an online round — a crown over the panel, two ribbons behind it, and
// two lines of names beside two lines of scores, the winner's (or the first drawn player's) first. A
// round with a winner and a loser also gets the winner's plate. In the banner, under the crown, what
// the round was for this player (won, lost, draw); under the scores the coins it earned and, when the
// competitor left or surrendered, a line that says so. Buttons: replay (back to the shop) and find
// (another competitor).
//
// Not here: what the buttons do (set by the dialog manager), or where the result comes from (the online
// match keeps it and hands it over in the dialog's request).
// Main thread only.

#include "ui/Dialog.h"
#include "scene/RoundNotes.h"

#include <cstdint>
#include <string>

// The round result dialog, type 4.
class DialogFinishGame : public Dialog {
public:
    static constexpr float kResultFontSize = 45; // points
    static constexpr float kLineSpacing = 20;    // points between the two lines
    static constexpr engine::Color3B kScoreColor{253, 189, 55};
    static constexpr engine::Color4B kScoreOutline{167, 29, 0, 255};
    static constexpr int kScoreOutlineWidth = 2; // points

    // Winner and loser when both names are given; a draw when both draw names are given (the draw wins
    // if both are); no names and no scores otherwise.
    static engine::RefPtr<DialogFinishGame> create(const std::string& winnerName, std::int32_t winnerScore,
                                                   const std::string& loserName, std::int32_t loserScore,
                                                   const std::string& drawName1, const std::string& drawName2,
                                                   std::int32_t drawScore);
    // The dialog of one round's result, with its title and notes.
    static engine::RefPtr<DialogFinishGame> createFromLastRound(const RoundResult& round);

    // The banner's title for `outcome` (none while it is unknown).
    void showOutcome(RoundNotes::Outcome outcome);
    // The lines under the scores, again whenever the notes change while the dialog is up.
    void showNotes(const RoundNotes& notes);

    void ready(const DialogAction& action) { readyAction = action; }
    void findNewMatch(const DialogAction& action) { findNewMatchAction = action; }

    engine::Label* namesLabel = nullptr;   // child
    engine::Label* scoresLabel = nullptr;  // child
    engine::Sprite* winnerPlate = nullptr; // child, only for a round with a winner
    engine::Label* outcomeLabel = nullptr; // child, in the banner
    engine::Label* coinsLabel = nullptr;   // child, under the scores
    engine::Label* endingLabel = nullptr;  // child, under the coins

protected:
    ~DialogFinishGame() override = default;

private:
    void addPictures(bool withWinnerPlate);
    void addResultLabels();
    void addNoteLabels();
    void showLines(const std::string& names, const std::string& scores);

    DialogAction readyAction;
    DialogAction findNewMatchAction;
};
