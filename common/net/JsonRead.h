#pragma once
// Small readers for JSON objects — the web API's answers, and the decoded MessagePack maps of the game
// server's requests and events: one member, checked for its type. A member that is missing or of
// another type reads as false (or nullptr) and leaves the output alone.
// Pure functions, any thread.

#include <cstdint>
#include <rapidjson/document.h>
#include <string>
#include <string_view>

namespace json {

// Iterative: a body of a million "[" must not recurse a million deep. The texts end up on screen, so
// they must be valid UTF-8.
inline constexpr unsigned kParseFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;

// `body` parsed as one JSON object; false when it is anything else.
inline bool parseObject(std::string_view body, rapidjson::Document& document) {
    document.Parse<kParseFlags>(body.data(), body.size());
    return !document.HasParseError() && document.IsObject();
}

inline const rapidjson::Value* member(const rapidjson::Value& object, const char* key) {
    const auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

inline bool asString(const rapidjson::Value& value, std::string& out) {
    if (!value.IsString()) return false;
    out.assign(value.GetString(), value.GetStringLength());
    return true;
}

// 3.0, "3" and 2^31 are not 32-bit integers here.
inline bool asInt(const rapidjson::Value& value, std::int32_t& out) {
    if (!value.IsInt()) return false;
    out = value.GetInt();
    return true;
}

inline bool readString(const rapidjson::Value& object, const char* key, std::string& out) {
    const rapidjson::Value* value = member(object, key);
    return value && asString(*value, out);
}

inline bool readInt(const rapidjson::Value& object, const char* key, std::int32_t& out) {
    const rapidjson::Value* value = member(object, key);
    return value && asInt(*value, out);
}

} // namespace json
