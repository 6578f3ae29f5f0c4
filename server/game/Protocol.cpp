/*
 * Turns message bodies into typed requests and server events into framed MessagePack.
 * parseRequest() reads the body as a JSON document, sends it to login() or, by its code, to
 * withData(), whose helpers split and check the text formats. Each reader returns either a
 * complete request or a Rejected, so nothing half-read gets out. The frame builders write maps
 * under short keys through packText() and packValue() and pass the result to framed(), while
 * requestBody() and loginBody() build the client's side of the exchange, without framing it here.
 * Nothing is kept between calls.
 */
#include "server/game/Protocol.h"

#include "common/net/Frame.h"
#include "common/net/JsonRead.h"
#include "common/net/MessageCodec.h"
#include "common/net/RequestPack.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <msgpack.hpp>
#include <type_traits>

namespace server {

namespace {
using Packer = msgpack::packer<msgpack::sbuffer>;
// The same characters serve different formats: a colon ends every entry of a shot's list but
// stands between the groups of a TNT table, so the two are read differently.
constexpr char kPartSeparator = '`';
constexpr char kShotEntryEnd = ':';
constexpr char kShotFieldSeparator = ',';
constexpr char kTntGroupSeparator = ':';
constexpr char kTntIdSeparator = ',';
constexpr std::string_view kNoObjects = "null";

Rejected badRequest() {
    return {ErrorCode::BadRequest};
}
Rejected invalid() {
    return {ErrorCode::InvalidRequest};
}

// Yields at least one part, which lets callers use front() unchecked: empty text gives one empty
// part, and "a::b" split at the colon gives "a", "" and "b". The parts are views into the caller's
// text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// A whole decimal integer, optional minus sign, nothing else around it.
std::optional<int> readInt(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "12x" parses as 12 and only the
    // end check refuses it. A number too large for an int comes back as an error.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::optional<bool> readFlag(std::string_view text) {
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

// A finite decimal number in C's "%f" form (digits, one optional point and sign).
std::optional<float> readDistance(std::string_view text) {
    if (text.empty() || text.size() > 32) return std::nullopt;
    // Keeps out what strtod would otherwise accept: leading spaces, exponents, hexadecimal, "inf"
    // and "nan".
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-')) return std::nullopt;
    // strtod needs a terminating null, which a view into a longer text does not have.
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // The end check refuses text of allowed characters that is no single number: "1.2.3" stops
    // after "1.2", and a lone "-" consumes nothing.
    if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
    return static_cast<float>(value);
}

bool isEmotion(int value) {
    return value >= static_cast<int>(Emotion::Smile) &&
           value < static_cast<int>(Emotion::Smile) + kEmotionCount;
}

bool isLeaveMode(int value) {
    return value == static_cast<int>(LeaveMode::Surrender) ||
           value == static_cast<int>(LeaveMode::FindAnother);
}

// Passing the length keeps any null bytes inside the string, where the pointer alone would cut the
// text at the first one.
std::string textOf(const rapidjson::Value& value) {
    return std::string(value.GetString(), value.GetStringLength());
}

// A missing field, a wrong type or a wrong marker is a bad request; a well-formed login with an
// empty or overlong name or token is an invalid one. The limits count bytes, not characters. "k"
// may be absent, which reads as false, but if present it must be a boolean.
Request login(const rapidjson::Value& map) {
    const auto* o = json::member(map, "o");
    const auto* u = json::member(map, "u");
    const auto* s = json::member(map, "s");
    if (!o || !o->IsString() || textOf(*o) != kLoginMarker) return badRequest();
    if (!u || !u->IsString() || !s || !s->IsString()) return badRequest();
    if (u->GetStringLength() == 0 || u->GetStringLength() > kMaxNameBytes) return invalid();
    if (s->GetStringLength() == 0 || s->GetStringLength() > kMaxTokenBytes) return invalid();
    const auto* k = json::member(map, "k");
    if (k && !k->IsBool()) return invalid();
    return LoginRequest{textOf(*u), textOf(*s), k && k->GetBool()};
}

// The text is the angle, a backquote, then either "null" or a list of id and distance pairs, each
// closed by a colon. Within the limits, "5`a1,120.5:b2,300:" gives angle 5 and two listed objects,
// in the order sent. One bad entry refuses the whole shot.
Request shot(std::string_view text) {
    const std::size_t separator = text.find(kPartSeparator);
    if (separator == std::string_view::npos) return invalid();
    const auto angle = readInt(text.substr(0, separator));
    if (!angle || std::abs(*angle) > kMaxShotAngle) return invalid();
    ShootRequest request{*angle, {}};
    std::string_view list = text.substr(separator + 1);
    if (list == kNoObjects) return request;
    if (list.empty() || list.back() != kShotEntryEnd) return invalid();
    // The final colon closes the last entry; left in place, it would make split() add an empty
    // entry, which has no comma and would refuse the shot.
    list.remove_suffix(1);
    const auto entries = split(list, kShotEntryEnd);
    if (entries.size() > kMaxListedObjects) return invalid();
    for (std::string_view entry : entries) {
        const std::size_t comma = entry.find(kShotFieldSeparator);
        if (comma == std::string_view::npos) return invalid();
        const std::string_view id = entry.substr(0, comma);
        const auto distance = readDistance(entry.substr(comma + 1));
        if (!isObjectId(id) || !distance || *distance < 0.0f || *distance > kMaxListedDistance) return invalid();
        request.listed.push_back({std::string(id), *distance});
    }
    return request;
}

// Exactly four parts, told apart by position alone: "0`true`false`true" means no bombs, strength,
// no solution, and clover. The flags must be spelt "true" or "false" in lower case.
Request shoppingDone(std::string_view text) {
    const auto parts = split(text, kPartSeparator);
    if (parts.size() != 4) return invalid();
    const auto bombs = readInt(parts[0]);
    const auto strength = readFlag(parts[1]);
    const auto solution = readFlag(parts[2]);
    const auto clover = readFlag(parts[3]);
    if (!bombs || *bombs < 0 || *bombs > kMaxBombsBought || !strength || !solution || !clover) return invalid();
    return ShoppingDoneRequest{*bombs, *strength, *solution, *clover};
}

// Each group starts with an id in 'j', followed by its members: "j1,a2,b3:j2,c4" gives two groups,
// and the leading id stays in the stored list. Only the form of the ids is checked here. Empty
// text is refused, as it splits into one group with an empty id.
Request tntTable(std::string_view text) {
    const auto groups = split(text, kTntGroupSeparator);
    if (groups.size() > kMaxTntGroups) return invalid();
    ScanTntsRequest request;
    for (std::string_view group : groups) {
        const auto ids = split(group, kTntIdSeparator);
        // The size limit counts the leading id too. The test for an empty id has to come before
        // its first character is read.
        if (ids.size() > kMaxTntGroupSize || ids.front().empty() || ids.front().front() != 'j') return invalid();
        std::vector<std::string> members;
        for (std::string_view id : ids) {
            if (!isObjectId(id)) return invalid();
            members.emplace_back(id);
        }
        request.groups.push_back(std::move(members));
    }
    return request;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// Length of the valid UTF-8 sequence at `text[pos]` (shortest form, no surrogate, at most U+10FFFF),
// or 0 when the bytes there do not form one.
std::size_t validSequenceLength(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    // The high bits of the first byte give the length. A continuation byte (10xxxxxx) matches none
    // of the patterns and gets 0.
    const std::size_t length = lead < 0x80             ? 1
                               : (lead & 0xE0) == 0xC0 ? 2
                               : (lead & 0xF0) == 0xE0 ? 3
                               : (lead & 0xF8) == 0xF0 ? 4
                                                       : 0;
    if (length == 0 || pos + length > text.size()) return 0;
    // Strips the length marker from the first byte: for two bytes the mask is 0x1F, for three
    // 0x0F, for four 0x07. Each later byte then adds six bits.
    std::uint32_t codePoint = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if ((byte & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (byte & 0x3Fu);
    }
    // The smallest code point that needs each length, indexed by that length. The bytes C0 80
    // decode to 0, below the 0x80 required of two bytes, so this overlong form is refused.
    constexpr std::uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < kShortest[length] || codePoint > 0x10FFFF || surrogate) return 0;
    return length;
}

// A chat text as the room shows it: at most `limit` code points, each byte that starts no valid UTF-8
// sequence and each control character (which the client's own field never lets in) replaced by
// U+FFFD. So an honest client's text passes unchanged and no text exceeds 4 bytes a code point;
// replaced rather than refused, the readable rest of a message still reaches the room.
std::string chatText(std::string_view text, std::size_t limit) {
    std::string out;
    for (std::size_t pos = 0, count = 0; pos < text.size() && count < limit; ++count) {
        const std::size_t length = validSequenceLength(text, pos);
        const auto first = static_cast<unsigned char>(text[pos]);
        const bool control = length == 1 && (first < 0x20 || first == 0x7F);
        out += length == 0 || control ? kReplacement : text.substr(pos, length);
        // An invalid byte advances by one, which keeps the loop moving and lets the next byte be
        // judged afresh. A text ending in E2 82, a three-byte sequence cut short, thus becomes two
        // replacements, and both count towards the limit.
        pos += std::max<std::size_t>(length, 1);
    }
    return out;
}

// Checks the type of "d" before reading it, since a rapidjson getter must match the value's type.
// Chat is the one case here whose text is repaired instead of refused; a wrong type is invalid for
// every code.
Request withData(RequestCode code, const rapidjson::Value& d) {
    switch (code) {
    case RequestCode::ShoppingDone: return d.IsString() ? shoppingDone(textOf(d)) : invalid();
    case RequestCode::Shoot: return d.IsString() ? shot(textOf(d)) : invalid();
    case RequestCode::ScanTNTs: return d.IsString() ? tntTable(textOf(d)) : invalid();
    case RequestCode::Chat:
        return d.IsString() ? Request(ChatRequest{chatText(textOf(d), kMaxChatCharacters)}) : invalid();
    case RequestCode::Purchase:
        return d.IsInt() && d.GetInt() >= 0 ? Request(PurchaseRequest{d.GetInt()}) : invalid();
    case RequestCode::IgnoreTimeout: return d.IsBool() ? Request(IgnoreTimeoutRequest{d.GetBool()}) : invalid();
    case RequestCode::Emotion:
        return d.IsInt() && isEmotion(d.GetInt()) ? Request(EmotionRequest{d.GetInt()}) : invalid();
    case RequestCode::LeaveGame:
        return d.IsInt() && isLeaveMode(d.GetInt()) ? Request(LeaveGameRequest{LeaveMode(d.GetInt())})
                                                    : invalid();
    case RequestCode::JoinPrivateRoom:
        return d.IsString() && d.GetStringLength() <= kMaxTypedCodeBytes ? Request(JoinPrivateRoomRequest{textOf(d)})
                                                                         : invalid();
    default: return invalid();
    }
}

// Has to agree with the cases of withData(): a code listed only here would end in its default and
// be refused, and one handled only there would become a PlainRequest with its data ignored.
bool hasData(RequestCode code) {
    switch (code) {
    case RequestCode::ShoppingDone:
    case RequestCode::Shoot:
    case RequestCode::ScanTNTs:
    case RequestCode::Chat:
    case RequestCode::Purchase:
    case RequestCode::IgnoreTimeout:
    case RequestCode::Emotion:
    case RequestCode::LeaveGame:
    case RequestCode::JoinPrivateRoom: return true;
    default: return false;
    }
}

// A number that matches no case falls through to the final return. A new request code must be
// added here as well, or parseRequest() refuses it before looking at its data.
bool isKnown(int code) {
    switch (static_cast<RequestCode>(code)) {
    case RequestCode::Ready:
    case RequestCode::Shopping:
    case RequestCode::ShoppingDone:
    case RequestCode::Purchase:
    case RequestCode::LeaveRoom:
    case RequestCode::Chat:
    case RequestCode::IgnoreTimeout:
    case RequestCode::CreatePrivateRoom:
    case RequestCode::JoinPrivateRoom:
    case RequestCode::Shoot:
    case RequestCode::Pulled:
    case RequestCode::ThrowBomb:
    case RequestCode::ScanTNTs:
    case RequestCode::Emotion:
    case RequestCode::LeaveGame:
    case RequestCode::RequestLeftObjs:
    case RequestCode::LogOut: return true;
    }
    return false;
}

void packText(Packer& packer, std::string_view text) {
    // The header announces the size in bytes, and exactly that many must follow, or a reader would
    // take the next value from the wrong place.
    packer.pack_str(static_cast<std::uint32_t>(text.size()));
    packer.pack_str_body(text.data(), static_cast<std::uint32_t>(text.size()));
}

// The type held by the variant decides the wire type, so a flag must be passed as a bool: an int 1
// would go out as a number.
void packValue(Packer& packer, const EventValue& value) {
    if (const int* number = std::get_if<int>(&value)) {
        packer.pack_int32(*number);
    } else if (const bool* flag = std::get_if<bool>(&value)) {
        if (*flag) {
            packer.pack_true();
        } else {
            packer.pack_false();
        }
    } else {
        packText(packer, std::get<std::string>(value));
    }
}

std::string framed(const msgpack::sbuffer& body) {
    std::string frame;
    appendFrame(frame, std::string_view(body.data(), body.size())); // events stay far below the limit
    return frame;
}

// {key: number}, framed.
std::string singleNumberFrame(std::string_view key, int value) {
    msgpack::sbuffer buffer;
    Packer packer(buffer);
    packer.pack_map(1);
    packText(packer, key);
    packer.pack_int32(value);
    return framed(buffer);
}
} // namespace

// One letter from 'a' to 'o' and at least one digit: "j1" passes, while "j", "p1" and "a1b" do
// not. This checks the form only, not whether such an object exists.
bool isObjectId(std::string_view id) {
    if (id.size() < 2 || id.size() > kMaxObjectIdBytes || id.front() < 'a' || id.front() > 'o') return false;
    for (char c : id.substr(1))
        if (c < '0' || c > '9') return false;
    return true;
}

Request parseRequest(std::string_view body) {
    const MessageDocument document = msgToJSON(body.data(), body.size());
    if (document.parseFailed() || document.ObjectEmpty()) return badRequest();
    // The mere presence of "o" makes the message a login, whatever else it carries, so an "r"
    // beside it is ignored.
    if (json::member(document, "o")) return login(document);
    const auto* r = json::member(document, "r");
    if (!r || !r->IsInt() || !isKnown(r->GetInt())) return invalid();
    const auto code = static_cast<RequestCode>(r->GetInt());
    // A code that takes no data succeeds even if a "d" was sent; for the others a missing "d" is
    // invalid.
    if (!hasData(code)) return PlainRequest{code};
    const auto* d = json::member(document, "d");
    return d ? withData(code, *d) : invalid();
}

std::string eventFrame(EventCode code, const std::vector<EventValue>& data) {
    msgpack::sbuffer buffer;
    Packer packer(buffer);
    // The packer writes straight through and checks no counts, so the map size must equal the
    // pairs that follow, as the array size must equal the values.
    packer.pack_map(2);
    packText(packer, "r");
    packer.pack_int32(static_cast<std::int32_t>(code));
    packText(packer, "d");
    packer.pack_array(static_cast<std::uint32_t>(data.size()));
    for (const EventValue& value : data) packValue(packer, value);
    return framed(buffer);
}

// Leaves "d" out altogether, unlike the other overload, which with an empty list still sends an
// empty array.
std::string eventFrame(EventCode code) {
    return singleNumberFrame("r", static_cast<int>(code));
}

std::string errorFrame(ErrorCode code) {
    return singleNumberFrame("c", static_cast<int>(code));
}

std::string screenFrame(ScreenCode screen) {
    return singleNumberFrame("h", static_cast<int>(screen));
}

std::string broadcastFrame(std::string_view text) {
    msgpack::sbuffer buffer;
    Packer packer(buffer);
    packer.pack_map(1);
    packText(packer, "b");
    packText(packer, text);
    return framed(buffer);
}

std::string stateFrame(const PlayerRecord& record) {
    msgpack::sbuffer buffer;
    Packer packer(buffer);
    packer.pack_map(1);
    packText(packer, "s");
    // The values carry no names, so the reader knows them by position: the order below is part of
    // the format, and the count must change along with the list.
    packer.pack_array(8);
    for (const EventValue& value : std::initializer_list<EventValue>{clientCoins(record.coin), record.bomb, record.clover,
                                                                     record.strength, record.solution, record.win,
                                                                     record.draw, record.lose})
        packValue(packer, value);
    return framed(buffer);
}

std::string requestBody(RequestCode code) {
    return packRequest({RequestPair::code(code)});
}

std::string requestBody(RequestCode code, const EventValue& data) {
    const RequestPair pair = std::visit(
        [](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            // The branch is picked at compile time for each type the variant can hold. A bool
            // needs its own branch, or it would be sent through number().
            if constexpr (std::is_same_v<T, std::string>) {
                return RequestPair::text("d", value);
            } else if constexpr (std::is_same_v<T, bool>) {
                return RequestPair::flag("d", value);
            } else {
                return RequestPair::number("d", value);
            }
        },
        data);
    return packRequest({RequestPair::code(code), pair});
}

// Sends no "k", so login() reads a body built here as a client that has not announced it.
std::string loginBody(std::string_view name, std::string_view token) {
    return packRequest(
        {RequestPair::text("o", kLoginMarker), RequestPair::text("u", name), RequestPair::text("s", token)});
}

} // namespace server
