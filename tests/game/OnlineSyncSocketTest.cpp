// What keeps the shared map alike on both devices, against a scripted game server: the TNT table on
// the wire at the start, a hook taking only what the server gave its seat (and passing through the
// rest), TNT blasts set off by either seat (two in one physics step merged), and the objects-left
// resync that the own pass-through asks for.
#include "OnlineMatchRig.h"

#include "scene/MainScene.h"
#include "ui/DialogWidget.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The fading copies an objects-left resync leaves, by id.
int fadingCopies(GameLayer& game, const std::string& id) {
    int copies = 0;
    for (const auto& child : game.getChildren())
        if (auto* obj = dynamic_cast<Obj*>(child.get()); obj && obj->getId() == id && !obj->getPhysicsBody())
            ++copies;
    return copies;
}

class OnlineSyncSocketTest : public OnlineMatchRig {
protected:
    // Sends an emotion and waits for it: every request the start made has reached the server by then.
    void flushRequests() {
        key(engine::KeyCode::Q);
        step();
        key(engine::KeyCode::Digit1);
        step();
        ASSERT_TRUE(server.waitForRequest(R"({"r":205,"d":1})"));
    }
};

struct TableCase {
    const char* name;
    std::vector<std::string> map;
    const char* table; // null: none is sent
};

class TntTableSocketTest : public OnlineSyncSocketTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(TntTableSocketTest, TheStartSendsWhatEachTntsBlastWouldTake) {
    play(GetParam().map);
    flushRequests();
    const auto tables = requestsCoded(204);
    if (!GetParam().table) {
        EXPECT_TRUE(tables.empty());
        return;
    }
    EXPECT_EQ(tables, std::vector<std::string>{"{\"r\":204,\"d\":\"" + std::string(GetParam().table) + "\"}"});
}

INSTANTIATE_TEST_SUITE_P(
    Maps, TntTableSocketTest,
    ::testing::Values(TableCase{"two_tnt_150_apart", {"j0,400,300", "j1,550,300"}, "j0:j1"},
                      TableCase{"shared_and_far_objects",
                                {"j0,400,300", "e1,450,300", "j1,550,300", "c2,1100,100", "e3,600,400"},
                                "j0,e1:j1,e1,e3"},
                      TableCase{"no_tnt", {"c1,355,400"}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnlineSyncSocketTest, TheOwnHookPassesThroughFreeObjectsAndAsksForWhatIsLeftOnceItIsBack) {
    play({"e1,355,450", "e2,355,350", "e3,925,400"});
    tapAtAngle(0);
    step(6);
    ASSERT_TRUE(server.waitForRequest(R"({"r":200)"));
    EXPECT_EQ(requestsCoded(200), std::vector<std::string>{R"({"r":200,"d":"0`e1,143.000000:e2,243.000000:"})"});

    deliver(R"({"r":204,"d":[0,0]})"); // nothing for seat 0: the hook goes through both
    ASSERT_TRUE(stepUntil([&] { return miner(0).isState(Miner::State::PULL); }));
    EXPECT_TRUE(game().isSyncNeeded());
    EXPECT_NE(object("e1"), nullptr);
    EXPECT_NE(object("e2"), nullptr);
    waitForHookBack(0);
    ASSERT_TRUE(server.waitForRequest(R"({"r":207})"));
    const auto requests = server.requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[requests.size() - 2], R"({"r":202})");
    EXPECT_EQ(requests.back(), R"({"r":207})");
    EXPECT_FALSE(game().isSyncNeeded());

    deliver(R"({"r":204,"d":[1,0]})"); // the competitor's hook through e3 asks for nothing
    waitForHookBack(1);
    EXPECT_FALSE(game().isSyncNeeded());
    EXPECT_EQ(requestsCoded(207).size(), 1u);
}

TEST_F(OnlineSyncSocketTest, AnObjectTheServerGaveOneSeatIsPassedByTheOtherHookAndCaughtByItsOwn) {
    play({"c7,640,300"});
    tapAtAngle(0);
    deliver(R"({"r":204,"d":[0,-44]})");
    step(10); // the own hook is ahead
    deliver(R"({"r":205,"d":[1,44,"c7"]})");
    ASSERT_TRUE(stepUntil([&] { return miner(1).isState(Miner::State::PULL); }));
    EXPECT_TRUE(object("c7")->isCatched());
    EXPECT_TRUE(game().isSyncNeeded()) << "the own hook went through c7 before the competitor's reached it";
    EXPECT_FALSE(miner(0).isPullingObject());
    waitForHookBack(1);
    EXPECT_EQ(object("c7"), nullptr);
}

TEST_F(OnlineSyncSocketTest, ATntTakesWhatLiesAroundItWhicheverSeatSetsItOff) {
    for (int seat : {0, 1}) {
        SCOPED_TRACE("seat " + std::to_string(seat));
        const int x = seat == 0 ? 355 : 925;
        const std::vector<std::string> map = {"j1," + std::to_string(x) + ",400",
                                              "e2," + std::to_string(x + 100) + ",400",
                                              "j3," + std::to_string(x - 150) + ",400", "c4,640,100"};
        if (seat == 0) {
            play(map);
            tapAtAngle(0);
        } else {
            deliver(R"({"r":209,"d":[0,2,0,0]})");
            startMatch(map);
        }
        trace.clear();
        deliver("{\"r\":205,\"d\":[" + std::to_string(seat) + ",0,\"j1\"]}");
        ASSERT_TRUE(stepUntil([&] { return miner(seat).isState(Miner::State::PULL); }));
        EXPECT_EQ(game().getExplodeIds(), (std::vector<std::string>{"j1", "e2", "j3"}));
        step();
        EXPECT_EQ(game().getMap().getObjects().size(), 1u);
        EXPECT_NE(object("c4"), nullptr);
        EXPECT_EQ(trace.count(R"("file":"raw/so-explode.mp3")"), 3u) << "the catch, then each TNT's blast";
        waitForHookBack(seat);
    }
}

// Both hooks reach their TNT in the same frame: neither blast's objects may stay on this device.
TEST_F(OnlineSyncSocketTest, TwoTntSetOffInOnePhysicsStepTakeBothBlastsObjects) {
    play({"j1,355,400", "e2,255,400", "j3,925,400", "e4,1025,400", "c5,640,100"});
    tapAtAngle(0);
    deliver({R"({"r":205,"d":[0,0,"j1"]})", R"({"r":205,"d":[1,0,"j3"]})"});
    ASSERT_TRUE(stepUntil([&] { return miner(0).isState(Miner::State::PULL); }));
    EXPECT_TRUE(miner(1).isState(Miner::State::PULL)) << "the two hooks did not meet their TNT together";
    std::vector<std::string> blasted = game().getExplodeIds();
    std::sort(blasted.begin(), blasted.end());
    EXPECT_EQ(blasted, (std::vector<std::string>{"e2", "e4", "j1", "j3"}));
    step();
    ASSERT_EQ(game().getMap().getObjects().size(), 1u);
    EXPECT_NE(object("c5"), nullptr);
}

TEST_F(OnlineSyncSocketTest, TheResyncRemovesOnlyFreeObjectsTheServerNoLongerHas) {
    play({"c1,355,400", "e4,700,300", "e5,800,300", "e6,900,200"});
    tapAtAngle(0);
    deliver(R"({"r":205,"d":[0,0,"c1"]})");
    ASSERT_TRUE(stepUntil([&] { return miner(0).isState(Miner::State::PULL); }));

    for (const char* keepsAll : {R"({"r":213,"d":[]})",                 // an empty answer removes nothing
                                 R"({"r":213,"d":["e6","zz","e5","e4"]})"}) { // every free one, out of map order
        deliver(keepsAll);
        step();
        EXPECT_EQ(game().getMap().getObjects().size(), 4u) << keepsAll;
    }

    deliver(R"({"r":213,"d":["e5","e6","zz"]})"); // c1 is on the hook: it stays though not listed
    step();
    EXPECT_EQ(object("e4"), nullptr);
    EXPECT_NE(object("c1"), nullptr);
    EXPECT_EQ(game().getMap().getObjects().size(), 3u);
    EXPECT_EQ(fadingCopies(game(), "e4"), 1);
    step(63); // the copy fades out over a second, then goes
    EXPECT_EQ(fadingCopies(game(), "e4"), 0);
}

// A resync asked for by the last shot of a match belongs to that match, not to the next one.
TEST_F(OnlineSyncSocketTest, TheEndForgetsAPendingResync) {
    play({"e1,355,450", "e3,1000,400"});
    tapAtAngle(0);
    deliver(R"({"r":204,"d":[0,0]})");
    ASSERT_TRUE(stepUntil([&] { return game().isSyncNeeded(); }));
    deliver(R"({"r":209,"d":[0,2,0,0]})");
    EXPECT_FALSE(game().isSyncNeeded());
    step(32); // the finish dialog is up: closed, so that the next taps reach the match
    mainScene().getDialogWidget()->hide(0);
    step(20);
    startMatch({"e3,1000,400", "e1,355,450"});
    tapAtAngle(0);
    deliver(R"({"r":204,"d":[0,-60]})");
    waitForHookBack(0);
    ASSERT_TRUE(server.waitForRequest(R"({"r":202})")); // the first match ended before its hook was back
    EXPECT_EQ(requestsCoded(207).size(), 0u);
}

} // namespace
