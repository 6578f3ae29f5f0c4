// What each dialog looks like resting over the dimmed home screen. The pictures are written to
// screens/dialogs/ in the build folder for a person to look at; the test checks what a picture can
// show for certain: the screen behind is dimmed and the panel lies over it, undimmed.

#include "core/DataHolder.h"
#include "tests/ui/DialogFixture.h"
#include "ui/DialogFinishGame.h"
#include "ui/MessageDialogs.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

using testsupport::DialogFixture;
using testsupport::Picture;

const engine::Vec2 kPanelMargin{280, 200}; // inside every panel, clear of its texts and buttons
const engine::Vec2 kCoinGlow{290, 368};    // the coin packs' first card: the light behind its coins
constexpr float kStripWidth = 150;         // the screen's left edge, off every panel and its ribbons
constexpr float kNarrowStripWidth = 90;    // off the leaderboard, the widest panel

int brightness(engine::Color4B c) {
    return c.r + c.g + c.b;
}

// Mean brightness of the left strip: a sprite moving on the screen behind barely changes it.
double stripBrightness(const Picture& picture, float width) {
    constexpr float kStep = 8; // points between samples
    double sum = 0;
    int samples = 0;
    for (float x = 0; x < width; x += kStep)
        for (float y = 0; y < 768; y += kStep, ++samples)
            sum += brightness(picture.at(x, y));
    return sum / samples;
}

class DialogScreenshotsTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        std::filesystem::create_directories(folder());
        const std::string bare = folder() + "/no-dialog.png"; // the screen as it is without the dim
        ASSERT_TRUE(screenshot(bare));
        auto picture = testsupport::readPicture(bare);
        ASSERT_TRUE(picture);
        home = *picture;
    }
    static std::string folder() { return OREMARSH_BINARY_DIR "/screens/dialogs"; }

    // Opens the dialog, takes its picture and checks the dim and the panel.
    void shoot(const std::string& name, const std::function<void()>& open, float strip = kStripWidth,
               engine::Vec2 onPanel = kPanelMargin) {
        SCOPED_TRACE(name);
        open();
        const std::string path = folder() + "/" + name + ".png";
        ASSERT_TRUE(screenshot(path));
        auto shot = testsupport::readPicture(path);
        ASSERT_TRUE(shot);
        // 178 of 255 black over the screen leaves 30 % of its light.
        EXPECT_NEAR(stripBrightness(*shot, strip),
                    stripBrightness(home, strip) * (255 - DialogWidget::kDimOpacity) / 255, 4);
        EXPECT_GT(brightness(shot->at(onPanel)), brightness(home.at(onPanel)) / 2 + 40);
        mainScene().closeAllWidgets();
        step(kGoneFrames);
    }

    Picture home;
};

TEST_F(DialogScreenshotsTest, EveryDialogRestsWholeOverTheDimmedScreen) {
    mainScene()._alertText = "Your coins have arrived. Enjoy the mine!";
    shoot("alert", [&] { openDialog(3); });
    shoot("exit", [&] { openDialog(0); });
    shoot("reconnect", [&] { openDialog(6); });
    mainScene()._alertText = "The mine is closed for upgrades until 06:00 UTC. Thank you for your patience.";
    shoot("maintain", [&] { openDialog(8); });
    shoot("update", [&] { openDialog(9); });
    shoot("waiting-update", [&] { openDialog(10); });
    shoot("rate", [&] { openDialog(14); });
    shoot("leave-game", [&] { presentDialog(DialogLeaveGame::create()); });
    mainScene()._hasServerInfo = mainScene()._accessible = true;
    mainScene()._forceUpdate = 3; // the account dialogs' gate lets them through
    DataHolder::_userName.set("GOLDFINDER");
    DataHolder::_userPass = "secret";
    shoot("login", [&] { openDialog(1); });
    shoot("register", [&] { openDialog(2); });
    const std::vector<MTop> players = {
        {0, "GOLDFINDER", 412, 12, 37}, {0, "DIGGER", 398, 20, 55}, {0, "NUGGET", 377, 9, 61},
        {0, "PEBBLE", 301, 30, 80},     {0, "QUARTZ", 288, 14, 92}, {0, "MAGPIE", 260, 7, 100},
        {0, "BAO NGOC", 241, 3, 58},    {0, "ORE", 199, 21, 77},    {0, "SLATE", 150, 9, 64},
        {0, "FLINT", 149, 0, 150}};
    mainScene()._myTop = {57, "GOLDFINDER", 412, 12, 37};
    mainScene()._topPlayers.assign(players.begin(), players.begin() + 3);
    shoot("rank-3", [&] { openDialog(11); }, kNarrowStripWidth);
    mainScene()._topPlayers = players;
    shoot("rank-10", [&] { openDialog(11); }, kNarrowStripWidth);
    shoot("purchase-unknown", [&] { openDialog(7); }, kStripWidth, kCoinGlow);
    mainScene()._purchasePacks = {
        {"Handful\n$0.99", "X 1000"}, {"Pouch\n$2.99", "X 3000"}, {"Chest\n$5.99", "X 7000"}, {"Vault\n$9.99", "X 15000"}};
    shoot("purchase-offer", [&] { openDialog(7); }, kStripWidth, kCoinGlow);
    shoot("finish-win",
          [&] { presentDialog(DialogFinishGame::create("Goldfinder", 1250, "Digger", 830, "", "", 0)); });
    shoot("finish-draw",
          [&] { presentDialog(DialogFinishGame::create("", 0, "", 0, "Goldfinder", "Digger", 940)); });
}

} // namespace
