// Arbitrary bytes as the web API's answers to login and registration, the leaderboard and the two
// coin-purchase requests: one body, read by every one of their readers.
//
// Whatever comes, reading must not crash, and an answer that reads must hold what the game acts on:
// a purchase id for a new purchase, and for the leaderboard only rows with a name read from the body.
// Runs under AddressSanitizer and UndefinedBehaviorSanitizer.
#include "net/WebAnswers.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    parseAccountAnswer(body, true);
    parseAccountAnswer(body, false);
    parsePurchaseConfirmAnswer(body);
    const auto purchase = parsePurchaseRequestAnswer(body);
    if (purchase && purchase->code == kWebSuccess && purchase->id.empty()) std::abort();
    const auto top = parseTopAnswer(body);
    if (top && top->code != kWebSuccess && (!top->players.empty() || top->me)) std::abort();
    if (top && top->players.size() > size) std::abort();
    return 0;
}
