// The home screen through its real buttons: what each one does, the sound switch, the back key's
// questions, the gift, the leaderboard request, the fireflies' paths, and a picture of the screen.

#include "ui/HomeLayer.h"

#include "core/AudioManager.h"
#include "core/DataHolder.h"
#include "core/GameConfig.h"
#include "core/LanguageManager.h"
#include "core/SettingsKeys.h"
#include "engine/platform/Settings.h"
#include "engine/platform/System.h"
#include "engine/platform/Trace.h"
#include "net/HttpUtils.h"
#include "scene/MainScene.h"
#include "tests/support/GameFixture.h"
#include "tests/support/TempDirectory.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <vector>

namespace {

using testsupport::GameFixture;

// Where a player taps each button: its centre, in design points.
const engine::Vec2 kPlay{640, 230}, kPractice{640, 100}, kSocial{75, 710}, kSound{1200, 710}, kGift{75, 450},
    kRank{75, 330}, kMore{75, 210}, kMail{75, 90};

// Frame counts assume 60 steps to the second: 0.5 s is 30 frames plus the posting frame, 31;
// below, 0.3 s is 18 frames plus one, 19. Stepping fewer would read a dialog that is still moving.
constexpr int kDialogSettleFrames = 31; // the posting frame and the 0.5 s slide
constexpr int kDialogGoneFrames = 19;   // the 0.3 s slide out and a frame to spare
const std::string kClick = "\"event\":\"sound\",\"file\":\"raw/so-button.mp3\"";

// The closing quote belongs to the fragment, so the address has to match to its end; an opened
// address with something appended is not counted.
std::string urlEvent(const std::string& address) {
    return "\"event\":\"url\",\"address\":\"" + address + "\"";
}
// The text is looked up when this is called, so it is in the language in use at that moment.
std::string toastOf(const char* key) {
    return "\"event\":\"toast\",\"text\":\"" + LanguageManager::getString(key) + "\"";
}

// Records the trace lines of the running game, so that a test can tap a button and then check
// which events followed and in which order. It does not boot by itself: a test first puts in place
// the settings or server that start-up should find, then calls boot() or bootQuietly().
class HomeLayerTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::Trace::setListener([this](const std::string& line) {
            std::lock_guard lock(traceMutex);
            trace.push_back(line);
        });
    }
    // The game goes down while the listener is still set, so lines traced on the way out land in a
    // vector that still exists. The listener holds this fixture's address and must be gone before
    // the fixture is.
    void TearDown() override {
        GameFixture::TearDown();
        engine::Trace::setListener(nullptr);
    }
    // Boots and lets the start-up toast ("no response" offline) come and go; the trace starts after.
    void bootQuietly() {
        // Because the trace is emptied after these 240 frames, index 0 is the first thing the test
        // itself causes; the checks that the click comes first depend on that.
        boot();
        step(4 * 60);
        clearTrace();
    }
    // The cast is unchecked: call this after a boot, when the scene has its "home" layer. Call it
    // again after restart() instead of keeping the reference.
    HomeLayer& home() { return static_cast<HomeLayer&>(*mainScene().getLayer("home")); }
    void press(engine::Vec2 at) {
        tap(at.x, at.y);
        step();
    }
    void clearTrace() {
        std::lock_guard lock(traceMutex);
        trace.clear();
    }
    // Hands out a copy, so callers can walk the lines without holding the lock while another
    // thread adds more.
    std::vector<std::string> lines() {
        std::lock_guard lock(traceMutex);
        return trace;
    }
    // Counts lines, not occurrences: a line holding the fragment twice adds one.
    int count(const std::string& fragment) {
        int n = 0;
        for (const auto& line : lines())
            n += line.find(fragment) != std::string::npos;
        return n;
    }
    // Dialogs of `type` (kAnyDialog: of every type) that were built and shown.
    static constexpr int kAnyDialog = -1;
    // Reads the number behind the prefix instead of searching for it as text, since a search for
    // type 1 would also find type 14. The quote after "dialog" in the prefix keeps "dialog-closed"
    // lines out.
    int opened(int type = kAnyDialog) {
        const std::string prefix = "\"event\":\"dialog\",\"type\":";
        int n = 0;
        for (const auto& line : lines()) {
            const auto at = line.find(prefix);
            if (at == std::string::npos) continue;
            n += type == kAnyDialog || std::atoi(line.c_str() + at + prefix.size()) == type;
        }
        return n;
    }
    // Index of the first line holding `fragment`, or -1.
    int indexOf(const std::string& fragment) {
        const auto all = lines();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].find(fragment) != std::string::npos) return static_cast<int>(i);
        return -1;
    }

    std::mutex traceMutex; // the HTTP worker traces from its own thread
    std::vector<std::string> trace;
};

// --- the links out of the game ---

struct LinkCase {
    const char* name;
    engine::Vec2 button;
    // Points at the live configuration string. The test changes it after the boot, so it also
    // checks that the address is read when the button is pressed, not when the screen is built.
    std::string* setting;
    std::string value;
    // Differs from the value for mail alone, where the button wraps the bare address in a mailto:
    // link with a subject.
    std::string opened;
};

TEST_F(HomeLayerTest, LinkButtonsClickThenOpenTheirConfiguredAddresses) {
    bootQuietly();
    // These strings are static and outlive the test, so they are put back at the end. The checks
    // in the loop are EXPECTs, which do not leave the function, so the restoring lines are reached
    // after a failed check too.
    const std::string social = GameConfig::socialPageUrl, more = GameConfig::moreGamesUrl,
                      mail = GameConfig::supportMail;
    const LinkCase cases[] = {
        {"social", kSocial, &GameConfig::socialPageUrl, "https://social.example/brindlecove",
         "https://social.example/brindlecove"},
        {"more games", kMore, &GameConfig::moreGamesUrl, "https://store.example/dev?id=7",
         "https://store.example/dev?id=7"},
        {"mail", kMail, &GameConfig::supportMail, "help@mine.example",
         "mailto:help@mine.example?subject=Oremarsh"},
    };
    for (const LinkCase& link : cases) {
        SCOPED_TRACE(link.name);
        *link.setting = link.value;
        clearTrace();
        press(link.button);
        const int clickAt = indexOf(kClick), openAt = indexOf(urlEvent(link.opened));
        // Needed beside the order check: with no click at all clickAt is -1, and an opened link at
        // index 0 would still count as later.
        EXPECT_GE(clickAt, 0);
        EXPECT_GT(openAt, clickAt);
        EXPECT_EQ(count("\"event\":\"url\""), 1);
    }
    GameConfig::socialPageUrl = social;
    GameConfig::moreGamesUrl = more;
    GameConfig::supportMail = mail;
}

// On a desktop without a browser (or without xdg-open at all) a link does nothing visible by itself:
// the player is told, and the toast names the address (the mail address for mail). A stand-in opener
// on PATH that exits as xdg-open does when it finds no program to open the address with.
TEST_F(HomeLayerTest, ALinkTheDesktopCannotOpenSaysSoAndNamesIt) {
    bootQuietly();
    // The second directory stays empty, so with PATH set to it no opener is found at all.
    testsupport::TempDirectory noBrowser, noOpener;
    const std::filesystem::path opener = noBrowser.path() / "xdg-open";
    // The temporary stream closes at the end of this statement, so the script is complete before
    // it is made executable. Its interpreter is given by full path and is found even when PATH
    // holds nothing but this directory.
    std::ofstream(opener) << "#!/bin/sh\nexit 3\n";
    ::chmod(opener.c_str(), 0700);
    // Copied into a string because the setenv calls below may invalidate the pointer getenv
    // returns.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const std::string social = GameConfig::socialPageUrl, mail = GameConfig::supportMail;
    GameConfig::socialPageUrl = "https://social.example/brindlecove";
    GameConfig::supportMail = "help@mine.example";
    struct Case {
        const char* name;
        engine::Vec2 button;
        const testsupport::TempDirectory& path;
        // What the toast has to name: for mail the plain address, without mailto: or the subject.
        std::string named;
    };
    const Case cases[] = {
        {"social, no browser", kSocial, noBrowser, "https://social.example/brindlecove"},
        {"mail, no browser", kMail, noBrowser, "help@mine.example"},
        {"social, no opener", kSocial, noOpener, "https://social.example/brindlecove"},
    };
    // Launching is on for this loop alone and is switched off again below.
    engine::System::setLaunchEnabled(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::setenv("PATH", c.path.path().c_str(), 1);
        clearTrace();
        press(c.button);
        const std::string toast =
            "\"event\":\"toast\",\"text\":\"" + LanguageManager::getString("txt_cannot_open", c.named) + "\"";
        // The opener is a process of its own and ends in real time, not after a known number of
        // frames, so the loop steps until the toast appears or 10 s of clock time have passed.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (count(toast) == 0 && std::chrono::steady_clock::now() < limit)
            step();
        EXPECT_EQ(count(toast), 1);
        // Three seconds of frames give this toast time to go before the next link is pressed.
        step(3 * 60);
    }
    engine::System::setLaunchEnabled(false);
    ::setenv("PATH", oldPath.c_str(), 1);
    GameConfig::socialPageUrl = social;
    GameConfig::supportMail = mail;
}

// --- play, practice ---

struct GateCase {
    const char* name;
    bool hasServerInfo;
    bool accessible;
    int forceUpdate;
    std::optional<int> warning; // the dialog that stands in for the login dialog, if any
    // Read only when no warning is expected. False together with no warning means that no dialog
    // at all may open.
    bool mayPlay = false;
};

class HomePlayGateTest : public HomeLayerTest, public ::testing::WithParamInterface<GateCase> {};

// The three server flags are written straight into the scene after the boot, replacing what
// start-up left there, so each row decides the gate's answer without a server.
TEST_P(HomePlayGateTest, PlayAsksForTheOnlineEntryThroughTheGate) {
    const GateCase& c = GetParam();
    bootQuietly();
    auto& main = mainScene();
    main._hasServerInfo = c.hasServerInfo;
    main._accessible = c.accessible;
    main._forceUpdate = c.forceUpdate;
    press(kPlay);
    step(kDialogSettleFrames);

    EXPECT_EQ(indexOf(kClick), 0);
    if (c.warning) {
        // The two counts together say that one dialog opened and that it was the expected one;
        // either check alone would let a second or a wrong dialog pass.
        EXPECT_EQ(opened(*c.warning), 1);
        EXPECT_EQ(opened(), 1);
        return;
    }
    // Play may go on only with code 3, and then only the login dialog may open.
    if (c.mayPlay) {
        EXPECT_EQ(opened(dialogNumber(DialogType::Login)), 1);
        EXPECT_EQ(opened(), opened(dialogNumber(DialogType::Login)));
    } else {
        EXPECT_EQ(opened(), 0);
    }
    // With no dialog up the screen takes taps again.
    if (!main.isShowDialog()) {
        EXPECT_TRUE(home().getMenu()->isEnabled());
    }
}

// The Maintenance row carries update code 3, which would otherwise let the player in, and still
// expects dialog 8: being inaccessible outweighs the update code. UnknownCode has everything in
// order except a code outside 1 to 3, and expects silence.
INSTANTIATE_TEST_SUITE_P(States, HomePlayGateTest,
                         ::testing::Values(GateCase{"NoAnswerYet", false, false, 0, 6},
                                           GateCase{"Maintenance", true, false, 3, 8},
                                           GateCase{"UpdateRequired", true, true, 1, 9},
                                           GateCase{"UpdateAnnounced", true, true, 2, 10},
                                           GateCase{"MayPlay", true, true, 3, std::nullopt, true},
                                           GateCase{"UnknownCode", true, true, 7, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomeLayerTest, PracticeLeavesForTheShopAndComingBackRestartsTheDecorations) {
    bootQuietly();
    // The reference is used again after the return from the shop, so the test relies on the scene
    // keeping the same layer object while another one is shown.
    HomeLayer& screen = home();
    press(kPractice);
    EXPECT_EQ(indexOf(kClick), 0);
    EXPECT_EQ(mainScene().getCurLayerName(), "pshop");
    EXPECT_FALSE(screen.isVisible());
    EXPECT_FALSE(screen.getMenu()->isEnabled());
    // A hidden home screen must leave nothing running: the logo and every firefly have their
    // actions stopped, and showing the layer starts them anew.
    EXPECT_EQ(screen.getLogo()->getNumberOfRunningActions(), 0u);
    for (const auto& firefly : screen.getFireflies())
        EXPECT_EQ(firefly->getNumberOfRunningActions(), 0u);

    clearTrace();
    mainScene().showLayer("home");
    // This frame counts towards the logo's first second: 1 + 59 makes the 60 frames after which it
    // is at its lowest, and 60 more bring it back up.
    step();
    EXPECT_TRUE(screen.isVisible());
    EXPECT_TRUE(screen.getMenu()->isEnabled());
    EXPECT_EQ(count("\"event\":\"music\",\"action\":\"play\",\"file\":\"raw/mu-room.mp3\",\"loop\":true"), 1);
    // The logo starts again from its place and bobs down 20 points in the first second.
    step(59);
    EXPECT_NEAR(screen.getLogo()->getPosition().y, HomeLayer::kLogoPosition.y - 20, 0.5);
    step(60);
    EXPECT_NEAR(screen.getLogo()->getPosition().y, HomeLayer::kLogoPosition.y, 0.5);
    for (const auto& firefly : screen.getFireflies())
        EXPECT_EQ(firefly->getNumberOfRunningActions(), 2u); // blinking and one flight
}

// --- the sound switch ---

TEST_F(HomeLayerTest, SoundSwitchClicksOnlyWhenTurningOffAndDrivesTheMusic) {
    bootQuietly();
    auto& store = engine::Settings::getInstance();
    ASSERT_TRUE(AudioManager::SOUND_ENABLE);
    ASSERT_EQ(home().getSoundToggle()->getSelectedIndex(), 0u);

    press(kSound);
    EXPECT_FALSE(AudioManager::SOUND_ENABLE);
    EXPECT_FALSE(AudioManager::MUSIC_ENABLE);
    // The default is the opposite of the expected value, so a key that was never written fails the
    // check. The same holds for the false default after switching on again.
    EXPECT_FALSE(store.getBoolForKey(settings::kSoundEnabled, true));
    EXPECT_EQ(home().getSoundToggle()->getSelectedIndex(), 1u);
    // The order matters: the click has to be played while sound is still on, before the switch
    // silences everything.
    const int clickAt = indexOf(kClick), pauseAt = indexOf("\"event\":\"music\",\"action\":\"pause\"");
    EXPECT_GE(clickAt, 0);
    EXPECT_GT(pauseAt, clickAt);

    clearTrace();
    press(kSound);
    EXPECT_TRUE(AudioManager::SOUND_ENABLE);
    EXPECT_TRUE(AudioManager::MUSIC_ENABLE);
    EXPECT_TRUE(store.getBoolForKey(settings::kSoundEnabled, false));
    EXPECT_EQ(home().getSoundToggle()->getSelectedIndex(), 0u);
    EXPECT_EQ(count(kClick), 0); // the click came while sound was still off
    EXPECT_EQ(count("\"event\":\"music\",\"action\":\"play\",\"file\":\"raw/mu-room.mp3\",\"loop\":true"), 1);
}

TEST_F(HomeLayerTest, SoundTurnedOffStaysOffAfterARestart) {
    bootQuietly();
    press(kSound);
    // Cleared before the restart, not after it, so that any music event during the new start-up
    // would be counted below.
    clearTrace();
    restart();
    EXPECT_FALSE(AudioManager::SOUND_ENABLE);
    EXPECT_FALSE(AudioManager::MUSIC_ENABLE);
    EXPECT_EQ(home().getSoundToggle()->getSelectedIndex(), 1u);
    EXPECT_EQ(count("\"event\":\"music\""), 0);
}

// --- the back key ---

struct BackCase {
    // The launch count the back key looks at. The rows sit on the boundary: 4 still gets dialog 0
    // and 5 gets dialog 14, while -1 stands for a player who has rated and gets dialog 0 again.
    std::int32_t countRate;
    int dialog;
};

class HomeBackKeyTest : public HomeLayerTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(HomeBackKeyTest, AsksTheExitQuestionUntilTheFifthLaunchThenTheRateQuestion) {
    bootQuietly();
    // Set after the boot, so whatever start-up does to the count has no influence on the row.
    DataHolder::_countRate = GetParam().countRate;
    back();
    step();
    EXPECT_EQ(indexOf(kClick), 0);
    EXPECT_EQ(opened(GetParam().dialog), 1);
    EXPECT_EQ(opened(), 1);
}

INSTANTIATE_TEST_SUITE_P(LaunchCounts, HomeBackKeyTest,
                         ::testing::Values(BackCase{-1, 0}, BackCase{1, 0}, BackCase{4, 0}, BackCase{5, 14},
                                           BackCase{40, 14}),
                         [](const auto& info) {
                             // A test name may hold only letters, digits and underscores, so the
                             // minus sign of -1 cannot be used and that row gets a word instead.
                             const int n = info.param.countRate;
                             return n < 0 ? std::string("Rated") : "Launch" + std::to_string(n);
                         });

TEST_F(HomeLayerTest, BackKeyWithADialogUpOnlyClosesItAndTheNextPressAsksAgain) {
    bootQuietly();
    back();
    step(kDialogSettleFrames);
    ASSERT_TRUE(mainScene().isShowDialog());

    clearTrace();
    back();
    step(kDialogGoneFrames);
    EXPECT_FALSE(mainScene().isShowDialog());
    // The closing brace ends the number, so type 0 is matched exactly.
    EXPECT_EQ(count("\"event\":\"dialog-closed\",\"type\":0}"), 1);
    EXPECT_EQ(opened(), 0);
    EXPECT_EQ(count(kClick), 0);
    EXPECT_EQ(count("showIntertitial"), 0);
    EXPECT_TRUE(home().getMenu()->isEnabled());

    back();
    step();
    EXPECT_EQ(opened(dialogNumber(DialogType::Exit)), 1);
}

TEST_F(HomeLayerTest, BackKeyRequestsAnInterstitialWhenTheDrawIsFiftyOrMore) {
    bootQuietly();
    bool sawAdvert = false, sawNone = false;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        // Seeding, drawing once and seeding again lets the test foresee the draw: 49 gives no
        // advert, 50 gives one. This holds as long as nothing else calls rand() between the second
        // seeding and the back key's draw.
        std::srand(seed);
        const bool expected = std::rand() % 100 >= 50;
        std::srand(seed); // the back key takes that same draw
        clearTrace();
        back();
        step();
        EXPECT_EQ(count("\"method\":\"showIntertitial\""), expected ? 1 : 0) << "seed " << seed;
        (expected ? sawAdvert : sawNone) = true;
        // The question is closed and given time to leave; otherwise the next back press would
        // close it instead of asking again and drawing.
        mainScene().closeAllWidgets();
        step(kDialogGoneFrames);
    }
    // The sequence behind a seed depends on the C library, so the test makes sure that both
    // branches were really taken.
    EXPECT_TRUE(sawAdvert && sawNone) << "the seeds should give both outcomes";
}

// --- the gift ---

TEST_F(HomeLayerTest, GiftButtonIsHiddenButItsActionClearsTheOfferAndOpensIt) {
    const std::string gift = "https://gift.example/spring";
    auto& store = engine::Settings::getInstance();
    // Stored before the boot because the screen reads the offer when it is created.
    store.setStringForKey(settings::kGift, gift);
    store.setBoolForKey(settings::kHasGift, true);
    bootQuietly();
    HomeLayer& screen = home();
    ASSERT_TRUE(screen.isGiftAlertOn()); // lit at creation from the stored offer
    EXPECT_FALSE(screen.getGiftButton()->isVisible());
    press(kGift); // nothing is there to tap
    EXPECT_TRUE(lines().empty());

    // Runs the button's action directly, since a hidden button cannot be reached by a tap.
    screen.getGiftButton()->activate();
    step();
    EXPECT_EQ(indexOf(kClick), 0);
    EXPECT_EQ(count("\"method\":\"traceButton\",\"button\":\"Gift\""), 1);
    EXPECT_EQ(count(urlEvent(gift)), 1);
    // The offer has to go from three places: the running game's flag, the stored setting, which
    // would bring it back at the next start, and the blinking mark.
    EXPECT_FALSE(DataHolder::hasGift);
    EXPECT_FALSE(store.getBoolForKey(settings::kHasGift, true));
    EXPECT_FALSE(screen.isGiftAlertOn());
    EXPECT_EQ(screen.getGiftAlert()->getNumberOfRunningActions(), 0u);
}

TEST_F(HomeLayerTest, GiftWithoutAnAddressOnlySaysThereIsNone) {
    engine::Settings::getInstance().setBoolForKey(settings::kHasGift, true); // an offer whose address is gone
    bootQuietly();
    home().getGiftButton()->activate();
    step();
    EXPECT_EQ(count(toastOf("txt_no_gift_avaiable")), 1);
    EXPECT_EQ(count("traceButton"), 0);
    EXPECT_EQ(count("\"event\":\"url\""), 0);
    // Nothing was opened, so the offer is not used up: both the flag in memory and the stored one
    // stay set.
    EXPECT_TRUE(DataHolder::hasGift);
    EXPECT_TRUE(engine::Settings::getInstance().getBoolForKey(settings::kHasGift, false));
}

TEST_F(HomeLayerTest, GiftMarkBlinksOnceAPairOfSecondsWhileLit) {
    bootQuietly();
    engine::Sprite& mark = *home().getGiftAlert();
    home().showGiftAlert(true);
    // One blink takes 120 frames: 60 to fade out to 0 and 60 to return to 255.
    step(60);
    EXPECT_EQ(mark.getOpacity(), 0);
    step(60);
    EXPECT_EQ(mark.getOpacity(), 255);
    home().showGiftAlert(false);
    EXPECT_FALSE(mark.isVisible());
    EXPECT_EQ(mark.getNumberOfRunningActions(), 0u);
}

// --- the leaderboard ---

TEST_F(HomeLayerTest, LeaderboardOfflineReportsNoResponse) {
    bootQuietly();
    press(kRank);
    EXPECT_EQ(indexOf(kClick), 0);
    // Read straight after the press without waiting: offline the answer is handled by the end of
    // the press, so the busy sign has already gone on and off once.
    EXPECT_EQ(count("\"event\":\"busy\",\"on\":true"), 1);
    EXPECT_EQ(count("\"event\":\"busy\",\"on\":false"), 1);
    EXPECT_EQ(count("\"event\":\"http-answer\",\"kind\":6"), 1);
    EXPECT_EQ(count(toastOf("txt_no_response")), 1);
}

// A web API on loopback that answers every client request with an empty object and remembers the targets.
class HomeLeaderboardHttpTest : public HomeLayerTest {
protected:
    // The base set-up does not boot, which leaves room to start the server and point the game at
    // its port before a test's boot sends the first request.
    void SetUp() override {
        HomeLayerTest::SetUp();
        server.Get(HttpUtils::kClientPath,
                   [this](const httplib::Request& request, httplib::Response& response) {
                       std::lock_guard lock(targetsMutex);
                       targets.push_back(request.target);
                       response.set_content("{}", "application/json");
                   });
        server.set_keep_alive_max_count(1); // stop() does not wait on an idle kept connection
        // Binding before the thread starts makes the port known here; port 0 is not asked for by
        // name but left to the system, so parallel runs do not collide.
        const int port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        serverThread = std::thread([this] { server.listen_after_bind(); });
        GameConfig::apiBaseUrl = "http://127.0.0.1:" + std::to_string(port);
    }
    void TearDown() override {
        // The game goes down first, while the server can still answer a request under way.
        HomeLayerTest::TearDown();
        GameConfig::apiBaseUrl.clear();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!server.is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield(); // stop() only takes effect once the accept loop runs
        server.stop();
        // A std::thread destroyed while still joinable ends the program, so the join has to come
        // before the fixture's members go.
        serverThread.join();
    }
    // Steps frames until `total` web answers have been handled, and one more for their posted work.
    bool waitForAnswers(int total) {
        // Answers come over a real socket, so the limit is clock time. The total counts from the
        // last clearTrace(), which is why the test below waits for 1 twice.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (count("\"event\":\"http-answer\"") < total) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            step();
        }
        step();
        return true;
    }

    httplib::Server server;
    std::thread serverThread;
    std::mutex targetsMutex; // shared with the server's handler threads
    std::vector<std::string> targets;
};

TEST_F(HomeLeaderboardHttpTest, AsksForTheTopPlayersWithTheAccountEncoded) {
    boot();
    ASSERT_TRUE(waitForAnswers(1)); // the start-up discovery
    // A space and an ampersand: left unencoded, the ampersand would end the acc value after "Ann
    // ".
    DataHolder::_userName.set("Ann & Bob");
    step(4 * 60);
    clearTrace();

    press(kRank);
    EXPECT_EQ(count("\"event\":\"busy\",\"on\":true"), 1);
    ASSERT_TRUE(waitForAnswers(1));
    EXPECT_EQ(count("\"event\":\"http-answer\",\"kind\":6,\"status\":200"), 1);
    EXPECT_EQ(count("\"event\":\"busy\",\"on\":false"), 1);
    std::lock_guard lock(targetsMutex);
    // The server's list is not emptied with the trace, so it holds the start-up request first and
    // the leaderboard's second.
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[1], "/v1/client/?command=14&module=oremarsh&acc=Ann%20%26%20Bob");
}

// --- the fireflies ---

struct FamilyCase {
    int draw;
    FireFlyFlight::Family family;
    std::size_t points;
    float endY; // with every other draw at 0
};

// The rows sit on the edges of the ranges: 1 to 32 give A, 33 to 65 give C, and 66 to 99 give B,
// as does 0.
TEST(FireFlyFlightTest, TheFamilyDrawPicksThePathAndEveryPathCrossesTheScreen) {
    using Family = FireFlyFlight::Family;
    const FamilyCase cases[] = {{0, Family::B, 18, 500},  {1, Family::A, 17, 500},  {32, Family::A, 17, 500},
                                {33, Family::C, 18, 600}, {65, Family::C, 18, 600}, {66, Family::B, 18, 500},
                                {99, Family::B, 18, 500}};
    constexpr int kFamilyDrawIndex = 3; // after the scale and the two coordinates of the position
    for (const FamilyCase& c : cases) {
        for (bool highest : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "family draw " << c.draw << (highest ? ", others highest" : ""));
            // Counting the draws pins their number and order, on which kFamilyDrawIndex rests: an
            // 18-point path takes 4 + 2 * 17 + 2 = 40 draws, a 17-point one 38.
            int calls = 0;
            const FireFlyFlight flight = FireFly::drawFlight(
                [&](int n) { return calls++ == kFamilyDrawIndex ? c.draw : (highest ? n - 1 : 0); });
            EXPECT_EQ(flight.family, c.family);
            // Fatal on a mismatch, because front() and back() below need points to be there.
            ASSERT_EQ(flight.points.size(), c.points);
            // Scale, position, family; x and y of every point but the end; the end's y; the time.
            EXPECT_EQ(calls, 4 + 2 * (static_cast<int>(c.points) - 1) + 2);
            EXPECT_LT(flight.points.front().x, 0);
            EXPECT_LT(flight.position.x, 0);
            EXPECT_EQ(flight.points.back().x, 1300);
            // The last draw adds 0 to 49 to the family's base height, so A and B end between 500
            // and 549 and C between 600 and 649.
            EXPECT_EQ(flight.points.back().y, c.endY + (highest ? 49 : 0));
            EXPECT_FLOAT_EQ(flight.scale, highest ? 0.9f : 0.0f);
            EXPECT_EQ(flight.seconds, highest ? 29.0f : 20.0f);
            for (const engine::Vec2 p : flight.points) {
                EXPECT_GE(p.y, 100);
                EXPECT_LT(p.y, 700);
            }
        }
    }
}

TEST_F(HomeLayerTest, FiftyFirefliesFlyTheSamePathsOnEveryStartAndKeepFlying) {
    struct Pose {
        engine::Vec2 position;
        float scale;
        bool operator==(const Pose&) const = default;
    };
    // Asks home() anew on each call, so after the restart it reads the new scene's fireflies.
    const auto poses = [this] {
        std::vector<Pose> all;
        for (const auto& firefly : home().getFireflies())
            all.push_back({firefly->getPosition(), firefly->getScale()});
        return all;
    };
    boot();
    const std::vector<Pose> first = poses();
    ASSERT_EQ(first.size(), 50u);
    for (const Pose& pose : first)
        EXPECT_LT(pose.position.x, 0); // each starts left of the screen
    // Guards the comparison below: if all fireflies shared one pose, equal lists would say little.
    EXPECT_NE(first.front(), first.back());

    restart();
    // Compares floats exactly, which works because no frame is stepped after either start: these
    // are the drawn starting values themselves.
    EXPECT_EQ(poses(), first);

    // Past the longest flight (29 s) each one has started its next: still blinking and one flight.
    step(30 * 60);
    for (const auto& firefly : home().getFireflies()) {
        EXPECT_EQ(firefly->getNumberOfRunningActions(), 2u);
        EXPECT_LE(firefly->getPosition().x, 1300);
    }
}

// --- the picture ---

TEST_F(HomeLayerTest, ScreenshotShowsTheLogoAndTheButtonsOverTheBackground) {
    bootQuietly();
    // With the 240 frames of bootQuietly() this makes 480, or 8 s: one whole blink.
    step(4 * 60); // the fireflies are into the screen, and bright: they blink together, 8 s a blink
    const std::string folder = OREMARSH_BINARY_DIR "/screens";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/home.png";
    ASSERT_TRUE(screenshot(path));
    const auto shot = testsupport::readPicture(path);
    ASSERT_TRUE(shot);

    // No step() runs between the two pictures, so the fireflies stay where they are and a
    // difference at a sampled point comes from the hidden menu or logo.
    home().getMenu()->setVisible(false);
    home().getLogo()->setVisible(false);
    const auto bare = capture();
    ASSERT_TRUE(bare);
    // The gift button's place is left out because that button is invisible.
    for (const engine::Vec2 at :
         {kPlay, kPractice, kSocial, kSound, kRank, kMore, kMail, engine::Vec2{640, 560}}) {
        const engine::Color4B a = shot->at(at), b = bare->at(at);
        EXPECT_TRUE(a.r != b.r || a.g != b.g || a.b != b.b) << "nothing drawn at " << at.x << ", " << at.y;
    }
}

} // namespace
