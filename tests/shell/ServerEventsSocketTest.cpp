// The game-server event dispatch, driven by a scripted server over a real loopback socket against the
// booted game. Every numbered row is one case: its data as the server sends it, then too short and
// with an element of another type (and a seat that is neither 0 nor 1, where it names one) — those
// must change nothing at all; then the valid form must change what the row says.
#include "core/DataHolder.h"
#include "core/LanguageManager.h"
#include "core/Natives.h"
#include "core/host/DesktopHost.h"
#include "engine/platform/Settings.h"
#include "game/GameLayer.h"
#include "net/SocketClient.h"
#include "scene/MainScene.h"
#include "tests/support/OnlineFixture.h"
#include "ui/ChatWidget.h"
#include "ui/DialogWidget.h"
#include "ui/RoomLayer.h"
#include "ui/ShopLayer.h"
#include "ui/ProgressWidget.h"

#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using testsupport::OnlineFixture;

// The expected text goes through the game's own lookup, so the checks don't repeat the wording and
// would hold if a translation were edited.
std::string localised(const char* key) {
    return LanguageManager::getString(key);
}

// Puts a record on one line so that two can be compared as text. The three flags print as single
// digits with no separator: a record with just the name bob, seat 1 and 7 wins gives
// "bob/1/0/0/0/7/0/0/000". A field left out here could change unnoticed in the rows.
std::string describe(const MPlayer& p) {
    std::ostringstream out;
    out << p.name << '/' << p.pos << '/' << p.score << '/' << p.coin << '/' << p.bomb << '/' << p.win << '/'
        << p.draw << '/' << p.lose << '/' << p.strength << p.clover << p.solution;
    return out.str();
}

// Where a case starts from.
enum class Stage {
    Room,  // signed in as alice (seat 0), bob at seat 1, the room screen current
    Match, // the same two playing a match on a small map
};

// Four objects, written as id, x, y. Later rows depend on these ids: the catch row needs e2, and
// the leftovers row lists every id except j3, so changing the map means changing those rows too.
constexpr const char* kMap = R"({"r":201,"d":["c1,300,300","e2,600,300","j3,900,200","a4,500,150"]})";

// Gives each case a known start through enter() and a text snapshot through state(). Comparing two
// snapshots shows that an event changed nothing, without naming every value it might have touched.
class ServerEventsSocketTest : public OnlineFixture {
protected:
    // The host is installed once the base fixture is up and cleared after the base has been torn
    // down, so it stays in place during the base's whole teardown.
    void SetUp() override {
        OnlineFixture::SetUp();
        Natives::setHost(std::make_shared<DesktopHost>(StoreAnswer::Approve)); // host calls traced
    }
    void TearDown() override {
        OnlineFixture::TearDown();
        Natives::setHost(nullptr);
    }

    // Brings a freshly connected game to the given stage. The player's state comes first, then the
    // room list that seats alice at 0 and bob at 1; the match stage builds on that same room.
    void enter(Stage stage) {
        connect("alice");
        deliver({R"({"s":[1000,2,false,false,false,5,1,3]})", R"({"r":100,"d":["0,alice,2,5","1,bob,0,7"]})"});
        mainScene().showLayer(ScreenName::Room);
        // showLayer posts the switch instead of making it inside the call, so the room becomes the
        // current screen only when frames run.
        step(2);
        if (stage == Stage::Match) {
            // Moves to the match screen, sets up a match of 60 seconds and loads the map. The
            // start follows in a delivery of its own, so the match begins with the map's four
            // objects in place.
            deliver({R"({"h":3})", R"({"r":200,"d":[2,60]})", kMap});
            deliver(R"({"r":203})");
            step(2);
            ASSERT_TRUE(game().isRunning());
        }
        // Drops the lines traced while getting here, so that later counts and snapshots cover just
        // what the case itself causes.
        trace.clear();
    }

    // The cast is unchecked: it relies on the screen registered as "game" being a GameLayer.
    GameLayer& game() { return *static_cast<GameLayer*>(mainScene().getLayer("game")); }

    // Everything an event may change, as one text: records, shared state, the match, and the
    // observable events traced since the case started.
    std::string state() {
        // One text instead of many comparisons also means that a failed check prints both
        // snapshots, and the differing part shows what the event touched.
        std::ostringstream out;
        MainScene& scene = mainScene();
        out << describe(DataHolder::_player.get()) << ' ' << describe(DataHolder::_competitor.get()) << ' '
            << DataHolder::_roomNumber.get() << ' ' << DataHolder::_purchaseID.get() << ' '
            << DataHolder::_purchaseMoney << ' ' << scene._purchasePacks.size() << ' ' << scene._alertText << ' '
            << scene.getCurLayerName() << ' ' << scene.isShowDialog() << '\n';
        out << scene.getScreen<ShopLayer>(ScreenName::Shop)->getBombPrice() << ' '
            << scene.getScreen<RoomLayer>(ScreenName::Room)->getOnlineLabel().getString() << ' '
            << scene.getChatWidget()->getCount() << '\n';
        GameLayer& match = game();
        out << match.isRunning() << match.getMySeat() << match.getCompetitorSeat() << ' '
            << match.getMap().getObjects().size() << ' ' << match.getRoomInfo().getSecondsLeft() << ' '
            << match.getBombLabel().getString() << '\n';
        for (int seat = 0; seat < GameLayer::kSeats; ++seat) {
            const Miner& miner = *match.minerAt(seat);
            const bool swinging = miner.isState(Miner::State::SWING); // its angle moves every frame
            // Snapshots are taken some frames apart, so a swinging miner's angle is written as 0;
            // otherwise two would differ with no event between them. In the other states the angle
            // is compared as it is.
            out << int(miner.getState()) << ',' << (swinging ? 0 : miner.getAngle()) << ',' << miner.isVisible() << ','
                << miner.getBubble().isVisible() << ',' << miner.getPullStrength() << ','
                << match.getMinerInfo(seat).getData().score << ' ';
        }
        // Id and catcher together reveal both an object that was added or removed and one that was
        // caught.
        for (const auto& obj : match.getMap().getObjects()) out << obj->getId() << obj->getCatcher() << ' ';
        // Receipt lines and busy-indicator lines are left out because even a refused message
        // causes them. Each line kept is cut to start at its "event" key, so whatever precedes the
        // key doesn't count. The line must contain that key: substr throws when given npos.
        for (const std::string& line : trace.lines())
            if (line.find(R"("event":"recv")") == std::string::npos &&
                line.find(R"("event":"busy")") == std::string::npos)
                out << '\n' << line.substr(line.find(R"("event")"));
        return out.str();
    }
};

// What a row's check may look at and do.
struct Probe {
    // The checks are lambdas without captures in a static table, not members of the fixture, so
    // they reach the running game through these references. They are valid only while the test
    // that made the probe runs.
    testsupport::TraceLog& trace;
    MainScene& scene;
    GameLayer& game;
    // A std::function carries no default argument, so the checks write step(1) where the fixture
    // can write step().
    std::function<void(int)> step;
};

struct RowCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    Stage stage;
    const char* valid;
    std::vector<const char*> invalid; // each changes nothing
    // Checks the valid form's effect; empty when the row only reaches a screen still to be built.
    std::function<void(Probe&)> check;
};

// Builds the fragment up to the closing quote, so a longer toast that merely begins with the text
// doesn't match. The text goes in as it is, without JSON escaping.
std::string toastLine(const std::string& text) {
    return R"("event":"toast","text":")" + text + '"';
}

// Built on the first call and kept for the rest of the run. In each message "r" is the event's
// number and "d" its data; the values within a row mostly differ so that two swapped elements
// would show.
const std::vector<RowCase>& rowCases() {
    using T = Probe;
    static const std::vector<RowCase> cases = {
        {"room_join_two_seats", Stage::Room, R"({"r":100,"d":["0,carol,1,2","1,alice,0,9,extra"]})",
         {R"({"r":100,"d":["0,carol,1,2",7]})", R"({"r":100,"d":"0,carol,1,2"})"},
         [](T&) {
             // Alice is listed second and with seat 1, so her record must be found by name and not
             // by place in the list. The fourth piece is the number of wins, and a fifth one is
             // tolerated.
             EXPECT_EQ(DataHolder::_player.get().pos, 1);
             EXPECT_EQ(DataHolder::_competitor.get().name, "carol");
             EXPECT_EQ(DataHolder::_competitor.get().win, 2);
         }},
        {"player_ready", Stage::Room, R"({"r":101,"d":[1]})",
         {R"({"r":101,"d":[]})", R"({"r":101,"d":["1"]})", R"({"r":101,"d":[2]})"},
         [](T& t) { EXPECT_EQ(t.trace.count(toastLine(localised("txt_competitor_ready"))), 1u); }},
        {"item_prices", Stage::Room, R"({"r":102,"d":[50,200,300,250]})",
         {R"({"r":102,"d":[50,200,300]})", R"({"r":102,"d":[50,200,300,"250"]})"},
         [](T& t) {
             using Item = ShopLayer::ShopItem;
             const ShopLayer& shop = *t.scene.getScreen<ShopLayer>(ScreenName::Shop);
             // The data's order is bomb, clover, solution, strength, which is not the order of the
             // checks: 50, 200, 300 and 250 in turn.
             EXPECT_EQ(shop.getBombPrice(), 50);
             EXPECT_EQ(shop.getPrice(Item::Strength), 250);
             EXPECT_EQ(shop.getPrice(Item::Solution), 300);
             EXPECT_EQ(shop.getPrice(Item::Clover), 200);
         }},
        {"own_seat_goes_shopping", Stage::Room, R"({"r":103,"d":[0]})",
         {R"({"r":103,"d":[]})", R"({"r":103,"d":[0.5]})", R"({"r":103,"d":[-1]})"},
         [](T& t) {
             // Seat 0 is alice's own. The switch to the shop is posted, so it needs a frame beyond
             // the one the test has already run.
             t.step(1);
             EXPECT_EQ(t.scene.getCurLayerName(), "shop");
         }},
        {"shopping_done", Stage::Room, R"({"r":104,"d":[true,700,3,true,false,true]})",
         {R"({"r":104,"d":[true,700,3,true,false]})", R"({"r":104,"d":[true,"700",3,true,false,true]})"},
         [](T& t) {
             const MPlayer p = DataHolder::_player.get();
             EXPECT_EQ(std::tie(p.coin, p.bomb, p.strength, p.solution, p.clover),
                       std::make_tuple(700, 3, true, false, true));
             const auto hosts = t.trace.matching({R"("method":"traceButton")"});
             // Alice came in with 2 bombs and no items. The third bomb, the strength and the
             // clover are reported to the host with one call apiece; the solution, still false,
             // brings none.
             ASSERT_EQ(hosts.size(), 3u);
             EXPECT_NE(hosts[0].find("Bomb"), std::string::npos);
             EXPECT_NE(hosts[1].find("Strength"), std::string::npos);
             EXPECT_NE(hosts[2].find("Clover"), std::string::npos);
         }},
        {"shopping_refused", Stage::Room, R"({"r":104,"d":[false,80,1,true,true,true]})", {},
         [](T& t) {
             // A refusal still takes over the coins and bombs, here 80 and 1, but not the items:
             // strength stays false although the data says true. The malformed forms of event 104
             // are covered by the row above.
             const MPlayer p = DataHolder::_player.get();
             EXPECT_EQ(std::tie(p.coin, p.bomb, p.strength), std::make_tuple(80, 1, false));
             t.step(1);
             EXPECT_EQ(t.scene.getCurLayerName(), "shop");
         }},
        {"purchase_done", Stage::Room, R"({"r":105,"d":[true,1500,"null"]})",
         {R"({"r":105,"d":[true,1500]})", R"({"r":105,"d":[true,1500,7]})"},
         [](T& t) {
             // The text "null" stands for no message, so the localised one is shown. The test set
             // the purchase to "pending" and 2 beforehand, so an empty id proves it was cleared.
             // The default of -1 tells a stored 0 from a missing key.
             EXPECT_EQ(DataHolder::_player.get().coin, 1500);
             EXPECT_EQ(DataHolder::_purchaseID.get(), "");
             EXPECT_EQ(engine::Settings::getInstance().getIntegerForKey("purchase_money", -1), 0);
             EXPECT_EQ(t.trace.count(toastLine(localised("txt_purchase_success"))), 1u);
         }},
        {"purchase_done_with_its_message", Stage::Room, R"({"r":105,"d":[true,1500,"Thank you"]})", {},
         [](T& t) { EXPECT_EQ(t.trace.count(toastLine("Thank you")), 1u); }},
        {"purchase_refused", Stage::Room, R"({"r":105,"d":[false,900,"x"]})", {},
         [](T& t) {
             // The coins are taken over even on a refusal, while the pending purchase is kept. The
             // single toast is the localised one: the server's own text "x" is not shown.
             EXPECT_EQ(DataHolder::_player.get().coin, 900);
             EXPECT_EQ(t.trace.count(R"("event":"toast")"), 1u);
             EXPECT_EQ(DataHolder::_purchaseID.get(), "pending");
             EXPECT_EQ(DataHolder::_purchaseMoney, 2);
             EXPECT_EQ(t.trace.count(toastLine(localised("txt_purchase_failed"))), 1u);
         }},
        {"competitor_left_the_match", Stage::Match, R"({"r":106,"d":["bob"]})",
         {R"({"r":106,"d":[]})", R"({"r":106,"d":[false]})"},
         [](T& t) {
             EXPECT_FALSE(t.game.minerAt(1)->isVisible());
             EXPECT_TRUE(t.game.minerAt(0)->isVisible());
             EXPECT_EQ(t.trace.count(toastLine(localised("txt_competitor_left"))), 1u);
         }},
        {"countdown", Stage::Room, R"({"r":107,"d":[5]})", {R"({"r":107,"d":[]})", R"({"r":107,"d":["5"]})"},
         [](T& t) {
             const std::string expected = localised("txt_game_start") + " 5 " + localised("txt_seconds");
             EXPECT_EQ(t.trace.count(toastLine(expected)), 1u);
         }},
        {"room_chat_while_chat_closed", Stage::Room, R"({"r":108,"d":[1,"hi"]})",
         {R"({"r":108,"d":[1]})", R"({"r":108,"d":[1,2]})", R"({"r":108,"d":[3,"hi"]})"},
         [](T& t) {
             EXPECT_EQ(t.trace.count(R"("file":"raw/so-has-message.mp3")"), 1u);
             EXPECT_EQ(t.scene.getChatWidget()->getCount(), 1);
         }},
        {"room_number", Stage::Room, R"({"r":109,"d":["7"]})", {R"({"r":109,"d":[]})", R"({"r":109,"d":[7]})"},
         [](T&) { EXPECT_EQ(DataHolder::_roomNumber.get(), "007"); }},
        {"coin_packs", Stage::Room, R"({"r":112,"d":["a",100,"b",500,"c",1200,"d",3000]})",
         {R"({"r":112,"d":["a",100,"b",500,"c",1200,"d"]})", R"({"r":112,"d":["a",100,"b",500,"c",1200,"d","3000"]})"},
         [](T& t) {
             // Titles and amounts alternate, so eight elements make four packs, and the number 100
             // becomes the text "X 100". An odd count or an amount sent as text refuses the whole
             // list.
             const auto& packs = t.scene._purchasePacks;
             ASSERT_EQ(packs.size(), 4u);
             EXPECT_EQ(packs[0].title + packs[0].amount, "aX 100");
             EXPECT_EQ(packs[3].title + packs[3].amount, "dX 3000");
         }},
        {"players_online", Stage::Room, R"({"r":113,"d":[42]})", {R"({"r":113,"d":[]})", R"({"r":113,"d":[true]})"},
         [](T& t) { EXPECT_EQ(t.scene.getScreen<RoomLayer>(ScreenName::Room)->getOnlineLabel().getString(), "42"); }},
        {"match_set_up", Stage::Room, R"({"r":200,"d":[3,90]})", {R"({"r":200,"d":[3]})", R"({"r":200,"d":[3,"90"]})"},
         [](T& t) {
             // The data names no seat: both come from the room list delivered by enter(), alice at
             // 0 and bob at 1.
             EXPECT_EQ(t.game.getMySeat(), 0);
             EXPECT_EQ(t.game.getCompetitorSeat(), 1);
             EXPECT_EQ(t.game.getRoomInfo().getSecondsLeft(), 90);
             EXPECT_EQ(t.game.minerAt(1)->getRotationSpeed(), 225);
         }},
        {"map", Stage::Room, R"({"r":201,"d":["c1,10,20","e2,,,40"]})", {R"({"r":201,"d":["c1,10,20",5]})"},
         [](T& t) {
             const auto& entries = t.game.getMap().getEntries();
             ASSERT_EQ(entries.size(), 2u);
             // Empty pieces are skipped, so "e2,,,40" reads as e2 and 40: the 40 becomes the first
             // coordinate and the missing second one is 0.
             EXPECT_EQ(entries[1], (MObj{"e2", 40, 0}));
         }},
        {"strength_drinks", Stage::Room, R"({"r":202,"d":[1,true,0,false]})",
         {R"({"r":202,"d":[1,true,0]})", R"({"r":202,"d":[1,true,"0",false]})", R"({"r":202,"d":[5,true,0,false]})"},
         [](T& t) {
             // The data is two pairs of seat and flag, here 1 with true and 0 with false. A flag
             // reaches the player's record and, for seat 1, the miner's pull as well.
             EXPECT_FALSE(DataHolder::_player.get().strength);
             EXPECT_TRUE(DataHolder::_competitor.get().strength);
             EXPECT_EQ(t.game.minerAt(1)->getPullStrength(), Miner::kStrongStrength);
         }},
        {"competitor_shot", Stage::Match, R"({"r":204,"d":[1,30]})",
         {R"({"r":204,"d":[1]})", R"({"r":204,"d":[1,30.5]})", R"({"r":204,"d":[2,30]})"},
         [](T& t) {
             EXPECT_TRUE(t.game.minerAt(1)->isState(Miner::State::SHOOT));
             // The angle can be compared exactly because a miner that is shooting no longer
             // swings.
             EXPECT_EQ(t.game.minerAt(1)->getAngle(), 30);
         }},
        {"competitor_catch", Stage::Match, R"({"r":205,"d":[1,-20,"e2"]})",
         {R"({"r":205,"d":[1,-20]})", R"({"r":205,"d":[1,-20,2]})", R"({"r":205,"d":[-1,-20,"e2"]})"},
         [](T& t) { EXPECT_EQ(t.game.getMap().getObject("e2")->getCatcher(), 1); }},
        {"points", Stage::Match, R"({"r":206,"d":[1,"c",500,750]})",
         {R"({"r":206,"d":[1,"c",500]})", R"({"r":206,"d":[1,"c","500",750]})", R"({"r":206,"d":[9,"c",500,750]})"},
         [](T& t) { EXPECT_EQ(t.game.getMinerInfo(1).getData().score, 750); }},
        {"bomb_bag", Stage::Match, R"({"r":207,"d":[0,"k",1,4]})",
         {R"({"r":207,"d":[0,"k",1]})", R"({"r":207,"d":[0,"k",1,"4"]})", R"({"r":207,"d":[3,"k",1,4]})"},
         [](T& t) {
             EXPECT_EQ(DataHolder::_player.get().bomb, 4);
             EXPECT_EQ(t.game.getBombLabel().getString(), "x4");
         }},
        {"match_end", Stage::Match, R"({"r":209,"d":[0,1,900,300]})",
         {R"({"r":209,"d":[0,1,900]})", R"({"r":209,"d":[0,1,900,"300"]})"},
         [](T& t) {
             EXPECT_FALSE(t.game.isRunning());
             // The match has already stopped here; its result dialog takes one more frame to
             // appear.
             t.step(1);
             EXPECT_EQ(t.trace.count(R"("event":"dialog","type":4)"), 1u);
         }},
        {"emotion", Stage::Match, R"({"r":210,"d":[1,3]})",
         {R"({"r":210,"d":[1]})", R"({"r":210,"d":[1,"3"]})", R"({"r":210,"d":[4,3]})"},
         [](T& t) { EXPECT_TRUE(t.game.minerAt(1)->getBubble().isVisible()); }},
        {"surrender", Stage::Match, R"({"r":211,"d":[1]})", {R"({"r":211,"d":[]})", R"({"r":211,"d":[7]})"},
         [](T& t) {
             t.step(1);
             EXPECT_EQ(t.trace.count(toastLine(localised("txt_player_surrender"))), 1u);
         }},
        {"totals", Stage::Room, R"({"r":212,"d":[40,0,6,1,4]})",
         {R"({"r":212,"d":[40,0,6,1]})", R"({"r":212,"d":[40,0,6,1,null]})"},
         [](T&) {
             // The totals replace the old values instead of adding to them: alice came in with
             // 1000 coins, 2 bombs and 5 wins and now has 40, 0 and 6.
             const MPlayer p = DataHolder::_player.get();
             EXPECT_EQ(std::tie(p.coin, p.bomb, p.win, p.draw, p.lose), std::make_tuple(40, 0, 6, 1, 4));
         }},
        {"objects_left", Stage::Match, R"({"r":213,"d":["c1","e2","a4","zz"]})",
         {R"({"r":213,"d":["c1","e2",4]})", R"({"r":213,"d":{"x":1}})"},
         [](T& t) {
             // The list of ids is kept as sent, including "zz", which no object has. A frame later
             // j3, the one object not listed, is gone and the other three remain.
             EXPECT_EQ(t.game.getLeftIds().size(), 4u);
             t.step(1);
             EXPECT_EQ(t.game.getMap().getObject("j3"), nullptr);
             EXPECT_EQ(t.game.getMap().getObjects().size(), 3u);
         }},
        {"time_left", Stage::Match, R"({"r":214,"d":[17]})", {R"({"r":214,"d":[]})", R"({"r":214,"d":[1.5]})"},
         [](T& t) { EXPECT_EQ(t.game.getRoomInfo().getSecondsLeft(), 17); }},
        {"competitor_wins", Stage::Room, R"({"r":215,"d":[0,6,1,8]})",
         {R"({"r":215,"d":[0,6,1]})", R"({"r":215,"d":[0,6,"1",8]})", R"({"r":215,"d":[0,6,2,8]})"},
         [](T&) { EXPECT_EQ(DataHolder::_competitor.get().win, 8); }},
        {"match_start", Stage::Room, R"({"r":203})", {R"({"r":203,"d":[1]})"},
         [](T& t) { EXPECT_TRUE(t.game.isRunning()); }},
        {"time_out", Stage::Room, R"({"r":111})", {R"({"r":111,"d":[1]})"},
         [](T& t) { EXPECT_EQ(t.trace.count(toastLine(localised("txt_time_out"))), 1u); }},
        {"system_error", Stage::Room, R"({"r":114})", {R"({"r":114,"d":[]})"},
         [](T& t) { EXPECT_EQ(t.trace.count(toastLine(localised("txt_system_error"))), 1u); }},
    };
    return cases;
}

// Adds the row as a parameter. The plain tests below stay on the base class and run once instead
// of once per row.
class ServerEventRowSocketTest : public ServerEventsSocketTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(ServerEventRowSocketTest, BadDataChangesNothingAndTheValidFormDoesWhatItsRowSays) {
    const RowCase& row = GetParam();
    // Set before the first snapshot, so that a purchase row can tell a purchase that was cleared
    // from one left alone, and an invalid form that clears it is noticed.
    DataHolder::_purchaseID.set("pending");
    DataHolder::_purchaseMoney = 2;
    enter(row.stage);
    step(2);
    const std::string before = state();
    for (const char* invalid : row.invalid) {
        deliver(invalid);
        // The second frame catches effects that are themselves posted by a posted closure. The
        // invalid forms run one after another in the same game, so each is compared with the same
        // first snapshot.
        step(2);
        EXPECT_EQ(state(), before) << invalid;
    }
    deliver(row.valid);
    step(); // what the dispatch's closures post in turn (a toast, a removal at the next frame step)
    if (row.check) {
        // Keeps a row from passing because its stage already met the check. The change must show
        // after the single frame above, before the check runs frames of its own.
        EXPECT_NE(state(), before) << row.valid;
        Probe probe{trace, mainScene(), game(), [this](int frames) { step(frames); }};
        row.check(probe);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRow, ServerEventRowSocketTest, ::testing::ValuesIn(rowCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerEventsSocketTest, AnErrorCodeToastsWhenKnownAndAlwaysDropsTheConnection) {
    struct Case {
        const char* event;
        const char* toastKey; // null: no toast
    };
    // The first case carries a valid room list beside its error code, which would move alice to
    // seat 0 if it were handled. Code 500 has no toast of its own but must still end the
    // connection.
    const Case cases[] = {{R"({"c":101,"r":100,"d":["0,alice,0,0"]})", "txt_invalid_request"},
                          {R"({"c":200})", "txt_duplicated_player"},
                          {R"({"c":100})", "txt_bad_request"},
                          {R"({"c":500})", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        enter(Stage::Room);
        // Moves alice off the seat that enter() gave her, so that a room event wrongly run beside
        // the error would show by putting her back at 0.
        DataHolder::_player.update([](MPlayer& p) { p.pos = 1; });
        deliver(c.event);
        EXPECT_TRUE(server.waitForClientEnd());
        step(3);
        EXPECT_EQ(mainScene().getCurLayerName(), "home");
        EXPECT_EQ(trace.count(R"("event":"toast")"), c.toastKey ? 1u : 0u);
        if (c.toastKey) { EXPECT_EQ(trace.count(toastLine(localised(c.toastKey))), 1u); }
        EXPECT_EQ(DataHolder::_player.get().pos, 1) << "the room event beside the error ran";
        // The next round connects again through enter(), so the client must have stopped
        // completely first.
        ASSERT_TRUE(SocketClient::getInstance()->waitUntilStopped(testsupport::ScriptedGameServer::kWaitLimit));
    }
}

TEST_F(ServerEventsSocketTest, KeysAreTestedInOrderAndOnlyTheFirstPresentIsHandled) {
    enter(Stage::Room);
    // All three keys are present and just the broadcast happens: no toast for "a" and no move to
    // the match for "h". The next message drops "b", and then "a" wins over "h".
    deliver(R"({"b":"Maintenance at noon","a":"ignored","h":3})");
    step();
    EXPECT_EQ(trace.count(R"("event":"broadcast","text":"Maintenance at noon")"), 1u);
    EXPECT_EQ(trace.count(R"("event":"toast")"), 0u);
    EXPECT_EQ(mainScene().getCurLayerName(), "room");

    deliver(R"({"a":"Server restarts soon","h":3})");
    step();
    EXPECT_EQ(mainScene()._alertText, "Server restarts soon");
    EXPECT_EQ(trace.count(toastLine("Server restarts soon")), 1u);
    EXPECT_EQ(mainScene().getCurLayerName(), "room");
}

TEST_F(ServerEventsSocketTest, TheShopChangeIsIgnoredInTheRoomAndObeyedInTheMatch) {
    enter(Stage::Room);
    // Here 2 asks for the shop and 3 for the match. The same message is sent twice, and its effect
    // depends on the screen that is current when it arrives.
    deliver(R"({"h":2})");
    step(2);
    EXPECT_EQ(mainScene().getCurLayerName(), "room");
    deliver(R"({"h":3})");
    step(2);
    EXPECT_EQ(mainScene().getCurLayerName(), "game");
    deliver(R"({"h":2})");
    step(2);
    EXPECT_EQ(mainScene().getCurLayerName(), "shop");
}

TEST_F(ServerEventsSocketTest, ThePlayersStateIsAFreshRecordForTheAccount) {
    enter(Stage::Room);
    deliver(R"({"s":[250,3,true,false,true,9,2,4]})");
    // Starts from a default record, so whatever the message doesn't carry must be back at its
    // default. The name comes from the signed-in account, and strength, the middle flag, stays
    // false.
    MPlayer expected;
    expected.name = "alice";
    expected.coin = 250;
    expected.bomb = 3;
    expected.clover = true;
    expected.solution = true;
    expected.win = 9;
    expected.draw = 2;
    expected.lose = 4;
    EXPECT_EQ(DataHolder::_player.get(), expected); // seat and score start again at 0
}

TEST_F(ServerEventsSocketTest, MalformedMessagesChangeNothingButTheBusyIndicator) {
    enter(Stage::Room);
    const std::string before = state();
    for (const char* event : {R"({"r":999})", R"({"r":"203"})", R"({"h":"3"})", R"({"s":[1,2,3]})",
                              R"({"s":"x"})", R"({"b":7})", R"({"a":[1]})", R"({"x":1})", R"({"r":150,"d":[1]})"}) {
        // The indicator is switched on before every message, so finding it hidden afterwards
        // proves that even a refused message ends the wait.
        mainScene().showProgress();
        step();
        deliver(event);
        step();
        EXPECT_EQ(state(), before) << event;
        EXPECT_FALSE(mainScene().getProgressWidget()->isVisible()) << event;
    }
    server.sendFrame("\x81\xA1"); // a map cut short: the codec marks it failed
    // The raw frame bypasses deliver() and isn't in the count of sent events, hence the one added.
    ASSERT_TRUE(waitForDispatched(sentEvents() + 1));
    step(2);
    EXPECT_EQ(trace.count(toastLine(localised("txt_failed_parse_data"))), 1u);
}

TEST_F(ServerEventsSocketTest, RoomJoinSeatsThePlayerAndTellsTheSeatedOneInTheShop) {
    connect("alice");
    deliver(R"({"r":100,"d":["0,alice,2,5"]})");
    EXPECT_EQ(DataHolder::_player.get().pos, 0);
    EXPECT_EQ(DataHolder::_competitor.get().name, "");
    // Puts the seated player in the shop before the second list arrives, since the toast about a
    // new competitor is expected there.
    mainScene().showLayer(ScreenName::Shop);
    step(2);
    deliver(R"({"r":100,"d":["0,alice,2,5","1,bob,0,7"]})");
    step();
    const MPlayer bob = DataHolder::_competitor.get();
    EXPECT_EQ(std::tie(bob.name, bob.pos, bob.win), std::make_tuple(std::string("bob"), 1, 7));
    EXPECT_EQ(trace.count(toastLine(localised("txt_new_competitor"))), 1u);
}

// The text table is the main thread's: a toast an event asks for takes its texts in the language of
// the frame that shows it, whatever the language was while the receive thread handled the event.
TEST_F(ServerEventsSocketTest, AnEventsToastIsWordedInTheLanguageOfTheFrameThatShowsIt) {
    enter(Stage::Room);
    ASSERT_TRUE(server.send(R"({"r":101,"d":[1]})")); // a text by key
    ASSERT_TRUE(server.send(R"({"r":107,"d":[5]})")); // a text made of texts
    ASSERT_TRUE(waitForDispatched(sentEvents() + 2));
    LanguageManager::choose(LanguageManager::kJapanese);
    const std::string ready = localised("txt_competitor_ready");
    const std::string countdown = localised("txt_game_start") + " 5 " + localised("txt_seconds");
    step();
    LanguageManager::choose(LanguageManager::kEnglish);
    ASSERT_NE(ready, localised("txt_competitor_ready"));
    EXPECT_EQ(trace.count(toastLine(ready)), 1u);
    EXPECT_EQ(trace.count(toastLine(countdown)), 1u);
}

TEST_F(ServerEventsSocketTest, ConnectingSendsTheLoginAndAFailedAttemptTellsThePlayer) {
    connect("alice");
    EXPECT_EQ(server.requests().front(), R"({"o":"1","u":"alice","s":"token-of-alice"})");
    // The server receives the real token but the trace must show stars. The server can have the
    // request before the client traces it, so this waits for the line instead of counting at once.
    EXPECT_TRUE(trace.waitFor(R"("event":"send","o":"1","u":"alice","s":"***")")); // traced once written
    SocketClient* client = SocketClient::getInstance();
    client->disconnect();
    ASSERT_TRUE(client->waitUntilStopped(testsupport::ScriptedGameServer::kWaitLimit));
    mainScene().showLayer(ScreenName::Room);
    step(2);

    int refusedPort = 0;
    {
        // Takes a port that was really in use and frees it by destroying the server, which avoids
        // a fixed number that something else might be listening on.
        testsupport::ScriptedGameServer gone;
        refusedPort = gone.port();
    } // closed: connecting to its port is refused
    // Returns true even though the connection will be refused: it says that the attempt has begun.
    // The failure arrives later, as a toast and a return to the home screen.
    ASSERT_TRUE(client->connectServer("127.0.0.1", refusedPort));
    ASSERT_TRUE(client->waitUntilStopped(testsupport::ScriptedGameServer::kWaitLimit));
    step(3);
    // The trace still holds everything since the sign-in, so a count of one also shows that the
    // deliberate disconnect above raised no such toast.
    EXPECT_EQ(trace.count(toastLine(localised("txt_failed_connect_server"))), 1u);
    EXPECT_EQ(mainScene().getCurLayerName(), "home");
}

} // namespace
