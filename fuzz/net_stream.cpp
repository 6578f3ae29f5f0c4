// Arbitrary bytes from the game server, through the frame splitter and the message decoder.
//
// The first input byte picks the size of the reads (1 to 64 bytes); the rest is the stream. The
// stream is split twice — in one piece and in reads of that size — and both splits must give the
// same bodies; every body is decoded, and a document must be either clean or empty and marked.
// Runs under AddressSanitizer and UndefinedBehaviorSanitizer: bad bytes may be ignored, never crash.
#include "common/net/MessageCodec.h"
#include "common/net/RecvStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
constexpr std::size_t kMaxPiece = 64; // bytes a simulated read hands over, at most

std::vector<std::string> split(const char* stream, std::size_t size, std::size_t piece) {
    RecvStream splitter;
    std::vector<std::string> bodies;
    for (std::size_t at = 0; at < size; at += piece) {
        splitter.append(stream + at, std::min(piece, size - at));
        splitter.onRecvData([&](std::string_view body) {
            bodies.emplace_back(body);
            return true;
        });
    }
    return bodies;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = data[0] % kMaxPiece + 1;
    const char* stream = reinterpret_cast<const char*>(data + 1);
    const std::vector<std::string> bodies = split(stream, size - 1, size);
    if (split(stream, size - 1, piece) != bodies) std::abort();

    for (const std::string& body : bodies) {
        const MessageDocument document = msgToJSON(body.data(), body.size());
        if (document.parseFailed() && document.MemberCount() != 0) std::abort();
        const std::string text = serializeJson(document);
        if (text.empty() || text.front() != '{' || text.back() != '}') std::abort();
    }
    return 0;
}
