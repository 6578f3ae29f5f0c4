#include "common/net/MessageCodec.h"

#include "common/net/JsonText.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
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

// One MessagePack object's header: its kind and, for scalars, its value. Containers carry their
// element count (a map's counts its keys and values both); str/bin/ext payloads are passed over.
struct Item {
    enum class Kind { Nil, Bool, Integer, Float, Str, Skipped, Array, Map };
    Kind kind = Kind::Nil;
    bool boolean = false;
    bool fitsInt = true; // an integer inside the 32-bit signed range
    std::int32_t integer = 0;
    double number = 0;
    std::string_view text; // a str's bytes, up to its first zero byte; points into the body
    std::uint64_t children = 0;
};

// Reads object headers off a body, front to back. Any byte pattern is safe: a header that is
// invalid (the never-used 0xC1) or runs past the end leaves the reader failed.
class BodyReader {
public:
    BodyReader(const char* bytes, std::size_t length)
        : at_(reinterpret_cast<const std::uint8_t*>(bytes)), end_(at_ + length) {}

    std::size_t bytesLeft() const { return static_cast<std::size_t>(end_ - at_); }

    bool next(Item& item) {
        if (at_ == end_) return false;
        const std::uint8_t type = *at_++;
        if (type <= 0x7F) return integer(item, type);
        if (type <= 0x8F) return container(item, Item::Kind::Map, 2 * std::uint64_t{type & 0x0Fu});
        if (type <= 0x9F) return container(item, Item::Kind::Array, type & 0x0Fu);
        if (type <= 0xBF) return str(item, type & 0x1Fu);
        if (type >= 0xE0) return integer(item, static_cast<std::int8_t>(type));
        return nextTyped(item, type);
    }

    // Passes over `count` whole objects, nested ones included, with no stack: each container adds
    // its elements to the count still owed. Every object takes at least one byte, so a count larger
    // than the bytes left is a body that ends inside an object.
    bool skip(std::uint64_t count) {
        Item item;
        while (count > 0) {
            if (count > bytesLeft() || !next(item)) return false;
            count += item.children - 1;
        }
        return true;
    }

private:
    bool nextTyped(Item& item, std::uint8_t type) {
        switch (type) {
        case 0xC0: return scalar(item, Item::Kind::Nil);
        case 0xC2:
        case 0xC3:
            item.boolean = type == 0xC3;
            return scalar(item, Item::Kind::Bool);
        case 0xC4: return payload(item, 1, 0);
        case 0xC5: return payload(item, 2, 0);
        case 0xC6: return payload(item, 4, 0);
        case 0xC7: return payload(item, 1, 1);
        case 0xC8: return payload(item, 2, 1);
        case 0xC9: return payload(item, 4, 1);
        case 0xCA: return float32(item);
        case 0xCB: return float64(item);
        case 0xCC: return unsignedOf(item, 1);
        case 0xCD: return unsignedOf(item, 2);
        case 0xCE: return unsignedOf(item, 4);
        case 0xCF: return unsignedOf(item, 8);
        case 0xD0: return signedOf(item, 1);
        case 0xD1: return signedOf(item, 2);
        case 0xD2: return signedOf(item, 4);
        case 0xD3: return signedOf(item, 8);
        case 0xD4: return skipBytes(item, 2); // fixext 1, 2, 4, 8, 16: the type byte and the data
        case 0xD5: return skipBytes(item, 3);
        case 0xD6: return skipBytes(item, 5);
        case 0xD7: return skipBytes(item, 9);
        case 0xD8: return skipBytes(item, 17);
        case 0xD9: return sizedStr(item, 1);
        case 0xDA: return sizedStr(item, 2);
        case 0xDB: return sizedStr(item, 4);
        case 0xDC: return sizedContainer(item, Item::Kind::Array, 2, 1);
        case 0xDD: return sizedContainer(item, Item::Kind::Array, 4, 1);
        case 0xDE: return sizedContainer(item, Item::Kind::Map, 2, 2);
        case 0xDF: return sizedContainer(item, Item::Kind::Map, 4, 2);
        default: return false; // 0xC1 is never used
        }
    }

    // Big-endian unsigned of `size` bytes (1 to 8).
    bool read(std::size_t size, std::uint64_t& value) {
        if (bytesLeft() < size) return false;
        value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value = (value << 8) | at_[i];
        at_ += size;
        return true;
    }

    static bool scalar(Item& item, Item::Kind kind) {
        item.kind = kind;
        item.children = 0;
        return true;
    }
    static bool integer(Item& item, std::int64_t value) {
        item.fitsInt = value >= std::numeric_limits<std::int32_t>::min() &&
                       value <= std::numeric_limits<std::int32_t>::max();
        item.integer = item.fitsInt ? static_cast<std::int32_t>(value) : 0;
        return scalar(item, Item::Kind::Integer);
    }
    bool unsignedOf(Item& item, std::size_t size) {
        std::uint64_t value = 0;
        if (!read(size, value)) return false;
        if (value > std::uint64_t{std::numeric_limits<std::int32_t>::max()}) {
            item.fitsInt = false;
            item.integer = 0;
            return scalar(item, Item::Kind::Integer);
        }
        return integer(item, static_cast<std::int64_t>(value));
    }
    bool signedOf(Item& item, std::size_t size) {
        std::uint64_t value = 0;
        if (!read(size, value)) return false;
        const unsigned shift = static_cast<unsigned>(64 - 8 * size); // sign-extends from the top byte
        return integer(item, static_cast<std::int64_t>(value << shift) >> shift);
    }
    bool float32(Item& item) {
        std::uint64_t bits = 0;
        if (!read(4, bits)) return false;
        item.number = static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
        return scalar(item, Item::Kind::Float);
    }
    bool float64(Item& item) {
        std::uint64_t bits = 0;
        if (!read(8, bits)) return false;
        item.number = static_cast<double>(static_cast<float>(std::bit_cast<double>(bits)));
        return scalar(item, Item::Kind::Float);
    }
    bool skipBytes(Item& item, std::uint64_t count) {
        if (bytesLeft() < count) return false;
        at_ += count;
        return scalar(item, Item::Kind::Skipped);
    }
    // bin (typeBytes 0) and ext (typeBytes 1): a length of `sizeBytes`, the ext type, the data.
    bool payload(Item& item, std::size_t sizeBytes, std::uint64_t typeBytes) {
        std::uint64_t size = 0;
        return read(sizeBytes, size) && skipBytes(item, size + typeBytes);
    }
    bool str(Item& item, std::uint64_t size) {
        if (bytesLeft() < size) return false;
        const char* text = reinterpret_cast<const char*>(at_);
        item.text = {text, lengthUpToZero(text, static_cast<std::size_t>(size))};
        at_ += size;
        return scalar(item, Item::Kind::Str);
    }
    bool sizedStr(Item& item, std::size_t sizeBytes) {
        std::uint64_t size = 0;
        return read(sizeBytes, size) && str(item, size);
    }
    static bool container(Item& item, Item::Kind kind, std::uint64_t children) {
        item.kind = kind;
        item.children = children;
        return true;
    }
    bool sizedContainer(Item& item, Item::Kind kind, std::size_t sizeBytes, std::uint64_t perEntry) {
        std::uint64_t count = 0;
        return read(sizeBytes, count) && container(item, kind, count * perEntry);
    }

    // Most texts are a few bytes (ids, names): a plain loop beats a call to memchr there.
    static std::size_t lengthUpToZero(const char* text, std::size_t size) {
        constexpr std::size_t kShortText = 16; // bytes
        if (size > kShortText) {
            const void* zero = std::memchr(text, 0, size);
            return zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text) : size;
        }
        std::size_t length = 0;
        while (length < size && text[length] != 0)
            ++length;
        return length;
    }

    const std::uint8_t* at_;
    const std::uint8_t* end_;
};

// Fills a document from a body in one pass over its bytes, with no intermediate object tree: only
// member values and the elements of member arrays are converted; keys other than strings and
// everything nested deeper are passed over, so a body that announces huge containers costs no more
// than its own bytes.
class DocumentBuilder {
public:
    DocumentBuilder(MessageDocument& document, const char* bytes, std::size_t length)
        : document_(document), allocator_(document.GetAllocator()), reader_(bytes, length) {}

    // False for a body that is not whole, valid MessagePack, or holds an out-of-range integer.
    bool build() {
        Item top;
        if (!reader_.next(top)) return false;
        if (top.kind != Item::Kind::Map) return reader_.skip(top.children);
        for (std::uint64_t pair = 0; pair < top.children / 2; ++pair) {
            if (!member()) return false;
        }
        return true;
    }

private:
    bool member() {
        Item key;
        if (!reader_.next(key) || !reader_.skip(key.children)) return false;
        const std::string_view name = key.kind == Item::Kind::Str ? key.text : kEmptyName;
        Item value;
        if (!reader_.next(value)) return false;
        rapidjson::Value converted;
        switch (value.kind) {
        case Item::Kind::Map: return reader_.skip(value.children);
        case Item::Kind::Array:
            if (!array(value.children, converted)) return false;
            break;
        default:
            if (!scalar(value, converted)) return false;
            if (converted.IsNull()) return true; // nil, bin and ext make no member
        }
        rapidjson::Value memberName(name.data(), static_cast<rapidjson::SizeType>(name.size()), allocator_);
        document_.AddMember(memberName, converted, allocator_);
        return true;
    }

    bool array(std::uint64_t count, rapidjson::Value& out) {
        out.SetArray();
        // The announced count is untrusted: no body holds more elements than it has bytes left.
        if (count > reader_.bytesLeft()) return false;
        out.Reserve(static_cast<rapidjson::SizeType>(count), allocator_);
        Item element;
        for (std::uint64_t i = 0; i < count; ++i) {
            if (!reader_.next(element) || !reader_.skip(element.children)) return false;
            // Converted in its own slot: a value built aside and pushed is written in narrow stores and
            // read back at once in one wide load, which waits for the stores to retire (a stall that
            // cost more than the rest of the element's work).
            out.PushBack(rapidjson::Value(), allocator_);
            rapidjson::Value& converted = out[out.Size() - 1];
            if (!scalar(element, converted)) return false;
            if (converted.IsNull()) out.PopBack();
        }
        return true;
    }

    // A scalar as its JSON value; nil, bin, ext and containers (already passed over) give null.
    bool scalar(const Item& item, rapidjson::Value& out) {
        switch (item.kind) {
        case Item::Kind::Bool: out.SetBool(item.boolean); return true;
        case Item::Kind::Integer:
            if (!item.fitsInt) return false; // the whole body is undecodable
            out.SetInt(item.integer);
            return true;
        case Item::Kind::Float: out.SetDouble(item.number); return true;
        case Item::Kind::Str:
            out.SetString(item.text.data(), static_cast<rapidjson::SizeType>(item.text.size()), allocator_);
            return true;
        default: out.SetNull(); return true;
        }
    }

    MessageDocument& document_;
    rapidjson::Document::AllocatorType& allocator_;
    BodyReader reader_;
};

} // namespace

MessageDocument::MessageDocument(const char* bytes, std::size_t length) : MessageDocument() {
    decode(bytes, length);
}

void MessageDocument::decode(const char* bytes, std::size_t length) {
    SetObject(); // the old values live in the pool, which frees nothing one by one
    pool.Clear();
    parseFailed_ = false;
    // Nothing of a body that fails is kept.
    if (!DocumentBuilder(*this, bytes, length).build()) markParseFailed();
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
