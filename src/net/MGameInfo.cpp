#include "net/MGameInfo.h"

#include <rapidjson/document.h>

namespace {

using rapidjson::Value;

constexpr std::int32_t kLowestPort = 1;
constexpr std::int32_t kHighestPort = 65535;
// Iterative: a body of a million "[" must not recurse a million deep. The texts end up on screen, so
// they must be valid UTF-8.
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;

const Value* member(const Value& object, const char* key) {
    const auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

bool readString(const Value& object, const char* key, std::string& out) {
    const Value* value = member(object, key);
    if (!value || !value->IsString()) return false;
    out.assign(value->GetString(), value->GetStringLength());
    return true;
}

bool readInt(const Value& object, const char* key, std::int32_t& out) {
    const Value* value = member(object, key);
    if (!value || !value->IsInt()) return false; // 3.0, "3" and 2^31 are not integers here
    out = value->GetInt();
    return true;
}

bool readServer(const Value& object, MGameInfo& info) {
    if (!readString(object, "host", info.host) || info.host.empty()) return false;
    if (!readInt(object, "port", info.port) || info.port < kLowestPort || info.port > kHighestPort)
        return false;
    if (!readString(object, "gift", info.gift)) return false;
    if (member(object, "broadcast")) {
        std::string text;
        if (!readString(object, "broadcast", text)) return false;
        info.broadcast = std::move(text);
    }
    return true;
}

} // namespace

std::optional<MGameInfo> parseGameInfo(std::string_view body) {
    rapidjson::Document document;
    document.Parse<kParseFlags>(body.data(), body.size());
    if (document.HasParseError() || !document.IsObject()) return std::nullopt;

    MGameInfo info;
    const Value* accessible = member(document, "accessable");
    // Only a JSON boolean is read: 1 or "true" make the answer unreadable rather than count as allowed.
    if (!accessible || !accessible->IsBool()) return std::nullopt;
    info.accessible = accessible->GetBool();
    if (!info.accessible) {
        if (!readString(document, "reason", info.reason)) return std::nullopt;
        return info;
    }
    if (!readInt(document, "force_update", info.forceUpdate)) return std::nullopt;
    if (info.forceUpdate == MGameInfo::kMayPlay && !readServer(document, info)) return std::nullopt;
    if (info.forceUpdate == MGameInfo::kUpdateRequired && !readString(document, "url", info.url))
        return std::nullopt;
    return info;
}
