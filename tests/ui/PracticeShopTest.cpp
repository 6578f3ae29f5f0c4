// The practice shop through its real buttons: buying and giving back the three one-match items,
// bombs, the owned look, the sound switch, go and back, and what of the practice record is stored
// when — leaving the shop, leaving the match, or neither (the game closed) — seen across a restart.

#include "core/AudioManager.h"
#include "core/DataHolder.h"
#include "core/LanguageManager.h"
#include "core/ResourceManager.h"
#include "engine/platform/Settings.h"
#include "engine/platform/Trace.h"
#include "game/GameLayerPractice.h"
#include "game/ShopLayerPractice.h"
#include "scene/MainScene.h"
#include "tests/support/GameFixture.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Item = ShopLayerPractice::ShopItem;
// The animation tests turn durations into frame counts with this; at 60 frames a second `4 *
// kFramesPerSecond` is 240 frames.
constexpr int kFramesPerSecond = 60;

// Shared ground for the shop tests. They press real buttons, then compare three things: the
// practice record in memory, the stored settings, and the trace lines produced since a remembered
// index.
class PracticeShopTest : public testsupport::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Installed before `boot()` so that start-up lines are recorded too. The callback captures
        // `this`, so it must not outlive the fixture.
        engine::Trace::setListener([this](const std::string& line) { trace.push_back(line); });
        boot();
        step(4 * kFramesPerSecond); // the start-up toast ("no response" offline) has come and gone
        // These flags are static, so they are set after start-up to give each test the same
        // beginning whatever an earlier test or the stored setting left in them.
        AudioManager::SOUND_ENABLE = AudioManager::MUSIC_ENABLE = true;
    }
    // The listener goes first: it writes into `trace`, which dies with this object, and a callback
    // left installed would write through a dangling pointer.
    void TearDown() override {
        engine::Trace::setListener(nullptr);
        GameFixture::TearDown();
    }

    // The layer is looked up by name at each call, so a test that has called `restart()` gets the
    // current scene's layer. The cast is unchecked: the name must belong to a layer of exactly
    // this kind.
    ShopLayerPractice& shop() { return static_cast<ShopLayerPractice&>(*mainScene().getLayer("pshop")); }
    GameLayerPractice& match() { return static_cast<GameLayerPractice&>(*mainScene().getLayer("pgame")); }

    // Enters the shop the way the home screen's practice button does, with `coins` to spend.
    void openShop(int coins) {
        // The amount goes into the record in memory only, not into the settings, and before the
        // layer is shown. Tests that look at "p_coin" depend on this.
        DataHolder::_practice.coin = coins;
        openShop();
    }
    // Keeps the record as it stands, for second visits and visits after a restart. A failed ASSERT
    // here ends only this helper, and the calling test runs on.
    void openShop() {
        mainScene().showLayer("pshop");
        step();
        ASSERT_TRUE(mainScene().isInCurLayer("pshop"));
    }
    // A tap on the middle of `button` where it is on screen now, dispatched in the next frame.
    void tapOn(const engine::Node& button) {
        // The bounding box is in the parent's coordinates, so the parent does the conversion to
        // world space. Measuring at the time of the tap also finds an owned item wherever its bob
        // has taken it.
        const engine::Rect box = button.getBoundingBox();
        const engine::Vec2 centre = button.getParent()->convertToWorldSpace({box.midX(), box.midY()});
        tap(centre.x, centre.y);
    }
    // The same tap and the frame that handles it.
    void press(const engine::Node& button) {
        tapOn(button);
        step();
    }
    void pressItem(Item item) { press(shop().getItemButton(item)); }
    // Leaves the shop through its back button (and the interstitial draw that comes with it).
    void backHome() {
        press(shop().getBackButton());
        step();
        ASSERT_TRUE(mainScene().isInCurLayer("home"));
    }

    // Counts lines, not occurrences: a line holding the fragment twice still adds one. Tests pass
    // a `trace.size()` taken just before an action as `from`, so earlier lines don't count.
    int count(const std::string& fragment, std::size_t from = 0) const {
        int n = 0;
        for (std::size_t i = from; i < trace.size(); ++i)
            n += trace[i].find(fragment) != std::string::npos;
        return n;
    }
    // The closing quote is part of the fragment, so a longer file name that merely begins with
    // `file` does not match.
    int sounds(const std::string& file, std::size_t from = 0) const {
        return count("\"event\":\"sound\",\"file\":\"" + file + "\"", from);
    }
    // The text is fetched through LanguageManager instead of being written out, so the count holds
    // in whichever language is active.
    int notEnoughToasts(std::size_t from = 0) const {
        return count("\"event\":\"toast\",\"text\":\"" + LanguageManager::getString("txt_not_enough_coin") +
                         "\"",
                     from);
    }
    static engine::Settings& store() { return engine::Settings::getInstance(); }

    // Grows for the whole test, across `restart()` as well; nothing in this class clears it, so
    // remembered indexes stay valid.
    std::vector<std::string> trace;
};

// Reads the record itself, not the card, so a test can check the two separately. The final return
// serves only a value outside the three enumerators.
bool owns(Item item) {
    const MPlayer& practice = DataHolder::_practice;
    switch (item) {
    case Item::Strength:
        return practice.strength;
    case Item::Clover:
        return practice.clover;
    case Item::Solution:
        return practice.solution;
    }
    return false;
}

// --- buying ---

struct PriceCase {
    // Becomes the suffix of the generated test's name, so it must be unique in the suite and made
    // of letters, digits or underscores.
    const char* name;
    Item item;
    int price;
    int alertsWhenShort; // the toast plays one; clover and solution add their own
};

// Adds only the parameter interface, because PracticeShopTest already brings the test base class;
// deriving from TestWithParam as well would bring in a second one.
class PracticeShopPriceTest : public PracticeShopTest, public ::testing::WithParamInterface<PriceCase> {};

// One coin short is refused with the toast and changes nothing; the exact price buys it and leaves 0.
TEST_P(PracticeShopPriceTest, OneCoinShortIsRefusedAndTheExactPriceBuysTheItem) {
    const PriceCase& c = GetParam();
    // For the clover this opens with 199 coins against a price of 200.
    openShop(c.price - 1);
    std::size_t mark = trace.size();
    pressItem(c.item);
    step(); // the toast is posted
    EXPECT_EQ(notEnoughToasts(mark), 1);
    EXPECT_EQ(sounds("raw/so-has-alert.mp3", mark), c.alertsWhenShort);
    EXPECT_EQ(sounds("raw/so-item-select.mp3", mark), 0);
    EXPECT_FALSE(owns(c.item));
    EXPECT_EQ(DataHolder::_practice.coin, c.price - 1);
    EXPECT_FALSE(shop().getItemCard(c.item).getStatus());

    // The coins are changed while the shop stays open, so the second press must read the record
    // afresh. The same item is then bought without another visit, and the label must follow down
    // to "0".
    DataHolder::_practice.coin = c.price;
    mark = trace.size();
    pressItem(c.item);
    EXPECT_EQ(sounds("raw/so-item-select.mp3", mark), 1);
    EXPECT_TRUE(owns(c.item));
    EXPECT_EQ(DataHolder::_practice.coin, 0);
    EXPECT_EQ(shop().getCoinsLabel().getString(), "0");
    EXPECT_TRUE(shop().getItemCard(c.item).getStatus());
    EXPECT_FALSE(shop().getItemCard(c.item).getPriceTag().isVisible());
}

// The strength's refusal gives one alert, the toast's; the clover's and the solution's give two,
// their own and the toast's.
INSTANTIATE_TEST_SUITE_P(Items, PracticeShopPriceTest,
                         ::testing::Values(PriceCase{"Strength", Item::Strength, 500, 1},
                                           PriceCase{"Clover", Item::Clover, 200, 2},
                                           PriceCase{"Solution", Item::Solution, 350, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The coins go 500, 0, 500 for the strength, then 150 after buying the solution at 350, and 150 +
// 350 = 500 once it is given back on the second visit.
TEST_F(PracticeShopTest, PressingAnOwnedItemGivesTheWholePriceBackOnThisVisitOrALaterOne) {
    openShop(500);
    pressItem(Item::Strength);
    ASSERT_TRUE(DataHolder::_practice.strength);
    std::size_t mark = trace.size();
    pressItem(Item::Strength);
    EXPECT_FALSE(DataHolder::_practice.strength);
    EXPECT_EQ(DataHolder::_practice.coin, 500);
    EXPECT_EQ(shop().getCoinsLabel().getString(), "500");
    // Giving back plays the ordinary button click, not the item-select sound of a purchase, so the
    // two outcomes can be told apart in the trace.
    EXPECT_EQ(sounds("raw/so-button.mp3", mark), 1);
    EXPECT_FALSE(shop().getItemCard(Item::Strength).getStatus());
    EXPECT_TRUE(shop().getItemCard(Item::Strength).getPriceTag().isVisible());

    // Bought, then home and back: still owned, shown owned, and still given back in full.
    pressItem(Item::Solution);
    backHome();
    openShop();
    EXPECT_TRUE(shop().getItemCard(Item::Solution).getStatus());
    EXPECT_FALSE(shop().getItemCard(Item::Strength).getStatus());
    pressItem(Item::Solution);
    EXPECT_FALSE(DataHolder::_practice.solution);
    EXPECT_EQ(DataHolder::_practice.coin, 500);
}

// The bob takes one second up and one second down, starting from kSelectedY, and the frame counts
// below are measured against that cycle.
TEST_F(PracticeShopTest, AnOwnedItemBobsAboveItsRestingPlaceUntilGivenBack) {
    openShop(200);
    auto& clover = shop().getItemButton(Item::Clover);
    ASSERT_FLOAT_EQ(clover.getPosition().y, ShopLayerPractice::kUnselectedY);
    pressItem(Item::Clover); // the bob takes its first 1/60 s in the frame of the press
    EXPECT_NEAR(clover.getPosition().y, ShopLayerPractice::kSelectedY + ShopLayerPractice::kBobHeight / 60,
                0.01);
    // The press already used one frame, so 59 more make 60: a full second, the top of the bob.
    step(kFramesPerSecond - 1);
    EXPECT_NEAR(clover.getPosition().y, ShopLayerPractice::kSelectedY + ShopLayerPractice::kBobHeight, 0.01);
    step(kFramesPerSecond);
    EXPECT_NEAR(clover.getPosition().y, ShopLayerPractice::kSelectedY, 0.01);
    step(kFramesPerSecond / 2); // halfway up: the give-back must not leave it there
    pressItem(Item::Clover);
    // A whole second is allowed to pass so that a bob still running would have moved the button
    // off its resting height by now. The action count then confirms that nothing is left running.
    step(kFramesPerSecond);
    EXPECT_FLOAT_EQ(clover.getPosition().y, ShopLayerPractice::kUnselectedY);
    EXPECT_EQ(clover.getNumberOfRunningActions(), 0u);
}

TEST_F(PracticeShopTest, BombsAreCountedOnTheCardForThisVisitAndKeptAfterIt) {
    DataHolder::_practice.bomb = 1;
    // Pays for exactly three bombs and leaves 149, one short of a fourth at 150.
    openShop(3 * ShopLayerPractice::kBombPrice + 149);
    // With none bought the label is empty, not "x0".
    EXPECT_EQ(shop().getBombsBoughtLabel().getString(), "");
    for (int i = 0; i < 3; ++i)
        press(shop().getBombButton());
    EXPECT_EQ(shop().getBombsBoughtLabel().getString(), "x3");
    EXPECT_EQ(shop().getBombsLabel().getString(), "4");
    EXPECT_EQ(shop().getCoinsLabel().getString(), "149");
    EXPECT_EQ(sounds("raw/so-item-select.mp3"), 3);

    std::size_t mark = trace.size();
    press(shop().getBombButton()); // 149 coins: one short
    step();
    EXPECT_EQ(notEnoughToasts(mark), 1);
    EXPECT_EQ(sounds("raw/so-has-alert.mp3", mark), 2); // its own and the toast's
    EXPECT_EQ(DataHolder::_practice.bomb, 4);
    EXPECT_EQ(shop().getBombsBoughtLabel().getString(), "x3");

    backHome();
    openShop();
    // The bought count belongs to one visit and starts again at zero, while the total of 4 (1 held
    // + 3 bought) carries over.
    EXPECT_EQ(shop().getBombsBoughtLabel().getString(), "");
    EXPECT_EQ(shop().getBombsBought(), 0);
    EXPECT_EQ(shop().getBombsLabel().getString(), "4");
}

// --- what is stored, and when ---

TEST_F(PracticeShopTest, LeavingTheShopStoresTheWholeRecordAndItSurvivesARestart) {
    // The shop changes none of these three. They are set to different values so that a result
    // missing from the store, or saved under another's key, would show.
    DataHolder::_practice.win = 3;
    DataHolder::_practice.draw = 2;
    DataHolder::_practice.lose = 1;
    openShop(1000);
    pressItem(Item::Strength);
    pressItem(Item::Clover);
    press(shop().getBombButton());
    // The default of -1 can't be a real amount, so getting it back proves that the key was never
    // written.
    EXPECT_EQ(store().getIntegerForKey("p_coin", -1), -1) << "nothing is stored while the shop is open";

    backHome();
    // 1000 - 500 - 200 - 150 leaves 150, and the bomb bought joins the one a fresh record starts
    // with.
    EXPECT_EQ(store().getIntegerForKey("p_coin", -1), 150);
    EXPECT_EQ(store().getIntegerForKey("p_bomb", -1), 2);
    EXPECT_EQ(store().getIntegerForKey("p_win", -1), 3);
    EXPECT_EQ(store().getIntegerForKey("p_draw", -1), 2);
    EXPECT_EQ(store().getIntegerForKey("p_lose", -1), 1);
    EXPECT_TRUE(store().getBoolForKey("p_strength", false));
    EXPECT_TRUE(store().getBoolForKey("p_clover", false));
    // Each default is the opposite of the expected value, here true for an expected false, so a
    // key that was never written fails the check instead of passing by luck.
    EXPECT_FALSE(store().getBoolForKey("p_solution", true));

    restart();
    const MPlayer& practice = DataHolder::_practice;
    EXPECT_EQ(practice.coin, 150);
    EXPECT_EQ(practice.bomb, 2);
    EXPECT_TRUE(practice.strength && practice.clover && !practice.solution);
    openShop();
    EXPECT_TRUE(shop().getItemCard(Item::Strength).getStatus());
    EXPECT_TRUE(shop().getItemCard(Item::Clover).getStatus());
    EXPECT_FALSE(shop().getItemCard(Item::Solution).getStatus());
    EXPECT_EQ(shop().getCoinsLabel().getString(), "150");
    EXPECT_EQ(shop().getBombsLabel().getString(), "2");
    const PlayerInfo& card = shop().getPlayerCard();
    EXPECT_EQ(card.getNameLabel().getString(), "Miner");
    EXPECT_EQ(card.getWinsLabel().getString(), "3");
    EXPECT_EQ(card.getDrawsLabel().getString(), "2");
    EXPECT_EQ(card.getLossesLabel().getString(), "1");
}

// Nothing has been stored, so the 300 coins and 1 bomb after the restart are a fresh record's
// starting values. The visit opens with the same 300, so the result reads as the purchases being
// undone.
TEST_F(PracticeShopTest, ClosingTheGameInTheShopLosesThatVisitsPurchases) {
    openShop(300);
    press(shop().getBombButton());
    pressItem(Item::Clover);
    restart();
    EXPECT_EQ(DataHolder::_practice.coin, 300);
    EXPECT_EQ(DataHolder::_practice.bomb, 1);
    EXPECT_FALSE(DataHolder::_practice.clover);
}

TEST_F(PracticeShopTest, GoStartsTheMatchAndItsItemsEndWhenTheMatchScreenIsLeft) {
    openShop(500);
    pressItem(Item::Strength);
    std::size_t mark = trace.size();
    press(shop().getGoButton());
    step();
    EXPECT_EQ(sounds("raw/so-button.mp3", mark), 1);
    EXPECT_TRUE(mainScene().isInCurLayer("pgame"));
    EXPECT_FALSE(shop().isVisible());
    EXPECT_TRUE(store().getBoolForKey("p_strength", false)) << "stored as the shop was left";
    EXPECT_FLOAT_EQ(match().getMiner().getPullStrength(), Miner::kStrongStrength);

    // Showing the shop is itself what leaves the match. The item is cleared in memory and in the
    // store, and its price is not refunded: the coins stay at 0.
    openShop(); // as the pause dialog's replay does: the match screen is left
    EXPECT_FALSE(DataHolder::_practice.strength);
    EXPECT_FALSE(store().getBoolForKey("p_strength", true));
    EXPECT_EQ(store().getIntegerForKey("p_coin", -1), 0);
    EXPECT_FALSE(shop().getItemCard(Item::Strength).getStatus());
    EXPECT_FLOAT_EQ(shop().getItemButton(Item::Strength).getPosition().y, ShopLayerPractice::kUnselectedY);
}

// A level with a coin bag straight below the hook, and a stone far off so the match goes on after it.
MMap coinBagLevel() {
    return MMap{"o0,640,293`b0,100,100`", 2, 60, 1000};
}

TEST_F(PracticeShopTest, ACoinBagCaughtWithCloverPaysDoubleAndIsStoredWhenTheMatchScreenIsLeft) {
    // The level list must be in place before Go starts the match; map 0 is its only entry.
    match().setLevels({coinBagLevel()});
    DataHolder::_practiceMap = 0;
    openShop(200);
    pressItem(Item::Clover);
    press(shop().getGoButton());
    step();
    // Checks before each frame and gives up after 20 seconds of game time (1200 frames), so a
    // state that never comes fails the test instead of hanging it. `done` runs once more for the
    // result, so it must have no side effects.
    const auto stepUntil = [this](const std::function<bool()>& done) {
        for (int frame = 0; frame < 20 * kFramesPerSecond && !done(); ++frame)
            step();
        return done();
    };
    Miner& miner = match().getMiner();
    // Angle 0 is the hook pointing straight down, where the bag lies. The tap must follow at once,
    // since further frames would swing the hook away.
    ASSERT_TRUE(stepUntil([&] { return miner.isState(Miner::State::SWING) && miner.getAngle() == 0; }));
    tap(640, 200);
    step();
    // PULL has to be awaited before SWING. The miner was swinging when the tap was made, so
    // waiting for SWING alone could succeed before the hook had gone anywhere.
    ASSERT_TRUE(stepUntil([&] { return miner.isState(Miner::State::PULL); }));
    ASSERT_TRUE(stepUntil([&] { return miner.isState(Miner::State::SWING); }));
    // The clover used up all 200 coins, so the 600 comes entirely from the bag: 300, doubled.
    EXPECT_EQ(DataHolder::_practice.coin, 600);
    EXPECT_EQ(store().getIntegerForKey("p_coin", -1), 0) << "the match stores nothing while it runs";

    openShop();
    EXPECT_EQ(store().getIntegerForKey("p_coin", -1), 600);
    EXPECT_FALSE(store().getBoolForKey("p_clover", true));
    restart();
    EXPECT_EQ(DataHolder::_practice.coin, 600);
    EXPECT_FALSE(DataHolder::_practice.clover);
}

// --- back and sound ---

// The first seed from 1 on whose first draw does (or does not) ask for an interstitial.
unsigned seedWhoseFirstDrawAdvertises(bool advertises) {
    // Trying a seed reseeds the global generator and uses up its first number, so the caller must
    // call `srand` again with the result. Remainders 50 to 99 count as asking, half of the range.
    for (unsigned seed = 1;; ++seed) {
        std::srand(seed);
        if ((std::rand() % 100 >= 50) == advertises) return seed;
    }
}

// One way of going back, by key or by the shop's button, paired with the outcome wanted from the
// draw.
struct BackCase {
    const char* name;
    bool byKey;
    bool advertises;
};

class PracticeShopBackTest : public PracticeShopTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(PracticeShopBackTest, BackReturnsHomeStoringTheRecordWithAnInterstitialOnHalfTheDraws) {
    const BackCase& c = GetParam();
    openShop(300);
    const unsigned seed = seedWhoseFirstDrawAdvertises(c.advertises);
    std::size_t mark = trace.size();
    std::srand(seed); // the button's draw is the next frame's first
    if (c.byKey)
        back();
    else
        tapOn(shop().getBackButton());
    step(2);
    EXPECT_TRUE(mainScene().isInCurLayer("home"));
    EXPECT_FALSE(shop().isVisible());
    EXPECT_EQ(sounds("raw/so-button.mp3", mark), 1);
    EXPECT_EQ(count("\"method\":\"showIntertitial\"", mark), c.advertises ? 1 : 0);
    EXPECT_EQ(store().getIntegerForKey("p_coin", -1), 300);
}

INSTANTIATE_TEST_SUITE_P(Ways, PracticeShopBackTest,
                         ::testing::Values(BackCase{"ButtonWithAdvert", false, true},
                                           BackCase{"ButtonWithout", false, false},
                                           BackCase{"KeyWithAdvert", true, true},
                                           BackCase{"KeyWithout", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Toggle index 0 means on and 1 means off; one press switches sound and music together.
TEST_F(PracticeShopTest, SoundSwitchClicksBeforeTurningOffAndItsStateSurvivesARestart) {
    openShop(300);
    auto& toggle = shop().getSoundToggle();
    ASSERT_EQ(toggle.getSelectedIndex(), 0u);
    std::size_t mark = trace.size();
    press(toggle);
    EXPECT_FALSE(AudioManager::SOUND_ENABLE);
    EXPECT_FALSE(AudioManager::MUSIC_ENABLE);
    EXPECT_EQ(toggle.getSelectedIndex(), 1u);
    EXPECT_FALSE(store().getBoolForKey("sound_en", true));
    // The click is heard although sound ends up off, so it must be played before the flag changes.
    // Switching back on has the opposite result further down: no click.
    EXPECT_EQ(sounds("raw/so-button.mp3", mark), 1);
    EXPECT_EQ(count("\"event\":\"music\",\"action\":\"pause\"", mark), 1);

    restart();
    EXPECT_FALSE(AudioManager::SOUND_ENABLE);
    openShop();
    // The toggle is fetched again because the reference taken above belongs to the scene from
    // before the restart.
    EXPECT_EQ(shop().getSoundToggle().getSelectedIndex(), 1u);
    mark = trace.size();
    press(shop().getSoundToggle());
    EXPECT_TRUE(AudioManager::SOUND_ENABLE && AudioManager::MUSIC_ENABLE);
    EXPECT_EQ(shop().getSoundToggle().getSelectedIndex(), 0u);
    EXPECT_TRUE(store().getBoolForKey("sound_en", false));
    EXPECT_EQ(sounds("raw/so-button.mp3", mark), 0) << "the click came while sound was still off";
    EXPECT_EQ(count("\"event\":\"music\",\"action\":\"play\",\"file\":\"raw/mu-room.mp3\"", mark), 1);
}

// --- the cards ---

TEST_F(PracticeShopTest, PlayerCardMarksSeatZeroRoundAndAnyOtherSeatSquare) {
    // Seat 0 comes between the other two so that the mark has to change both ways, square to round
    // and back. No frame is stepped: `setPos` must take effect at once.
    auto& card = shop().getPlayerCard();
    auto& resources = ResourceManager::getInstance();
    for (const auto& [seat, frame] :
         std::vector<std::pair<int, const char*>>{{1, "ic-sq"}, {0, "ic-o"}, {2, "ic-sq"}}) {
        card.setPos(seat);
        EXPECT_EQ(card.getSeatMark().getSpriteFrame(), resources.getFrame(frame)) << "seat " << seat;
    }
}

// A picture of the shop with the clover owned and two bombs bought, for a person to look at:
// screens/pshop.png in the build folder.
TEST_F(PracticeShopTest, Screenshot) {
    openShop(1000);
    pressItem(Item::Clover);
    press(shop().getBombButton());
    press(shop().getBombButton());
    // Half a second lets the clover's bob lift it visibly off its selected height before the
    // picture is taken.
    step(kFramesPerSecond / 2);
    // The two strings are joined at compile time, so OREMARSH_BINARY_DIR must be defined as a
    // string literal.
    const std::string folder = OREMARSH_BINARY_DIR "/screens";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(screenshot(folder + "/pshop.png"));
    auto picture = testsupport::readPicture(folder + "/pshop.png");
    ASSERT_TRUE(picture);
    // Only the file's existence, readability and width are checked; how the shop looks is left to
    // the viewer.
    EXPECT_EQ(picture->width, 1280);
}

} // namespace
