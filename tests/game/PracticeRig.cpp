/*
 * Drives practice matches for tests by feeding input and stepping frames until the game reaches an
 * awaited state. Each trace line goes into one vector from before the boot on, and the counting
 * and searching helpers read it from a caller's index. play() must come first: aiming and waiting
 * work on the match it starts.
 */
#include "tests/game/PracticeRig.h"

#include "core/DataHolder.h"
#include "engine/platform/Trace.h"
#include "scene/MainScene.h"

#include <cmath>

void PracticeRig::SetUp() {
    GameFixture::SetUp();
    engine::Trace::setListener([this](const std::string& line) { trace.push_back(line); });
    boot();
}

void PracticeRig::TearDown() {
    // The listener captures this fixture, so it goes before the base class shuts the game down.
    engine::Trace::setListener(nullptr);
    GameFixture::TearDown();
}

GameLayerPractice& PracticeRig::layer() {
    return static_cast<GameLayerPractice&>(*mainScene().getLayer("pgame"));
}

MMap PracticeRig::mapOf(const std::vector<std::string>& entries, int seconds, int target) {
    MMap map{"", 2, seconds, target};
    // A backtick closes each entry, the last one included.
    for (const std::string& text : entries)
        map.layout += text + "`";
    return map;
}

std::string PracticeRig::entry(const std::string& id, engine::Vec2 position) {
    return id + "," + std::to_string(std::lround(position.x)) + "," + std::to_string(std::lround(position.y));
}

engine::Vec2 PracticeRig::along(int angle, float distance) {
    // Zero degrees points straight down and positive angles lean left: along(0, 300) is (640,
    // 293), along(90, 100) is (540, 593).
    const double r = angle * 3.14159265358979 / 180.0;
    return {float(kRest.x - distance * std::sin(r)), float(kRest.y - distance * std::cos(r))};
}

void PracticeRig::play(const MMap& map) {
    layer().setLevels({map});
    DataHolder::_practiceMap = 0;
    mainScene().showLayer("pgame");
    ASSERT_TRUE(stepUntil([this] { return layer().isRunning(); }));
}

void PracticeRig::shootAt(int angle) {
    ASSERT_TRUE(stepUntil([&] {
        return miner().isState(Miner::State::SWING) && miner().getAngle() == angle;
    })) << "the swing never passed "
        << angle;
    tap(kField.x, kField.y);
    step();
    ASSERT_TRUE(miner().isState(Miner::State::SHOOT));
}

bool PracticeRig::stepUntil(const std::function<bool()>& done) {
    for (int frame = 0; frame < kFrameLimit; ++frame) {
        // Tested before stepping, so a condition that already holds costs no frame.
        if (done()) return true;
        step();
    }
    ADD_FAILURE() << "gave up after " << kFrameLimit << " frames";
    return false;
}

void PracticeRig::waitForHookBack() {
    // Leaving SHOOT is awaited first; waiting only for PULL to be over would return at once while
    // the hook is still flying out.
    ASSERT_TRUE(stepUntil([this] { return !miner().isState(Miner::State::SHOOT); }));
    ASSERT_TRUE(stepUntil([this] { return !miner().isState(Miner::State::PULL); }));
}

void PracticeRig::waitForEnd() {
    ASSERT_TRUE(stepUntil([this] { return layer().isEnded(); }));
    step(); // the result dialog is asked for after the frame step that ended the match
}

Obj* PracticeRig::object(const std::string& id) {
    return layer().getMap().getObject(id);
}

int PracticeRig::count(const std::string& fragment, std::size_t from) const {
    int n = 0;
    for (std::size_t i = from; i < trace.size(); ++i)
        n += trace[i].find(fragment) != std::string::npos;
    return n;
}

int PracticeRig::sounds(const std::string& file, std::size_t from) const {
    return count("\"event\":\"sound\",\"file\":\"" + file + "\"", from);
}

std::size_t PracticeRig::find(const std::string& fragment, std::size_t from) const {
    for (std::size_t i = from; i < trace.size(); ++i)
        if (trace[i].find(fragment) != std::string::npos) return i;
    // The size stands for "not found", so compare with it before indexing.
    return trace.size();
}
