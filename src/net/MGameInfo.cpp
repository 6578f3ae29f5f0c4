/*
 * Turns a discovery answer into an MGameInfo, one decision at a time: accessible or not, then the
 * update rule, then the keys that rule needs. The helpers write straight into the info they are
 * given and may fail halfway; that is harmless because parseGameInfo fills a local one and drops
 * it on any failure.
 */
#include "net/MGameInfo.h"

#include "common/net/JsonRead.h"

namespace {

using json::readInt;
using json::readString;
using rapidjson::Value;

constexpr std::int32_t kLowestPort = 1;
constexpr std::int32_t kHighestPort = 65535;

// "features": the protocol extensions the game server speaks, an array of texts, all kept (names this
// version does not know are never used).
bool readFeatures(const Value& object, MGameInfo& info) {
    const Value* list = json::member(object, "features");
    if (!list) return true;
    if (!list->IsArray()) return false;
    for (const Value& entry : list->GetArray()) {
        std::string feature;
        if (!json::asString(entry, feature)) return false;
        // Compared before the move below, which leaves the text unspecified.
        if (feature == "resume") info.resume = true;
        info.features.push_back(std::move(feature));
    }
    return true;
}

bool readServer(const Value& object, MGameInfo& info) {
    if (!readString(object, "host", info.host) || info.host.empty()) return false;
    if (!readInt(object, "port", info.port) || info.port < kLowestPort || info.port > kHighestPort)
        return false;
    if (!readString(object, "gift", info.gift)) return false;
    // Absent leaves the optional empty, whereas a present value of another type rejects the whole
    // answer.
    if (json::member(object, "broadcast")) {
        std::string text;
        if (!readString(object, "broadcast", text)) return false;
        info.broadcast = std::move(text);
    }
    return readFeatures(object, info);
}

} // namespace

std::optional<MGameInfo> parseGameInfo(std::string_view body) {
    rapidjson::Document document;
    if (!json::parseObject(body, document)) return std::nullopt;

    MGameInfo info;
    const Value* accessible = json::member(document, "accessable");
    // Only a JSON boolean is read: 1 or "true" make the answer unreadable rather than count as allowed.
    if (!accessible || !accessible->IsBool()) return std::nullopt;
    info.accessible = accessible->GetBool();
    // A refused player needs only the reason, so "force_update" may be missing here.
    if (!info.accessible) {
        if (!readString(document, "reason", info.reason)) return std::nullopt;
        return info;
    }
    if (!readInt(document, "force_update", info.forceUpdate)) return std::nullopt;
    // Any other number, kUpdateAnnounced included, passes both checks and returns with neither
    // server nor url filled in.
    if (info.forceUpdate == MGameInfo::kMayPlay && !readServer(document, info)) return std::nullopt;
    if (info.forceUpdate == MGameInfo::kUpdateRequired && !readString(document, "url", info.url))
        return std::nullopt;
    return info;
}

// Exact, case-sensitive match; an empty list announces nothing.
bool announces(const std::vector<std::string>& features, std::string_view feature) {
    for (const std::string& announced : features)
        if (announced == feature) return true;
    return false;
}
