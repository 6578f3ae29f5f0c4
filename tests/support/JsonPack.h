#pragma once
// JSON text packed as MessagePack, for the test peers and the programs that hand the game server
// messages without a socket. Header only: the benchmarks and fuzz targets use it without the test
// library. Pure functions on any thread.

#include <msgpack.hpp>
#include <optional>
#include <rapidjson/document.h>
#include <string>
#include <string_view>

namespace testsupport {

inline void packJsonValue(msgpack::packer<msgpack::sbuffer>& out, const rapidjson::Value& value) {
    if (value.IsObject()) {
        out.pack_map(value.MemberCount());
        for (const auto& member : value.GetObject()) {
            packJsonValue(out, member.name);
            packJsonValue(out, member.value);
        }
    } else if (value.IsArray()) {
        out.pack_array(value.Size());
        for (const auto& element : value.GetArray()) packJsonValue(out, element);
    } else if (value.IsString()) {
        out.pack_str(value.GetStringLength());
        out.pack_str_body(value.GetString(), value.GetStringLength());
    } else if (value.IsBool()) {
        out.pack(value.GetBool());
    } else if (value.IsInt64()) {
        out.pack(value.GetInt64());
    } else if (value.IsUint64()) {
        out.pack(value.GetUint64());
    } else if (value.IsNumber()) {
        out.pack_double(value.GetDouble());
    } else {
        out.pack_nil();
    }
}

// One JSON value (normally an object) in MessagePack's shortest forms: integers as integers, other
// numbers as 64-bit floats. Nothing when `json` is not JSON.
inline std::optional<std::string> packJson(std::string_view json) {
    rapidjson::Document document;
    document.Parse(json.data(), json.size());
    if (document.HasParseError()) return std::nullopt;
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    packJsonValue(packer, document);
    return std::string(buffer.data(), buffer.size());
}

} // namespace testsupport
