// The online match played against a scripted game server on loopback: the shot cycle of the own
// miner (confirmed, caught, refused after the wait), the competitor's shots, points, bags, bombs both
// ways, the clock, surrender, the end with its result and the finish dialog, the competitor leaving,
// leaving the match, the quick chat, and the desktop keys.
#include "OnlineMatchRig.h"

#include "core/AudioManager.h"
#include "core/DataHolder.h"
#include "core/LanguageManager.h"
#include "scene/MainScene.h"
#include "ui/DialogFinishGame.h"
#include "ui/DialogWidget.h"

#include <gtest/gtest.h>

namespace {

// Frame counts assume 60 frames a second: 6 / 60 is 0.1 s and 180 / 60 is 3 s. Tests step two
// frames short of a limit and then two more, so a change of either delay has to be matched here.
constexpr int kShotDelayFrames = 6;     // 0.1 s
constexpr int kAnswerLimitFrames = 180; // 3 s
constexpr int kBombFlightFrames = 13;   // 0.2 s and the frame of the blast
constexpr int kDialogFrames = 32;       // asked for, posted, slid in
// Dialog buttons are tapped by offset from this point, so (220, 110) lands at (860, 234) on the
// screen.
const engine::Vec2 kMenuOrigin{640, 124}; // a resting dialog's bottom centre

std::string localised(const char* key) {
    return LanguageManager::getString(key);
}

// Builds a fragment of a trace line, not a whole one. The closing quote is part of it, so a longer
// toast that merely begins with the same words is not counted.
std::string toastOf(const char* key) {
    return R"("event":"toast","text":")" + localised(key) + '"';
}

class OnlineMatchSocketTest : public OnlineMatchRig {};

TEST_F(OnlineMatchSocketTest, TheMatchStartsWithBothMinersSwingingAndTheSeatsOnTheirSides) {
    // Seat 1 is used here because the other tests play at seat 0; it shows that the own side
    // follows the seat given by the server.
    play({"c1,355,400"}, 1);
    EXPECT_EQ(game().getMySeat(), 1);
    EXPECT_EQ(game().getCompetitorSeat(), 0);
    // The laser has to start at the own hook's rest point, which at seat 1 is the right-hand one.
    EXPECT_EQ(game().getLaser().getRootPosition(), miner(1).getInitPos());
    EXPECT_EQ(game().getMinerInfo(1).getData().name, "alice");
    EXPECT_EQ(game().getMinerInfo(0).getData().name, "bob");
    EXPECT_EQ(game().getBombLabel().getString(), "x2");
    EXPECT_EQ(game().getRoomInfo().getSecondsLeft(), 60);
    EXPECT_TRUE(miner(0).isState(Miner::State::SWING));
    EXPECT_TRUE(miner(1).isState(Miner::State::SWING));
    step();
    EXPECT_EQ(trace.count(toastOf("txt_start_game")), 1u);
}

TEST_F(OnlineMatchSocketTest, ATapSendsTheShotAfterATenthOfASecondAndACatchIsReeledIn) {
    // c1 lies straight below the rest point of seat 0, so a shot at angle 0 meets it; e9 is far
    // off that line and must not appear in the request.
    play({"c1,355,400", "e9,1100,100"});
    tapAtAngle(0);
    tap(640, 200); // a second tap while locked does nothing
    // Four frames after the taps nothing may have been sent; the next two complete the six of the
    // delay.
    step(kShotDelayFrames - 2);
    EXPECT_EQ(requestsCoded(200).size(), 0u) << "sent before 0.1 s";
    step(2);
    ASSERT_TRUE(server.waitForRequest(R"({"r":200)"));
    // The request holds the angle, then each object on the line with its distance: from (355, 593)
    // to (355, 400) is 193. A single entry also proves that the second tap sent nothing.
    EXPECT_EQ(requestsCoded(200), std::vector<std::string>{R"({"r":200,"d":"0`c1,193.000000:"})"});
    // The shot only asks. Until the server answers, nothing counts as caught and the miner stays
    // in WAIT.
    EXPECT_TRUE(game().getCatchedObjs().empty());
    EXPECT_TRUE(miner(0).isState(Miner::State::WAIT));

    // Event 205 carries the seat, the angle and the id of the object given. Codes are separate for
    // each direction: a 205 sent by the player is a quick chat emotion.
    deliver(R"({"r":205,"d":[0,0,"c1"]})");
    EXPECT_TRUE(miner(0).isState(Miner::State::SHOOT));
    // -1 means the timer is off. The answer has to stop the three-second wait, or the miner would
    // be released in the middle of its shot.
    EXPECT_EQ(game().getLockTimer(), -1.0f);
    ASSERT_TRUE(stepUntil([&] { return miner(0).isState(Miner::State::PULL); }));
    EXPECT_TRUE(object("c1")->isCatched());
    waitForHookBack(0);
    // The lookup by id gives null once the catch has been reeled in and removed, so c1 must not be
    // dereferenced from here on.
    EXPECT_EQ(object("c1"), nullptr);
    ASSERT_TRUE(server.waitForRequest(R"({"r":202})"));
    EXPECT_EQ(requestsCoded(207).size(), 0u) << "nothing was passed through";

    // The score changes through the server's points event, not through the arrival of the hook.
    deliver(R"({"r":206,"d":[0,"c",500,500]})");
    EXPECT_EQ(game().getMinerInfo(0).getData().score, 500);
}

TEST_F(OnlineMatchSocketTest, WithoutAnAnswerTheMinerSwingsAgainAfterThreeSecondsAndALateAnswerIsRefused) {
    play({"c1,355,400"});
    tapAtAngle(0);
    // The three seconds run from the tap, not from the sending of the shot 0.1 s later; counted
    // from the sending, the miner would still be waiting after these 178 + 2 frames.
    step(kAnswerLimitFrames - 2);
    EXPECT_TRUE(miner(0).isState(Miner::State::WAIT));
    step(2);
    EXPECT_TRUE(miner(0).isState(Miner::State::SWING));
    EXPECT_FALSE(miner(0).isLock());

    // The miner is swinging again, so this catch no longer has a waiting shot to belong to. It is
    // answered with a toast, and c1 keeps the catcher -1, which means nobody.
    deliver(R"({"r":205,"d":[0,0,"c1"]})");
    step();
    EXPECT_EQ(trace.count(toastOf("txt_invalid_action")), 1u);
    EXPECT_TRUE(miner(0).isState(Miner::State::SWING));
    EXPECT_EQ(object("c1")->getCatcher(), -1);
}

TEST_F(OnlineMatchSocketTest, ACompetitorShotCutsItsEarlierOneShortAndPointsEndIt) {
    play({"c5,925,300", "e6,1100,150"});
    // The competitor's shots need no tap or wait on this device: the event alone sends the hook of
    // seat 1 out.
    deliver(R"({"r":205,"d":[1,0,"c5"]})");
    ASSERT_TRUE(stepUntil([&] { return miner(1).isState(Miner::State::PULL); }));
    EXPECT_TRUE(object("c5")->isCatched());

    // Event 204 is a shot without a catch: seat, then angle. It arrives while c5 is still being
    // reeled in, so the old shot has to be dropped first.
    deliver(R"({"r":204,"d":[1,-30]})"); // its hook jumps back to rest and flies out at once
    EXPECT_TRUE(miner(1).isState(Miner::State::SHOOT));
    EXPECT_EQ(miner(1).getAngle(), -30);
    EXPECT_EQ(miner(1).getHookPos(), miner(1).getInitPos());

    // Five frames take the hook away from its rest point, so that the check after the points event
    // proves it was put back.
    step(5);
    deliver(R"({"r":206,"d":[1,"c",500,500]})"); // before its hook is back on this device
    EXPECT_TRUE(miner(1).isState(Miner::State::SWING));
    EXPECT_EQ(miner(1).getHookPos(), miner(1).getInitPos());
    EXPECT_EQ(game().getMinerInfo(1).getData().score, 500);
    EXPECT_EQ(trace.count(R"("file":"raw/so-get-score.mp3")"), 0u) << "only the own points ring";
}

TEST_F(OnlineMatchSocketTest, EveryBagLetterDoesWhatItSays) {
    struct Case {
        int seat;
        const char* letter;
        int value, bombs;
        int ownBombsAfter;
        bool strongAfter;
    };
    // For "k" the last number is the new total, not an addition: 2 bombs and the values 1 and 4
    // give 4. The 9 sent with "m" shows that other letters ignore it, and "z" stands for a letter
    // the game does not know.
    const Case cases[] = {
        {0, "k", 1, 4, 4, false}, {1, "k", 1, 7, kStartBombs, false}, {0, "l", 0, 0, kStartBombs, true},
        {1, "l", 0, 0, kStartBombs, true}, {0, "m", 5, 9, kStartBombs, false}, {0, "n", 0, 0, kStartBombs, false},
        {0, "o", 300, 0, kStartBombs, false}, {0, "z", 1, 1, kStartBombs, false},
    };
    play({"c1,355,400"});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.letter) + " for seat " + std::to_string(c.seat));
        // All cases share one match, so bombs, strength and trace are reset before each; otherwise
        // the strength from "l" would carry over into the next case of that seat.
        DataHolder::_player.update([](MPlayer& p) { p.bomb = kStartBombs; });
        miner(c.seat).resetStrength();
        trace.clear();
        deliver("{\"r\":207,\"d\":[" + std::to_string(c.seat) + ",\"" + c.letter + "\"," + std::to_string(c.value) +
                "," + std::to_string(c.bombs) + "]}");
        EXPECT_EQ(DataHolder::_player.get().bomb, c.ownBombsAfter);
        EXPECT_EQ(miner(c.seat).getPullStrength() == Miner::kStrongStrength, c.strongAfter);
        // The sound depends on the seat alone: it rings for any own bag, even the unknown letter,
        // and for none of the competitor's.
        EXPECT_EQ(trace.count(R"("file":"raw/so-get-special.mp3")"), c.seat == 0 ? 1u : 0u);
    }
    // The label still shows the 4 of the first case. The resets above write only the player data,
    // and no later event in the table redraws the label.
    EXPECT_EQ(game().getBombLabel().getString(), "x4");
}

TEST_F(OnlineMatchSocketTest, OwnBombDestroysTheCatchAndTheCompetitorsBombItsOwn) {
    play({"a1,355,400", "c5,925,350"});
    tapAtAngle(0);
    deliver(R"({"r":205,"d":[0,0,"a1"]})");
    // A bomb needs an object on the hook, so the key has to wait until the catch is being pulled.
    ASSERT_TRUE(stepUntil([&] { return miner(0).isPullingObject(); }));
    key(engine::KeyCode::B);
    step();
    ASSERT_TRUE(server.waitForRequest(R"({"r":203})"));
    EXPECT_EQ(game().getBombLabel().getString(), "x1");
    // The button stays disabled while the bomb is in flight, which keeps a second one from being
    // thrown at the same catch; the blast enables it again.
    EXPECT_FALSE(game().getBombButton().isEnabled());
    step(kBombFlightFrames);
    EXPECT_EQ(object("a1"), nullptr);
    EXPECT_FALSE(miner(0).isPullingObject());
    EXPECT_TRUE(game().getBombButton().isEnabled());
    EXPECT_EQ(trace.count(R"("file":"raw/so-explode.mp3")"), 1u);

    deliver(R"({"r":205,"d":[1,0,"c5"]})");
    ASSERT_TRUE(stepUntil([&] { return miner(1).isPullingObject(); }));
    // Event 208 names no seat: it is the competitor's bomb and destroys what the competitor's hook
    // is pulling.
    deliver(R"({"r":208})");
    step(kBombFlightFrames);
    EXPECT_EQ(object("c5"), nullptr);
    EXPECT_FALSE(miner(1).isPullingObject());
    EXPECT_EQ(DataHolder::_player.get().bomb, 1) << "the competitor's bomb is not ours";
    // Still the one request from the own bomb: showing the competitor's bomb sends nothing back.
    EXPECT_EQ(requestsCoded(203).size(), 1u);
}

TEST_F(OnlineMatchSocketTest, ABombWithoutACatchOrWithoutBombsDoesNothing) {
    play({"a1,355,400"});
    // The two conditions are tested apart: here there are bombs but no catch, further down a catch
    // but no bombs.
    key(engine::KeyCode::B); // nothing on the hook
    step();
    DataHolder::_player.update([](MPlayer& p) { p.bomb = 0; });
    tapAtAngle(0);
    deliver(R"({"r":205,"d":[0,0,"a1"]})");
    ASSERT_TRUE(stepUntil([&] { return miner(0).isPullingObject(); }));
    key(engine::KeyCode::B); // no bombs left
    // Long enough for a bomb to fly and explode, so a1 still being there means that none was
    // thrown.
    step(kBombFlightFrames);
    EXPECT_EQ(requestsCoded(203).size(), 0u);
    EXPECT_NE(object("a1"), nullptr);
}

TEST_F(OnlineMatchSocketTest, TimeCorrectionsSurrenderAndTheCompetitorLeaving) {
    play({"c1,355,400"});
    // The server's figure replaces the local clock: 60 seconds become 42 at once.
    deliver(R"({"r":214,"d":[42]})");
    EXPECT_EQ(game().getRoomInfo().getSecondsLeft(), 42);
    // The number is the seat that gave up: 1 is bob, 0 is alice. Each seat has its own toast, and
    // neither event stops the match.
    deliver({R"({"r":211,"d":[1]})", R"({"r":211,"d":[0]})"});
    step();
    EXPECT_EQ(trace.count(toastOf("txt_player_surrender")), 1u);
    EXPECT_EQ(trace.count(toastOf("txt_you_surrender")), 1u);
    // This event identifies the player by name rather than by seat. It only hides the miner; the
    // match runs on until the end event 209.
    deliver(R"({"r":106,"d":["bob"]})");
    EXPECT_FALSE(miner(1).isVisible());
    EXPECT_TRUE(miner(0).isVisible());
    EXPECT_TRUE(game().isRunning());
}

TEST_F(OnlineMatchSocketTest, TheEndStoresTheResultOnceAndOpensOneFinishDialog) {
    // The end event holds seat, result, first score and second score. The result is seen from that
    // seat: 1 won, 2 draw, 3 lost.
    struct Case {
        int seat, result;
        const char* winner;
        const char* loser;
        const char* draw1;
        int winnerScore, loserScore, drawScore;
    };
    // In the draw the event names seat 1, yet the first draw name is alice from seat 0. The last
    // case expects empty fields, so the previous round's record must not linger.
    const Case cases[] = {
        {0, 1, "alice", "bob", "", 900, 300, 0},
        {0, 3, "bob", "alice", "", 900, 300, 0}, // seat 0 lost: seat 1's player won with firstScore
        {1, 2, "", "", "alice", 0, 0, 900},
        {7, 1, "", "", "", 0, 0, 0}, // no such seat: no record, but the match ends
    };
    play({"c1,355,400"});
    for (const Case& c : cases) {
        SCOPED_TRACE("result " + std::to_string(c.result) + " at seat " + std::to_string(c.seat));
        trace.clear();
        const std::string end = "{\"r\":209,\"d\":[" + std::to_string(c.seat) + "," + std::to_string(c.result) +
                                ",900,300]}";
        deliver({end, end}); // the second end event finds the match over
        // The record has to be complete as soon as the event is handled; the dialog that lists it
        // appears only some frames later.
        const RoundResult& round = game().getLastRound();
        EXPECT_FALSE(game().isRunning());
        EXPECT_TRUE(game().getMap().getObjects().empty());
        EXPECT_EQ(std::tie(round.winnerName, round.loserName, round.drawName1),
                  std::make_tuple(std::string(c.winner), std::string(c.loser), std::string(c.draw1)));
        EXPECT_EQ(std::tie(round.winnerScore, round.loserScore, round.drawScore),
                  std::tie(c.winnerScore, c.loserScore, c.drawScore));
        step(kDialogFrames);
        EXPECT_EQ(trace.count(R"("event":"dialog","type":4)"), 1u);
        Dialog* shown = mainScene().getDialogWidget()->getCurrentDialog();
        ASSERT_TRUE(shown && shown->isType(DialogType::FinishGame));
        // The first line holds the winner or, in a draw, the first draw name. For the unknown seat
        // both are empty, and so is the line.
        const std::string names = static_cast<DialogFinishGame&>(*shown).namesLabel->getString();
        EXPECT_EQ(names.substr(0, names.find('\n')), *c.winner ? c.winner : c.draw1)
            << "the dialog lists the round it was handed";
        // The next case needs a running match, since an end event that finds the match over is
        // ignored.
        startMatch({"c1,355,400"});
    }
}

// The finish dialog as alice sees it: her outcome in the banner, the coins the new totals (212) bring
// whether they come with the end or after the dialog opened, and a line when bob surrendered or left.
// The server tells of a leave only after the end: it ended the round only if time was left on the
// clock; after a full match bob leaving for another room changes nothing.
TEST_F(OnlineMatchSocketTest, TheFinishDialogSaysWhoWonWhatWasEarnedAndWhyTheRoundEndedEarly) {
    struct Case {
        const char* name;
        std::vector<std::string> before; // during the match
        std::string end;
        bool totalsWithTheEnd;           // else once the dialog is up
        int earned;
        std::vector<std::string> after;  // once the dialog is up
        const char* title;
        const char* ending; // text key, or "" for no line
    };
    // The first and the seventh case differ in the clock: bob's leave after the end adds no line
    // when 0 seconds were left, but does with 42 left. Alice's own surrender adds no line either.
    const Case cases[] = {
        {"won on time, bob leaves after", {R"({"r":214,"d":[0]})"}, R"({"r":209,"d":[0,1,900,300]})", true, 30,
         {R"({"r":106,"d":["bob"]})"}, "dg_win_title", ""},
        {"lost, totals late", {}, R"({"r":209,"d":[1,1,900,300]})", false, 10, {}, "dg_lose_title", ""},
        {"lost at seat 0", {}, R"({"r":209,"d":[0,3,900,300]})", true, 10, {}, "dg_lose_title", ""},
        {"draw", {}, R"({"r":209,"d":[0,2,500,500]})", true, 16, {}, "dg_draw_title", ""},
        {"bob surrendered", {R"({"r":211,"d":[1]})"}, R"({"r":209,"d":[0,1,40,0]})", true, 1, {}, "dg_win_title",
         "txt_player_surrender"},
        {"alice surrendered", {R"({"r":211,"d":[0]})"}, R"({"r":209,"d":[1,1,0,0]})", true, 0, {}, "dg_lose_title",
         ""},
        {"bob left early", {R"({"r":214,"d":[42]})"}, R"({"r":209,"d":[0,1,120,60]})", false, 4,
         {R"({"r":106,"d":["bob"]})"}, "dg_win_title", "txt_competitor_left"},
        {"bob's leave came first", {R"({"r":106,"d":["bob"]})"}, R"({"r":209,"d":[0,1,120,60]})", true, 4, {},
         "dg_win_title", "txt_competitor_left"},
    };
    play({"c1,355,400"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& event : c.before)
            deliver(event);
        // Event 212 brings totals, not gains, and the dialog shows the difference. The current
        // coins are therefore read afresh for every case and the expected gain is added to them.
        const std::string totals = "{\"r\":212,\"d\":[" + std::to_string(DataHolder::_player.get().coin + c.earned) +
                                   ",2,1,0,0]}";
        // Sent together, the totals are there before the dialog opens; sent later, they have to
        // update a dialog that is already showing.
        if (c.totalsWithTheEnd)
            deliver({c.end, totals});
        else
            deliver(c.end);
        step(kDialogFrames);
        Dialog* shown = mainScene().getDialogWidget()->getCurrentDialog();
        ASSERT_TRUE(shown && shown->isType(DialogType::FinishGame));
        auto& finish = static_cast<DialogFinishGame&>(*shown);
        if (!c.totalsWithTheEnd) {
            EXPECT_EQ(finish.coinsLabel->getString(), "") << "no coins before the totals";
            deliver(totals);
        }
        for (const std::string& event : c.after)
            deliver(event);
        step();
        EXPECT_EQ(finish.outcomeLabel->getString(), localised(c.title));
        EXPECT_EQ(finish.coinsLabel->getString(), "Coins earned: " + std::to_string(c.earned));
        EXPECT_EQ(finish.endingLabel->getString(), *c.ending ? localised(c.ending) : "");
        // The dialog is closed before the next match, so that the next case finds its own dialog
        // and not this one.
        mainScene().closeAllWidgets();
        step(kDialogFrames);
        startMatch({"c1,355,400"});
    }
}

TEST_F(OnlineMatchSocketTest, TheFinishDialogsButtonsAskForTheShopOrAnotherCompetitor) {
    struct Case {
        float x;
        const char* request;
    };
    play({"c1,355,400"});
    for (const Case& c : {Case{220, R"({"r":101})"}, Case{-220, R"({"r":104})"}}) {
        SCOPED_TRACE(c.request);
        // The first case uses the match started by play(); its end event leaves the second case
        // without one, so another is started.
        if (!game().isRunning()) {
            deliver(R"({"h":3})");
            startMatch({"c1,355,400"});
        }
        deliver(R"({"r":209,"d":[0,1,900,300]})");
        step(kDialogFrames);
        // Cleared once the dialog is up, so that the busy events counted below come from the tap
        // alone.
        trace.clear();
        tap(kMenuOrigin.x + c.x, kMenuOrigin.y + 110);
        step();
        ASSERT_TRUE(server.waitForRequest(c.request));
        EXPECT_EQ(trace.count(R"("event":"busy","on":true)"), 1u);
        deliver(R"({"h":2})"); // the server's answer hides the busy indicator
        EXPECT_EQ(trace.count(R"("event":"busy","on":false)"), 1u);
    }
}

TEST_F(OnlineMatchSocketTest, EscapeAsksWhetherToLeaveAndItsButtonsSurrenderOrFindAnotherMatch) {
    struct Case {
        float x;
        const char* request;
    };
    play({"c1,355,400"});
    // Both buttons send code 206 and differ only in the number after it. The request alone does
    // not end the match, so the second case can open the question again.
    for (const Case& c : {Case{220, R"({"r":206,"d":1})"}, Case{-220, R"({"r":206,"d":2})"}}) {
        SCOPED_TRACE(c.request);
        back(); // Escape on the desktop
        step(kDialogFrames);
        ASSERT_TRUE(mainScene().isShowDialog());
        tap(kMenuOrigin.x + c.x, kMenuOrigin.y + 110);
        step();
        ASSERT_TRUE(server.waitForRequest(c.request));
        deliver(R"({"r":999})");
        step(kDialogFrames);
        EXPECT_FALSE(mainScene().isShowDialog());
    }
    // The last check expects the match music to start, so music has to be switched on first.
    AudioManager::MUSIC_ENABLE = true;
    game().getPauseButton().activate(); // the pause button opens the same question
    step(kDialogFrames);
    // Cleared while the dialog is open, so only music started by closing it is counted.
    trace.clear();
    tap(100, 700); // outside the panel: closed, and the match music comes back
    step(kDialogFrames);
    EXPECT_FALSE(mainScene().isShowDialog());
    EXPECT_EQ(trace.count(R"("event":"music","action":"play","file":"raw/mu-game.mp3")"), 1u);
}

TEST_F(OnlineMatchSocketTest, QuickChatSendsAnEmotionThatShowsWhenTheServerRelaysIt) {
    play({"c1,355,400"});
    key(engine::KeyCode::Q);
    step();
    ASSERT_TRUE(game().isQuickChatShown());
    EXPECT_FALSE(game().getMainMenu().isEnabled());
    tap(640, 200); // a tap while the quick chat is open only closes it
    // One frame more than the shot delay: had the tap also fired the hook, its request would have
    // gone out by now.
    step(kShotDelayFrames + 1);
    EXPECT_FALSE(game().isQuickChatShown());
    EXPECT_TRUE(miner(0).isState(Miner::State::SWING));
    EXPECT_EQ(requestsCoded(200).size(), 0u);

    key(engine::KeyCode::Q);
    step();
    key(engine::KeyCode::Digit3);
    step();
    ASSERT_TRUE(server.waitForRequest(R"({"r":205,"d":3})"));
    EXPECT_FALSE(game().isQuickChatShown());
    EXPECT_FALSE(miner(0).getBubble().isVisible()) << "shown only when relayed";
    key(engine::KeyCode::Digit4); // closed: the digits send nothing
    step();
    // Event 210 carries the seat and the emotion. The player's own bubble waits for it too, so
    // both players see what the server passed on.
    deliver(R"({"r":210,"d":[0,3]})");
    EXPECT_TRUE(miner(0).getBubble().isVisible());
    // Only the 3 was sent; a second request would mean that Digit4 still worked with the chat
    // closed.
    EXPECT_EQ(server.count(R"({"r":205)"), 1u);
}

TEST_F(OnlineMatchSocketTest, SpaceIsATapAndKeysDoNothingOutsideTheMatch) {
    play({"c1,355,400"});
    tapAtAngle(0); // warms the swing up to a known angle
    // The shot is answered without a catch, so the hook returns empty and the miner swings again,
    // ready for the Space key.
    deliver(R"({"r":204,"d":[0,0]})");
    waitForHookBack(0);
    key(engine::KeyCode::Space);
    step();
    EXPECT_TRUE(miner(0).isState(Miner::State::WAIT));
    step(kShotDelayFrames);
    // The 2 asks for a second shot request, because the tap above already caused the first.
    ASSERT_TRUE(server.waitForRequest(R"({"r":200)", 2));

    deliver(R"({"r":209,"d":[0,1,1,0]})");
    // The shots sent so far are forgotten, so the empty list at the end speaks only for the three
    // keys.
    server.clearRequests();
    for (engine::KeyCode k : {engine::KeyCode::Space, engine::KeyCode::B, engine::KeyCode::Q})
        key(k);
    step(kShotDelayFrames + 1);
    EXPECT_FALSE(game().isQuickChatShown());
    EXPECT_TRUE(server.requests().empty());
}

// A tap just before the end must not send its shot into the next match, nor keep the wait going.
TEST_F(OnlineMatchSocketTest, TheEndDropsAPendingShotAndItsWait) {
    play({"c1,355,400"});
    tapAtAngle(0);
    // The end arrives while the tap's shot is still held back by its 0.1 s delay.
    deliver(R"({"r":209,"d":[0,2,0,0]})");
    // Both timers have to be off: a running shoot timer would fire in the next match, and a
    // running lock timer would go on with the old wait.
    EXPECT_EQ(game().getShootTimer(), -1.0f);
    EXPECT_EQ(game().getLockTimer(), -1.0f);
    EXPECT_TRUE(game().getCatchedObjs().empty());
    step(kDialogFrames);
    mainScene().getDialogWidget()->hide(0);
    step(kDialogFrames);
    startMatch({"e1,355,450"});
    // Twice the shot delay, so a shot left over from the old match would have been sent by now. e1
    // lies on the same line and would have been a target for it.
    step(kShotDelayFrames * 2);
    EXPECT_EQ(requestsCoded(200).size(), 0u);
    EXPECT_TRUE(miner(0).isState(Miner::State::SWING));
}

} // namespace

namespace {

// In the background a shot, a catch and a competitor's bomb are dropped, not kept for later.
TEST_F(OnlineMatchSocketTest, ShotsCatchesAndBombsAreDroppedWhileInTheBackground) {
    play({"c5,925,350"});
    deliver(R"({"r":205,"d":[1,0,"c5"]})");
    ASSERT_TRUE(stepUntil([&] { return miner(1).isPullingObject(); }));
    // This flag marks the game as being in the background. It is shared state, so it is set back
    // before the checks.
    DataHolder::is_hide = true;
    deliver({R"({"r":208})", R"({"r":204,"d":[1,30]})"});
    // Frames go on while the flag is set, so a bomb that had been accepted would have exploded and
    // removed c5.
    step(kBombFlightFrames);
    DataHolder::is_hide = false;
    EXPECT_NE(object("c5"), nullptr);
    EXPECT_TRUE(miner(1).isPullingObject());
    // An accepted shot takes over the event's angle at once, so any angle but 30 shows that it was
    // dropped.
    EXPECT_NE(miner(1).getAngle(), 30);
}

} // namespace
