#include "tests/support/GameFixture.h"

#include "app/AppDelegate.h"
#include "core/GameConfig.h"
#include "core/SettingsKeys.h"
#include "engine/platform/Settings.h"
#include "engine/director/Director.h"
#include "scene/MainScene.h"

namespace testsupport {

namespace {
constexpr int kBootFrameLimit = 120;
} // namespace

void GameFixture::SetUp() {
    HeadlessFixture::SetUp();
    data_ = std::make_unique<testsupport::TempDirectory>();
    setUpProcess();
    if (!newPlayer_) engine::Settings::getInstance().setBoolForKey(settings::kHelpSeen, true);
}

void GameFixture::TearDown() {
    HeadlessFixture::TearDown(); // ends the running scene, and with it the main scene
    app_.reset();
    data_.reset();
}

// The program's own start-up sequence, on the test's data folder and the built assets. `apiUrl` is
// what a restarted program would be given again.
void GameFixture::setUpProcess(const std::string& apiUrl) {
    ProcessSetup setup;
    setup.assetsDir = OREMARSH_BINARY_DIR "/assets";
    setup.dataDir = data_->path();
    setup.apiUrl = apiUrl;
    setup.language = language_;
    AppDelegate::setUpProcess(setup);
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
    setUpProcess(GameConfig::apiBaseUrl);
    boot();
}

MainScene& GameFixture::mainScene() {
    MainScene* scene = MainScene::getInstance();
    EXPECT_NE(scene, nullptr);
    return *scene;
}

} // namespace testsupport
