#pragma once
// What the game and the game server agree on about a match beyond the object kinds: what a bag gives,
// and the field's geometry in design points (1280 x 768, origin bottom left). Practice plays by the
// same bags. Constants only; any thread.

// A bomb bag's bombs and a coin bag's coins; more while the player owns the clover.
inline constexpr int kBagBombs = 1, kCloverBagBombs = 3;
inline constexpr int kBagCoins = 300, kCloverBagCoins = 600;

// A position on the field, in design points.
struct FieldPoint {
    double x = 0.0;
    double y = 0.0;
};

inline constexpr double kFieldWidth = 1280.0; // a flying hook turns back past the sides
// Where each seat's hook rests in an online match: seat 0 on the left, seat 1 on the right.
inline constexpr FieldPoint kSeatHookRests[2] = {{355.0, 593.0}, {925.0, 593.0}};
// The map preview draws seat 1's shot lines from one point left of the match's rest point.
inline constexpr FieldPoint kPreviewRightHookRest{924.0, 593.0};
inline constexpr double kTntReach = 200.0; // centre to centre, whatever the objects' sizes
