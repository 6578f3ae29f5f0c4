#pragma once
// MGameInfo: the web API's server discovery answer, read from its JSON body and checked.
//
// The reading is all or nothing: a body that is not a JSON object, or a key the answer needs that is
// missing or of another type, gives no answer at all, so bad input can never change half the state.
// Only the keys that the answer's own values call for are read: "reason" when play is not allowed,
// "host", "port", "gift", "broadcast" and "features" for a version that may play, "url" when an update
// is required. "features" is optional (a server without protocol extensions has none); when present it
// must be an array of texts.
// Pure function, any thread.

#include "common/net/WebCode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What server discovery tells: whether play is allowed, where the game server is, the gift page.
struct MGameInfo {
    // Values of "force_update", as numbers for the switches on it.
    static constexpr std::int32_t kUpdateRequired = static_cast<std::int32_t>(UpdateRule::UpdateRequired);
    static constexpr std::int32_t kUpdateAnnounced = static_cast<std::int32_t>(UpdateRule::UpdateAnnounced);
    static constexpr std::int32_t kMayPlay = static_cast<std::int32_t>(UpdateRule::MayPlay);

    bool accessible = false;
    std::string reason; // the maintenance text, when !accessible

    // The rest is read only when accessible.
    std::int32_t forceUpdate = 0;
    // kMayPlay only:
    std::string host;
    std::int32_t port = 0;                // 1 to 65535
    std::string gift;                     // address of the gift page, "" when there is none
    std::optional<std::string> broadcast; // text for the banner, when the answer has one
    // The protocol extensions the game server speaks ("private-room", "resume", ...); the client sends
    // an extension's requests only to a server that announced it.
    std::vector<std::string> features;
    bool resume = false; // "resume" in "features": a dropped connection may take its seat back
    // kUpdateRequired only: where the update dialog sends the player.
    std::string url;
};

// Whether `features` (a discovery answer's) holds `feature`.
bool announces(const std::vector<std::string>& features, std::string_view feature);

// The private rooms with a code (requests 160 and 161, events 160 to 162).
inline constexpr std::string_view kPrivateRoomFeature = "private-room";

// The answer in `body`, or nullopt when it cannot be read (see the header comment).
std::optional<MGameInfo> parseGameInfo(std::string_view body);
