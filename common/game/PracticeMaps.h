#pragma once
// The built-in practice levels: 26 layouts, each with its swing factor, time limit and target score,
// in play order (the stored practice level is an index into them).
//
// Objects lie between x 62 and 1196 and y 37 and 510 (design points), below the miner's rest line at
// y 593; the valuable and heavy ones lie deeper than the light ones. The practice layer copies the
// table once when it is created. Plain data: usable from any thread.

#include "common/game/MapLayout.h"

#include <vector>

inline constexpr int kPracticeMapCount = 26;

// The practice levels, in order.
std::vector<MMap> createPracticeMaps();
