#pragma once
// RoundNotes: how an online round ended for this player, beyond the names and scores the finish
// dialog lists: whether the player won (the dialog's title), the coins the round earned, and why it
// ended before its time. The online match writes them in the main scene; the finish dialog shows them.
// Main thread only.

#include <cstdint>
#include <optional>

// The result of the last round as this player sees it.
struct RoundNotes {
    enum class Outcome { Unknown, Won, Lost, Draw };
    enum class Ending { Played, CompetitorLeft, CompetitorSurrendered };

    Outcome outcome = Outcome::Unknown;
    Ending ending = Ending::Played;
    // Known once the new totals after the match have arrived (they follow the end event).
    std::optional<std::int32_t> coinsEarned;
};
