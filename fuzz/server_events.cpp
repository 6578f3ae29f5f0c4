// Arbitrary bytes as the game server's stream: split into frames, decoded, and handed to the real
// server-event dispatch of the whole game booted headless, with a frame stepped after every message so
// that the work it posts runs too. Whatever arrives, nothing may crash or hang.
//
// Whenever no match runs (at the first input, and after an input that ended one), a match is set going
// first (a seated room, the match screen, a small map with TNT, the start), so that match events meet
// a live match; the game and its match otherwise carry over from one input to the next, which keeps
// each input cheap. The game is booted once, on the built assets and a temporary data folder. Runs
// under AddressSanitizer and UndefinedBehaviorSanitizer.
#include "common/net/RecvStream.h"
#include "game/GameLayer.h"
#include "scene/MainScene.h"
#include "tests/support/BootedGame.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

constexpr int kSettleFrames = 2; // after the stream: what its last messages asked for in turn

testsupport::BootedGame& game() {
    static testsupport::BootedGame booted;
    return booted;
}

bool matchRuns() {
    return MainScene::getInstance()->getScreen<GameLayer>(ScreenName::Game)->isRunning();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testsupport::BootedGame& booted = game();
    if (!matchRuns()) booted.startMatch(60, {"c1,355,400", "j2,600,300", "e3,650,300", "k4,900,200", "a5,925,420"});
    RecvStream stream;
    stream.append(reinterpret_cast<const char*>(data), size);
    // The dispatch runs here as it would on the receive thread; this thread is also the main thread.
    stream.onRecvData([&booted](std::string_view body) {
        booted.dispatch(body);
        booted.step();
        return true;
    });
    booted.step(kSettleFrames);
    return 0;
}
