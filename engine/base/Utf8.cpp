#include "engine/base/Utf8.h"

#include <cstdint>

namespace engine::utf8 {

namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Length and smallest code point of a sequence by its lead byte; 0 for a byte that cannot lead.
struct Lead {
    std::size_t length;
    std::uint32_t minimum; // anything below is an overlong form
    std::uint32_t bits;    // payload bits of the lead byte
};

Lead leadOf(unsigned char byte) {
    if (byte < 0x80) return {1, 0, byte};
    if ((byte & 0xE0) == 0xC0) return {2, 0x80, byte & 0x1Fu};
    if ((byte & 0xF0) == 0xE0) return {3, 0x800, byte & 0x0Fu};
    if ((byte & 0xF8) == 0xF0) return {4, 0x10000, byte & 0x07u};
    return {0, 0, 0};
}

// Length of the valid sequence at `pos`, or 0 when the bytes there are not valid UTF-8.
std::size_t validLength(std::string_view text, std::size_t pos) {
    const Lead lead = leadOf(static_cast<unsigned char>(text[pos]));
    if (lead.length == 0 || pos + lead.length > text.size()) return 0;
    std::uint32_t codePoint = lead.bits;
    for (std::size_t i = 1; i < lead.length; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if (!isContinuation(byte)) return 0;
        codePoint = (codePoint << 6) | (byte & 0x3Fu);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < lead.minimum || codePoint > 0x10FFFF || surrogate) return 0;
    return lead.length;
}

} // namespace

std::size_t characterLength(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return 0;
    const std::size_t length = validLength(text, pos);
    return length == 0 ? 1 : length;
}

std::size_t countCharacters(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += characterLength(text, pos))
        ++count;
    return count;
}

std::string_view firstCharacters(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < count && pos < text.size(); ++i)
        pos += characterLength(text, pos);
    return text.substr(0, pos);
}

std::size_t lastCharacterStart(std::string_view text) {
    // Walking forward keeps the answer consistent with characterLength on broken input.
    std::size_t last = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += characterLength(text, pos))
        last = pos;
    return last;
}

std::string validOnly(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = validLength(text, pos);
        if (length == 0) {
            ++pos;
            continue;
        }
        out.append(text.substr(pos, length));
        pos += length;
    }
    return out;
}

} // namespace engine::utf8
