// Arbitrary bytes as a server discovery answer from the web API.
//
// Whatever comes, reading it must not crash, and an answer that reads must hold only what the game
// may act on: a host and a port in range for a version that may play.
// Runs under AddressSanitizer and UndefinedBehaviorSanitizer.
#include "net/MGameInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto info = parseGameInfo(std::string_view(reinterpret_cast<const char*>(data), size));
    if (info && info->accessible && info->forceUpdate == MGameInfo::kMayPlay) {
        if (info->host.empty() || info->port < 1 || info->port > 65535) std::abort();
    }
    return 0;
}
