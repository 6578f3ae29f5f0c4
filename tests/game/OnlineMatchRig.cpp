/*
 * Plays the server's side of a two-player match by delivering its events as JSON texts, and the
 * player's side through taps. A match is set up first, then started, and control returns to the
 * test once the game runs. The waiting helpers all go through stepUntil, so they share its frame
 * limit.
 */
#include "OnlineMatchRig.h"

#include "scene/MainScene.h"

namespace {
const engine::Vec2 kField{640, 200}; // a tap here hits no button

// Joins the texts as JSON strings, {"c1,3,4", "e2,5,6"} giving "c1,3,4","e2,5,6". Nothing is
// escaped, so entries must not contain quotes or backslashes.
std::string quoted(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& t : texts) out += (out.empty() ? "\"" : ",\"") + t + "\"";
    return out;
}
} // namespace

void OnlineMatchRig::play(const std::vector<std::string>& map, int seat, int swingFactor, int seconds) {
    connect("alice");
    // The player list is sent in seat order, so alice's entry comes second when she sits at seat
    // 1. The other seat is 1 - seat, which limits seat to 0 or 1.
    const std::string alice = std::to_string(seat) + ",alice,2,5";
    const std::string bob = std::to_string(1 - seat) + ",bob,0,7";
    deliver({R"({"s":[1000,2,false,false,false,5,1,3]})",
             R"({"r":100,"d":[")" + (seat == 0 ? alice + "\",\"" + bob : bob + "\",\"" + alice) + "\"]}",
             R"({"r":109,"d":["7"]})", R"({"h":3})"});
    startMatch(map, swingFactor, seconds);
}

void OnlineMatchRig::startMatch(const std::vector<std::string>& map, int swingFactor, int seconds) {
    deliver({R"({"r":200,"d":[)" + std::to_string(swingFactor) + "," + std::to_string(seconds) + "]}",
             R"({"r":201,"d":[)" + quoted(map) + "]}"});
    deliver(R"({"r":203})");
    ASSERT_TRUE(stepUntil([this] { return game().isRunning(); }));
}

GameLayer& OnlineMatchRig::game() {
    return *static_cast<GameLayer*>(mainScene().getLayer("game"));
}

bool OnlineMatchRig::stepUntil(const std::function<bool()>& done) {
    // The condition is tested before each step, so one that already holds costs no frame.
    for (int frame = 0; frame < kFrameLimit; ++frame) {
        if (done()) return true;
        step();
    }
    ADD_FAILURE() << "gave up after " << kFrameLimit << " frames";
    return false;
}

void OnlineMatchRig::tapAtAngle(int angle) {
    Miner& me = *game().getMe();
    ASSERT_TRUE(stepUntil([&] { return me.isState(Miner::State::SWING) && me.getAngle() == angle; }));
    tap(kField.x, kField.y);
    step();
}

void OnlineMatchRig::waitForHookBack(int seat) {
    Miner& m = miner(seat);
    // The hook must first be seen out, or one still at rest would end the wait at once. WAIT does
    // not count as out.
    ASSERT_TRUE(stepUntil([&] { return m.isState(Miner::State::SHOOT) || m.isState(Miner::State::PULL); }));
    ASSERT_TRUE(stepUntil([&] { return m.isState(Miner::State::SWING); }));
}

std::vector<std::string> OnlineMatchRig::requestsCoded(int code) const {
    std::vector<std::string> found;
    const std::string prefix = "{\"r\":" + std::to_string(code);
    // The character after the code must end the number, otherwise asking for 20 would also find
    // requests coded 200.
    for (const std::string& request : server.requests())
        if (request.rfind(prefix, 0) == 0 && (request[prefix.size()] == ',' || request[prefix.size()] == '}'))
            found.push_back(request);
    return found;
}
