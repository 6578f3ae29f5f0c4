// Arbitrary bytes as what a web connection sends, through the request parser, one request after
// another as a kept-alive connection would carry them.
//
// The first byte picks the size of the pieces the rest arrives in (0: all at once). Whatever comes,
// parsing must not crash, and it must not depend on how the bytes were cut: the same bytes fed at once
// and in pieces give the same requests and the same refusal. A taken request keeps within the limits.
// Runs under AddressSanitizer and UndefinedBehaviorSanitizer.
#include "server/web/HttpRequestParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr server::HttpRequestParser::Limits kLimits{512, 8, 64}; // small, so the fuzzer reaches them

// Every request the bytes hold, in order, then the refusal or the unfinished end, as one text.
std::string outcome(std::string_view bytes, std::size_t piece) {
    server::HttpRequestParser parser(kLimits);
    std::string out;
    std::size_t offset = 0;
    while (true) {
        const std::size_t size = piece == 0 ? bytes.size() - offset : std::min(piece, bytes.size() - offset);
        const std::size_t used = parser.feed(bytes.substr(offset, size));
        if (used > size) std::abort();
        offset += used;
        if (parser.state() == server::HttpRequestParser::State::Failed)
            return out + "refused " + std::to_string(parser.failure());
        if (parser.state() == server::HttpRequestParser::State::Complete) {
            const server::HttpRequest request = parser.take();
            if (request.body.size() > kLimits.maxBodyBytes || request.headers.size() > kLimits.maxHeaders) std::abort();
            if (request.path.empty() || request.path.front() != '/') std::abort();
            out += request.method + ' ' + request.path + ' ' + std::to_string(request.params.size()) + ' ' +
                   std::to_string(request.headers.size()) + ' ' + request.body + (request.keepAlive ? " k\n" : " c\n");
            continue;
        }
        if (offset == bytes.size()) return out + (parser.started() ? "unfinished" : "");
        if (used < size) std::abort(); // an unfinished request takes every byte it is given
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = data[0] % 17;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (outcome(bytes, piece) != outcome(bytes, 0)) std::abort();
    return 0;
}
