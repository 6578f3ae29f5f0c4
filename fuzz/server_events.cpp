// Arbitrary bytes as the game server's stream: split into frames, decoded, and handed to the real
// server-event dispatch of the whole game booted headless, with a frame stepped after every message so
// that the work it posts runs too. Whatever arrives, nothing may crash or hang.
//
// Whenever no match runs (at the first input, and after an input that ended one), a match is set going
// first (a seated room, the match screen, a small map with TNT, the start), so that match events meet
// a live match; the game and its match otherwise carry over from one input to the next, which keeps
// each input cheap. The game is booted once, on the built assets and a temporary data folder. Runs under AddressSanitizer and
// UndefinedBehaviorSanitizer.
#include "app/AppDelegate.h"
#include "common/net/RecvStream.h"
#include "core/DataHolder.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/director/Director.h"
#include "game/GameLayer.h"
#include "net/SocketClient.h"
#include "scene/MainScene.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <msgpack.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kBootFrameLimit = 240;
constexpr int kSettleFrames = 2; // after the stream: what its last messages asked for in turn

using Packer = msgpack::packer<msgpack::sbuffer>;

void text(Packer& out, std::string_view value) {
    out.pack_str(static_cast<std::uint32_t>(value.size()));
    out.pack_str_body(value.data(), static_cast<std::uint32_t>(value.size()));
}

// {"r": code} or {"r": code, "d": [...]} with integer or text elements.
struct Element {
    bool isText;
    int number;
    std::string_view words;
};
std::string event(int code, const std::vector<Element>& d, bool withData = true) {
    msgpack::sbuffer buffer;
    Packer out(buffer);
    out.pack_map(withData ? 2 : 1);
    text(out, "r");
    out.pack(code);
    if (withData) {
        text(out, "d");
        out.pack_array(static_cast<std::uint32_t>(d.size()));
        for (const Element& e : d) {
            if (e.isText)
                text(out, e.words);
            else
                out.pack(e.number);
        }
    }
    return std::string(buffer.data(), buffer.size());
}
Element t(std::string_view words) {
    return {true, 0, words};
}
Element n(int number) {
    return {false, number, {}};
}

std::string screenChange(int screen) {
    msgpack::sbuffer buffer;
    Packer out(buffer);
    out.pack_map(1);
    text(out, "h");
    out.pack(screen);
    return std::string(buffer.data(), buffer.size());
}

void stepFrames(int frames) {
    for (int i = 0; i < frames; ++i) engine::Director::getInstance().mainLoop();
}

// The dispatch runs here as it would on the receive thread; this thread is also the main thread.
void deliver(std::string_view body) {
    SocketClient::getInstance()->onRecvMessage(body.data(), body.size());
    stepFrames(1);
}

struct Game {
    Game() {
        char folder[] = "/tmp/oremarsh-fuzz-XXXXXX";
        if (!mkdtemp(folder)) std::abort();
        engine::Director& director = engine::Director::getInstance();
        director.setBackend(std::make_unique<engine::HeadlessBackend>());
        ProcessSetup setup;
        setup.assetsDir = OREMARSH_BUILT_ASSETS;
        setup.dataDir = folder;
        AppDelegate::setUpProcess(setup);
        director.setApplication(&app);
        if (!app.applicationDidFinishLaunching()) std::abort();
        for (int frame = 0; frame < kBootFrameLimit && !MainScene::getInstance(); ++frame) stepFrames(1);
        if (!MainScene::getInstance()) std::abort(); // the assets are not built
        DataHolder::_userName.set("fuzz");
        deliver(event(100, {t("0,fuzz,0,3"), t("1,bob,1,7")}));
    }
    AppDelegate app;
};

void startMatch() {
    deliver(screenChange(3));
    deliver(event(200, {n(2), n(60)}));
    deliver(event(201, {t("c1,355,400"), t("j2,600,300"), t("e3,650,300"), t("k4,900,200"), t("a5,925,420")}));
    deliver(event(203, {}, false));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Game game;
    if (!MainScene::getInstance()->getScreen<GameLayer>(ScreenName::Game)->isRunning()) startMatch();
    RecvStream stream;
    stream.append(reinterpret_cast<const char*>(data), size);
    stream.onRecvData([](std::string_view body) {
        deliver(body);
        return true;
    });
    stepFrames(kSettleFrames);
    return 0;
}
