#include "tests/support/GameFixture.h"

#include "app/AppDelegate.h"
#include "core/AudioManager.h"
#include "core/DataHolder.h"
#include "core/GameConfig.h"
#include "core/LanguageManager.h"
#include "core/ResourceManager.h"
#include "engine/assets/FileUtils.h"
#include "engine/director/Director.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/Settings.h"
#include "scene/MainScene.h"
#include "tools/DevTool.h"

namespace testsupport {

namespace {
constexpr int kBootFrameLimit = 120;
} // namespace

void GameFixture::SetUp() {
    HeadlessFixture::SetUp();
    data_ = std::make_unique<testsupport::TempDirectory>();
    engine::FileUtils::getInstance().setAssetRoot(OREMARSH_BINARY_DIR "/assets");
    resetProcessState();
}

void GameFixture::TearDown() {
    HeadlessFixture::TearDown(); // ends the running scene, and with it the main scene
    app_.reset();
    data_.reset();
}

void GameFixture::resetProcessState() {
    DataHolder::reset();
    ResourceManager::getInstance().reset();
    AudioManager::SOUND_ENABLE = AudioManager::MUSIC_ENABLE = false;
    GameConfig::firstScreen.clear();
    DevToolConfig::reset();
    engine::Settings::getInstance().open(data_->path());
    engine::CredentialStore::getInstance().open(data_->path());
    LanguageManager::getInstance().reload();
}

void GameFixture::launch() {
    app_ = std::make_unique<AppDelegate>();
    director().setApplication(app_.get());
    ASSERT_TRUE(app_->applicationDidFinishLaunching());
}

void GameFixture::boot() {
    launch();
    for (int frame = 0; frame < kBootFrameLimit && !MainScene::getInstance(); ++frame)
        step();
    ASSERT_NE(MainScene::getInstance(), nullptr) << "the loading screen never handed over";
    step(); // the main scene's first frame: its posted closures have run
}

void GameFixture::restart() {
    director().resetForTests();
    app_.reset();
    resetProcessState();
    boot();
}

MainScene& GameFixture::mainScene() {
    MainScene* scene = MainScene::getInstance();
    EXPECT_NE(scene, nullptr);
    return *scene;
}

} // namespace testsupport
