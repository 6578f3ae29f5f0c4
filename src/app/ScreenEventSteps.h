#pragma once
// The few steps the screens' event handlers share: the screens by type, the player's record pushed to
// the shop, and work posted to the main thread. The receive thread, like the handlers that use them.

#include "core/Records.h"
#include "engine/platform/Task.h"

#include <cstdio>
#include <string>

class GameLayer;
class RoomLayer;
class ShopLayer;

namespace screenevents {

// The screens the events drive, by type.
RoomLayer& room();
ShopLayer& shop();
GameLayer& game();

// The player's own record as it is now.
MPlayer player();
// The shop shows the player's record as it is now.
void pushPlayer();
// Runs `work` on the main thread, after everything posted before it.
void onMain(engine::Task&& work);

template <typename... Args> std::string format(const char* pattern, Args... args) {
    char out[512];
    std::snprintf(out, sizeof out, pattern, args...);
    return out;
}

} // namespace screenevents
