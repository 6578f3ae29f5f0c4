#pragma once
// RoundNotes: how an online round ended for this player, beyond the names and scores the finish
// dialog lists: whether the player won (the dialog's title), the coins the round earned, and why it
// ended before its time. RoundResult: the notes with those names and scores, as the online match keeps
// them for its finish dialog and hands them over in the dialog's request (MainScene::showDialog).
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>

// The result of the last round as this player sees it.
struct RoundNotes {
    enum class Outcome { Unknown, Won, Lost, Draw };
    enum class Ending { Played, CompetitorLeft, CompetitorSurrendered };

    Outcome outcome = Outcome::Unknown;
    Ending ending = Ending::Played;
    // Known once the new totals after the match have arrived (they follow the end event).
    std::optional<std::int32_t> coinsEarned;
};

// One round's finish: a winner and a loser, or two drawn players (both draw names), or no names.
struct RoundResult {
    std::string winnerName, loserName, drawName1, drawName2;
    std::int32_t winnerScore = 0, loserScore = 0, drawScore = 0;
    RoundNotes notes;
};
