/*
 * Packs a request as one MessagePack map: packRequest writes the map header, then each key and
 * value in the caller's order, and TextStream appends the packer's output to the string that is
 * returned.
 */
#include "common/net/RequestPack.h"

#include <msgpack.hpp>
#include <type_traits>

namespace {
constexpr std::size_t kRequestBufferCapacity = 8192; // bytes; far above any request of the game

// The packer's output stream: appends to a text.
struct TextStream {
    std::string& bytes;
    void write(const char* data, std::size_t size) { bytes.append(data, size); }
};
using Packer = msgpack::packer<TextStream>;

void packText(Packer& packer, std::string_view text) {
    packer.pack_str(static_cast<std::uint32_t>(text.size()));
    packer.pack_str_body(text.data(), static_cast<std::uint32_t>(text.size()));
}
} // namespace

std::string packRequest(std::initializer_list<RequestPair> pairs) {
    std::string buffer;
    buffer.reserve(kRequestBufferCapacity);
    TextStream stream{buffer};
    Packer packer(stream);
    // The header states the pair count up front, so the loop must write exactly one key and one
    // value per pair; code 200 alone gives the bytes 81 A1 72 CC C8.
    packer.pack_map(static_cast<std::uint32_t>(pairs.size()));
    for (const RequestPair& pair : pairs) {
        packText(packer, pair.key());
        std::visit(
            [&packer](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, std::string_view>) {
                    packText(packer, value);
                } else if constexpr (std::is_same_v<T, bool>) {
                    // Without this branch a bool would convert silently and go out as the integer
                    // 0 or 1.
                    value ? packer.pack_true() : packer.pack_false();
                } else {
                    packer.pack_int32(value); // msgpack-c picks the shortest form
                }
            },
            pair.value());
    }
    return buffer;
}
