// Start-up: the loading screen, its hand-over to the main scene, and the session it loads.

#include "core/AudioManager.h"
#include "core/DataHolder.h"
#include "core/GameConfig.h"
#include "core/LanguageManager.h"
#include "core/ResourceManager.h"
#include "core/SettingsKeys.h"
#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "engine/platform/Settings.h"
#include "engine/platform/Trace.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "scene/MainScene.h"
#include "tests/support/Files.h"
#include "tests/support/GameFixture.h"
#include "tools/DevTool.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

using testsupport::GameFixture;

class StartupTest : public GameFixture {};

TEST_F(StartupTest, LoadingRequestsElevenImagesAndHandsOverOnceAfterAll) {
    int handOvers = 0;
    engine::Trace::setListener([&](const std::string& line) {
        if (line.find("\"event\":\"screen\"") != std::string::npos) ++handOvers;
    });
    launch();
    auto& resources = ResourceManager::getInstance();
    EXPECT_EQ(resources.getRequestedCount(), 11); // all issued before the first frame
    EXPECT_EQ(MainScene::getInstance(), nullptr);
    int framesSinceAllLoaded = 0;
    for (int frame = 0; frame < 120 && !MainScene::getInstance(); ++frame) {
        step();
        if (resources.getLoadedCount() == 11) ++framesSinceAllLoaded;
    }
    ASSERT_NE(MainScene::getInstance(), nullptr);
    // The last image arrives in a frame's posted step; the next frame's check asks for the main scene,
    // which runs from the frame after.
    EXPECT_EQ(framesSinceAllLoaded, 2);
    EXPECT_EQ(resources.getLoadedCount(), 11);
    EXPECT_EQ(resources.getFrameFiles().size(), 3u);
    step(30); // the check stays true for many frames: still one main scene, one first screen
    EXPECT_EQ(handOvers, 1);
    engine::Trace::setListener(nullptr);
}

class JapaneseStartupTest : public GameFixture {
protected:
    void SetUp() override {
        startInLanguage(LanguageManager::kJapanese);
        GameFixture::SetUp();
    }
    void TearDown() override {
        GameFixture::TearDown();
        LanguageManager::choose(LanguageManager::kEnglish);
    }
};

// The word under the loading logo is the game's, in the player's language (the picture has none).
TEST_F(JapaneseStartupTest, TheLoadingScreenSaysLoadingInThePlayersLanguage) {
    launch();
    step();
    const engine::Scene* loading = engine::Director::getInstance().getRunningScene();
    ASSERT_NE(loading, nullptr);
    const std::string word = LanguageManager::getString("txt_loading");
    ASSERT_EQ(word, "読み込み中...");
    bool shown = false;
    std::vector<const engine::Node*> nodes{loading};
    while (!nodes.empty() && !shown) {
        const engine::Node* node = nodes.back();
        nodes.pop_back();
        const auto* label = dynamic_cast<const engine::Label*>(node);
        shown = label && label->isVisible() && label->getString() == word;
        for (const auto& child : node->getChildren()) nodes.push_back(child.get());
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(MainScene::getInstance(), nullptr) << "still loading";
}

TEST_F(StartupTest, BackgroundDuringLoadingHoldsTheHandOverUntilForeground) {
    launch();
    director().enterBackground();
    EXPECT_TRUE(DataHolder::is_hide);
    step(60); // images arrive on the loader thread, but no frame step runs
    EXPECT_EQ(MainScene::getInstance(), nullptr);
    director().enterForeground();
    EXPECT_FALSE(DataHolder::is_hide);
    for (int frame = 0; frame < 60 && !MainScene::getInstance(); ++frame)
        step();
    EXPECT_NE(MainScene::getInstance(), nullptr);
}

TEST_F(StartupTest, FirstStartLoadsTheDefaults) {
    boot();
    EXPECT_EQ(DataHolder::_practice.coin, 300);
    EXPECT_EQ(DataHolder::_practice.bomb, 1);
    EXPECT_FALSE(DataHolder::_practice.solution || DataHolder::_practice.strength ||
                 DataHolder::_practice.clover);
    EXPECT_EQ(DataHolder::_practice.name, "Miner");
    EXPECT_EQ(DataHolder::_practiceMap, 0);
    EXPECT_TRUE(AudioManager::SOUND_ENABLE);
    EXPECT_TRUE(AudioManager::MUSIC_ENABLE);
    EXPECT_EQ(DataHolder::_countRate, 1);
    EXPECT_EQ(engine::Settings::getInstance().getIntegerForKey(settings::kCountRate, 99), 1);
}

TEST_F(StartupTest, LaunchCounterCountsRestartsUnlessNeverAskAgain) {
    boot();
    restart();
    EXPECT_EQ(DataHolder::_countRate, 2);
    engine::Settings::getInstance().setIntegerForKey(settings::kCountRate, -1);
    restart();
    EXPECT_EQ(DataHolder::_countRate, -1);
    restart();
    EXPECT_EQ(DataHolder::_countRate, -1);
    EXPECT_EQ(engine::Settings::getInstance().getIntegerForKey(settings::kCountRate, 0), -1);
}

TEST_F(StartupTest, SoundOffSurvivesARestartAndKeepsMusicSilent) {
    boot();
    AudioManager::toggleSound();
    EXPECT_FALSE(AudioManager::SOUND_ENABLE);
    restart();
    EXPECT_FALSE(AudioManager::SOUND_ENABLE);
    EXPECT_FALSE(AudioManager::MUSIC_ENABLE);
    EXPECT_EQ(AudioManager::playSound("raw/so-button.mp3", 1.0f, false), engine::AudioEngine::kInvalidId);
    director().enterBackground();
    director().enterForeground(); // resumes no music while music is off
    EXPECT_FALSE(engine::AudioEngine::getInstance().isMusicPlaying());
}

// What a run changed and did not store is gone after a restart, whoever owns it: the start-up sequence
// resets every owner's statics, so the game fixture starts from the same state as the program.
TEST_F(StartupTest, ARestartKeepsOnlyWhatWasStored) {
    boot();
    DataHolder::_signature.set("token");
    DataHolder::_roomNumber.set("042");
    DataHolder::_purchaseMoney = 3;
    DataHolder::_practice.coin = 999; // not saved
    GameConfig::storePageUrl = "https://elsewhere.example";
    GameConfig::firstScreen = "room";
    DevToolConfig::tool = DevTool::Editor;
    restart();
    EXPECT_EQ(DataHolder::_signature.get(), "");
    EXPECT_EQ(DataHolder::_roomNumber.get(), "");
    EXPECT_EQ(DataHolder::_purchaseMoney, 0);
    EXPECT_EQ(DataHolder::_practice.coin, 300);
    EXPECT_EQ(GameConfig::storePageUrl, GameConfig::kDefaultStorePageUrl);
    EXPECT_EQ(GameConfig::firstScreen, "");
    EXPECT_EQ(DevToolConfig::tool, DevTool::None);
    EXPECT_EQ(mainScene().getCurLayerName(), "home");
}

TEST_F(StartupTest, PracticeKeysAndPasswordPersistWhereTheyBelong) {
    boot();
    DataHolder::_practice.coin = 1234;
    DataHolder::_practice.clover = true;
    DataHolder::savePractice();
    DataHolder::savePassword("s3cret-pass");
    restart();
    EXPECT_EQ(DataHolder::_practice.coin, 1234);
    EXPECT_TRUE(DataHolder::_practice.clover);
    EXPECT_EQ(DataHolder::_userPass, "s3cret-pass");
    const std::string settingsText = testsupport::readFile(engine::Settings::getInstance().path());
    EXPECT_EQ(settingsText.find("s3cret-pass"), std::string::npos);
    EXPECT_EQ(settingsText.find("pass_word"), std::string::npos);
}

TEST(RoomNumberTest, PadsToThreeDigits) {
    const std::pair<const char*, const char*> cases[] = {
        {"7", "007"}, {"42", "042"}, {"123", "123"}, {"1234", "1234"}, {"", ""}};
    for (auto [in, out] : cases)
        EXPECT_EQ(DataHolder::formatRoomNumber(in), out) << in;
}

} // namespace
