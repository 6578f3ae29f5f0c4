/*
 * Prepares each match test by pointing the file lookup at the built assets, loading the three
 * object sheets and turning effects on. The sound queries filter the call list kept by the silent
 * audio backend, so their answers cover what happened since that list was last cleared. Set-up
 * clears it last, and tear-down turns effects off again because that switch is static and would
 * outlast the test.
 */
#include "tests/game/MatchFixture.h"

#include "app/AppDelegate.h"
#include "core/AudioManager.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/director/Director.h"

namespace {
const std::string kAssetRoot = OREMARSH_BINARY_DIR "/assets";
}

void MatchFixture::SetUp() {
    HeadlessFixture::SetUp();
    AppDelegate::resetProcessState();
    // The root comes before the sheets, whose paths are relative to it.
    engine::FileUtils::getInstance().setAssetRoot(kAssetRoot);
    auto& frames = director().getSpriteFrameCache();
    for (const char* sheet :
         {"drawable/plists/objs0.plist", "drawable/plists/objs1.plist", "drawable/plists/objs2.plist"})
        ASSERT_TRUE(frames.addSpriteFramesWithFile(sheet)) << frames.lastError();
    AudioManager::SOUND_ENABLE = true;
    clearSounds();
}

void MatchFixture::TearDown() {
    AudioManager::SOUND_ENABLE = false;
    HeadlessFixture::TearDown();
}

engine::SilentAudioBackend& MatchFixture::audio() const {
    // The cast is to a reference, so another backend raises std::bad_cast instead of giving null.
    return dynamic_cast<engine::SilentAudioBackend&>(engine::AudioEngine::getInstance().backend());
}

std::vector<std::string> MatchFixture::playedSounds() const {
    std::vector<std::string> played;
    for (const auto& call : audio().calls()) {
        if (call.kind != engine::AudioCallKind::PlayEffect) continue;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. The extra 1 in the cut below drops the slash.
        const bool underRoot = call.path.rfind(kAssetRoot + "/", 0) == 0;
        played.push_back(underRoot ? call.path.substr(kAssetRoot.size() + 1) : call.path);
    }
    return played;
}

std::vector<int> MatchFixture::stoppedSounds() const {
    std::vector<int> stopped;
    for (const auto& call : audio().calls())
        if (call.kind == engine::AudioCallKind::StopEffect) stopped.push_back(call.id);
    return stopped;
}

void MatchFixture::clearSounds() {
    audio().clearCalls();
}

engine::Size MatchFixture::frameSize(const std::string& frameName) const {
    auto* frame = engine::Director::getInstance().getSpriteFrameCache().getSpriteFrameByName(frameName);
    EXPECT_NE(frame, nullptr) << frameName;
    // EXPECT_NE does not leave the function, so a missing frame still needs a size to return.
    return frame ? frame->getOriginalSize() : engine::Size();
}
