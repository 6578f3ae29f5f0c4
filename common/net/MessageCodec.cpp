#include "common/net/MessageCodec.h"

#include "common/net/JsonText.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <msgpack.hpp>
#include <rapidjson/internal/dtoa.h>
#include <string_view>

namespace {
// Integers as they are; other numbers in the shortest text that reads back as the same double, and
// the non-finite ones as NaN, Infinity and -Infinity.
void appendNumber(std::string& out, const rapidjson::Value& number) {
    if (number.IsInt64()) {
        out += std::to_string(number.GetInt64());
    } else if (number.IsUint64()) {
        out += std::to_string(number.GetUint64());
    } else if (std::isnan(number.GetDouble())) {
        out += "NaN";
    } else if (std::isinf(number.GetDouble())) {
        out += number.GetDouble() > 0 ? "Infinity" : "-Infinity";
    } else {
        char digits[32];
        out.append(digits, rapidjson::internal::dtoa(number.GetDouble(), digits));
    }
}
} // namespace

void MessageDocument::markParseFailed() {
    RemoveAllMembers();
    parseFailed_ = true;
}

namespace {

constexpr std::string_view kEmptyName = ""; // the name of a member whose key is not a string

// msgpack-c hands over a null pointer for an empty string; the result never is one.
std::string_view upToZero(const char* text, std::uint32_t size) {
    if (size == 0) return kEmptyName;
    const void* zero = std::memchr(text, 0, size);
    return {text, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text) : size};
}

// Builds the document straight from msgpack-c's parser events, without an intermediate object tree:
// nothing is allocated for what the document leaves out, so a body that announces huge containers
// costs no more than its own bytes.
//
// Nesting: depth 0 is the body's first object, depth 1 the pairs of that map, depth 2 the elements of
// an array that is a member value. Anything deeper, or inside a key or a map value, is skipped.
class DocumentBuilder {
public:
    DocumentBuilder(MessageDocument& document, std::size_t bodyLength)
        : document_(document), allocator_(document.GetAllocator()), bodyLength_(bodyLength) {}

    bool outOfRange() const { return outOfRange_; }

    bool visit_nil() { return true; }
    bool visit_boolean(bool v) { return addScalar(rapidjson::Value(v)); }
    bool visit_positive_integer(std::uint64_t v) {
        return addInteger(v <= std::uint64_t{std::numeric_limits<std::int32_t>::max()},
                          static_cast<std::int64_t>(v));
    }
    bool visit_negative_integer(std::int64_t v) {
        return addInteger(v >= std::numeric_limits<std::int32_t>::min(), v);
    }
    bool visit_float32(float v) { return addScalar(rapidjson::Value(static_cast<double>(v))); }
    bool visit_float64(double v) { return visit_float32(static_cast<float>(v)); }
    bool visit_str(const char* v, std::uint32_t size) {
        const std::string_view text = upToZero(v, size);
        if (inTopMap() && inKey_) {
            key_ = text;
            return true;
        }
        if (!takesValue()) return true; // skipped: not worth a copy
        return addScalar(
            rapidjson::Value(text.data(), static_cast<rapidjson::SizeType>(text.size()), allocator_));
    }
    bool visit_bin(const char*, std::uint32_t) { return true; }
    bool visit_ext(const char*, std::uint32_t) { return true; }

    bool start_array(std::uint32_t count) {
        if (atMemberValue()) {
            array_.SetArray();
            // The announced count is untrusted: no body holds more elements than it has bytes.
            array_.Reserve(static_cast<rapidjson::SizeType>(std::min<std::size_t>(count, bodyLength_)),
                           allocator_);
            arrayOpen_ = true;
        }
        ++depth_;
        return true;
    }
    bool start_array_item() { return true; }
    bool end_array_item() { return true; }
    bool end_array() {
        --depth_;
        if (inTopMap() && arrayOpen_) {
            arrayOpen_ = false;
            addMember(array_);
        }
        return true;
    }
    bool start_map(std::uint32_t) {
        if (depth_ == 0) topIsMap_ = true;
        ++depth_;
        return true;
    }
    bool start_map_key() {
        if (inTopMap()) {
            inKey_ = true;
            key_ = kEmptyName;
        }
        return true;
    }
    bool end_map_key() {
        if (inTopMap()) inKey_ = false;
        return true;
    }
    bool start_map_value() { return true; }
    bool end_map_value() { return true; }
    bool end_map() {
        --depth_;
        return true;
    }
    void parse_error(std::size_t, std::size_t) {}
    void insufficient_bytes(std::size_t, std::size_t) {}

private:
    bool inTopMap() const { return depth_ == 1 && topIsMap_; }
    bool inMemberArray() const { return depth_ == 2 && arrayOpen_; }

    // Only member values and the elements of member arrays become JSON; keys other than strings and
    // everything nested deeper are skipped without being converted.
    bool atMemberValue() const { return inTopMap() && !inKey_; }
    bool takesValue() const { return inMemberArray() || atMemberValue(); }

    bool addScalar(rapidjson::Value&& value) {
        if (inMemberArray()) {
            array_.PushBack(value, allocator_);
        } else if (atMemberValue()) {
            addMember(value);
        }
        return true;
    }
    bool addInteger(bool fits, std::int64_t v) {
        if (!takesValue()) return true;
        if (!fits) {
            outOfRange_ = true;
            return false; // stops the parser: the whole body is undecodable
        }
        return addScalar(rapidjson::Value(static_cast<int>(v)));
    }
    void addMember(rapidjson::Value& value) {
        rapidjson::Value name(key_.data(), static_cast<rapidjson::SizeType>(key_.size()), allocator_);
        document_.AddMember(name, value, allocator_);
    }

    MessageDocument& document_;
    rapidjson::Document::AllocatorType& allocator_;
    const std::size_t bodyLength_;
    std::size_t depth_ = 0;
    bool topIsMap_ = false;
    bool inKey_ = false;
    bool arrayOpen_ = false;
    bool outOfRange_ = false;
    std::string_view key_ = kEmptyName; // points into the body (or at a literal), never at null
    rapidjson::Value array_;            // the member array being filled
};

} // namespace

MessageDocument::MessageDocument(const char* bytes, std::size_t length) : MessageDocument() {
    DocumentBuilder builder(*this, length);
    std::size_t offset = 0;
    // parse() reports bad or missing bytes through its result (the builder's error hooks only note
    // them); an out-of-range integer stops it from the builder. Either way nothing is kept.
    if (!msgpack::parse(bytes, length, offset, builder) || builder.outOfRange()) markParseFailed();
}

MessageDocument msgToJSON(const char* bytes, std::size_t length) {
    return MessageDocument(bytes, length);
}

namespace {
// A hand-written compact writer: RapidJSON 1.1's Writer starts its level stack from a null pointer
// and offsets it, which UndefinedBehaviorSanitizer rejects. Strings are escaped as in the trace.
void appendJson(std::string& out, const rapidjson::Value& value) {
    switch (value.GetType()) {
    case rapidjson::kNullType:
        out += "null";
        break;
    case rapidjson::kFalseType:
        out += "false";
        break;
    case rapidjson::kTrueType:
        out += "true";
        break;
    case rapidjson::kStringType:
        appendJsonString(out, std::string_view(value.GetString(), value.GetStringLength()));
        break;
    case rapidjson::kNumberType:
        appendNumber(out, value);
        break;
    case rapidjson::kArrayType:
        out += '[';
        for (const rapidjson::Value& element : value.GetArray()) {
            if (out.back() != '[') out += ',';
            appendJson(out, element);
        }
        out += ']';
        break;
    case rapidjson::kObjectType:
        out += '{';
        for (const auto& member : value.GetObject()) {
            if (out.back() != '{') out += ',';
            appendJsonString(out, std::string_view(member.name.GetString(), member.name.GetStringLength()));
            out += ':';
            appendJson(out, member.value);
        }
        out += '}';
        break;
    }
}
} // namespace

std::string serializeJson(const rapidjson::Value& value) {
    std::string text;
    appendJson(text, value);
    return text;
}

std::vector<engine::TraceField> messageTraceFields(const MessageDocument& message) {
    std::vector<engine::TraceField> fields;
    if (message.parseFailed()) {
        fields.emplace_back("failed", true);
        return fields;
    }
    for (const auto& member : message.GetObject()) {
        std::string key(member.name.GetString(), member.name.GetStringLength());
        const rapidjson::Value& value = member.value;
        if (value.IsString())
            fields.emplace_back(std::move(key), std::string(value.GetString(), value.GetStringLength()));
        else if (value.IsInt())
            fields.emplace_back(std::move(key), value.GetInt());
        else if (value.IsBool())
            fields.emplace_back(std::move(key), value.GetBool());
        else if (value.IsNumber())
            fields.emplace_back(std::move(key), value.GetDouble());
        else
            fields.emplace_back(std::move(key), serializeJson(value));
    }
    return fields;
}
