#pragma once
// GameFixture: the whole game, booted headless from its built assets in a fresh data folder.
//
//   class HomeTest : public GameFixture {};
//   TEST_F(HomeTest, StartsOnHome) {
//       boot();                       // loading screen, then the main scene
//       EXPECT_EQ(mainScene().getCurLayerName(), "home");
//   }
//
// Every test starts from a fresh process state through the program's own start-up sequence
// (AppDelegate::setUpProcess): every static reset, the settings and credentials of its own temporary
// folder (kept across restart() to test what survives a restart), the built assets.
// Main thread only.

#include "app/AppDelegate.h"
#include "engine/director/Director.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/TempDirectory.h"

#include <memory>
#include <optional>

class MainScene;

namespace testsupport {

class GameFixture : public HeadlessFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Launches the game and steps until the main scene runs (a few frames); fails the test otherwise.
    void boot();
    // Ends the game and launches it again on the same data folder and web API, as a new process would.
    void restart();
    // Launches without stepping: the loading screen is the running scene.
    void launch();

    MainScene& mainScene();
    // The language the game starts in (as the program's --lang); set before SetUp.
    void startInLanguage(int lang) { language_ = lang; }
    // The game as a new player first starts it, offering the how-to-play pages; set before SetUp.
    // Without it the data folder starts with them seen, so a test sees the home screen as it is.
    void startAsNewPlayer() { newPlayer_ = true; }
    AppDelegate& app() { return *app_; }
    const std::filesystem::path& dataDir() const { return data_->path(); }

private:
    void setUpProcess(const std::string& apiUrl = "");

    std::unique_ptr<testsupport::TempDirectory> data_;
    std::unique_ptr<AppDelegate> app_;
    std::optional<int> language_; // none: the stored choice, else English
    bool newPlayer_ = false;
};

} // namespace testsupport
