// Arbitrary bytes as an --input script.
//
// Whatever comes, parsing must not crash, and a script that parses must hold only events the program
// can act on: sorted by frame, none past the last frame, every touch at finite coordinates. An error
// names its line and quotes at most a short prefix of the input.
// Runs under AddressSanitizer and UndefinedBehaviorSanitizer.
#include "app/InputScript.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
// "input line N: " + the longest problem text + a quoted prefix; far below any line's length.
constexpr std::size_t kMaxErrorBytes = 200;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto script = oremarsh::parseInputScript(std::string(reinterpret_cast<const char*>(data), size));
    if (!script.ok()) {
        if (!script.events.empty() || script.error.size() > kMaxErrorBytes) std::abort();
        return 0;
    }
    std::uint64_t previous = 0;
    for (const auto& event : script.events) {
        if (event.frame < previous || event.frame > oremarsh::kLastFrame + 1) std::abort();
        if (!std::isfinite(event.input.location.x) || !std::isfinite(event.input.location.y)) std::abort();
        previous = event.frame;
    }
    return 0;
}
