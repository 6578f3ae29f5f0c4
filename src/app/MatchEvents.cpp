// The online match's server events (200 to 299) and a held seat's (700 to 799). The receive thread,
// one message at a time; the match's event methods post their work to the main thread, those that
// change the match under _uiMutex (shots, catches, the objects left, the clock) through
// postUnderUiLock: here on the receive thread there is nothing yet to guard.
#include "app/ScreenEventSteps.h"
#include "app/ScreenEvents.h"
#include "core/DataHolder.h"
#include "game/GameLayer.h"
#include "scene/MainScene.h"
#include "ui/RoomLayer.h"

#include <string>

namespace {

using namespace screenevents;

void matchSetUp(const EventData& d) {
    room().setPlayerPlaying(0);
    room().setPlayerPlaying(1);
    game().showMiners();
    game().setGameInfo(d.integer(0), d.integer(1));
    game().showMinerInfo();
}

void map(const EventData& d) {
    game().saveMapData(d.texts());
}

// [seat, strength, other seat, other strength]
void strengths(const EventData& d) {
    const bool first = d.flag(1), second = d.flag(3);
    const bool mineFirst = player().pos == d.integer(0);
    DataHolder::_player.update([&](MPlayer& p) { p.strength = mineFirst ? first : second; });
    DataHolder::_competitor.update([&](MPlayer& p) { p.strength = mineFirst ? second : first; });
    game().showMinerInfo();
}

void shot(const EventData& d) {
    game().playerShoot(d.integer(0), d.integer(1));
}

void catchShot(const EventData& d) {
    game().playerCatchObj(d.integer(0), d.integer(1), d.text(2));
}

void points(const EventData& d) {
    game().playerGotScore(d.integer(0), d.text(1), d.integer(2), d.integer(3));
}

// [seat, letter, value, bombs]: only the bomb and coin bags carry numbers.
void bagItem(const EventData& d) {
    const std::string letter = d.text(1);
    const bool counted = letter == "k" || letter == "o";
    game().playerGotSpecial(d.integer(0), letter, counted ? d.integer(3) : 0, counted ? d.integer(2) : 0);
}

void matchEnd(const EventData& d) {
    room().setPlayerShopping(0);
    room().setPlayerShopping(1);
    game().playerFinish(d.integer(0), d.integer(1), d.integer(2), d.integer(3));
}

void emotion(const EventData& d) {
    game().playerEmotion(d.integer(0), d.integer(1));
}

void surrender(const EventData& d) {
    game().playerSurrender(d.integer(0));
}

// [coin, bomb, win, draw, lose]; the one-match items are used up.
void totals(const EventData& d) {
    int earned = 0;
    DataHolder::_player.update([&](MPlayer& p) {
        earned = d.integer(0) - p.coin;
        p.coin = d.integer(0);
        p.bomb = d.integer(1);
        p.win = d.integer(2);
        p.draw = d.integer(3);
        p.lose = d.integer(4);
        p.strength = p.clover = p.solution = false;
    });
    pushPlayer();
    game().playerEarned(earned);
}

void objectsLeft(const EventData& d) {
    game().checkCurrentObjsLeft(d.takeTexts());
}

void timeLeft(const EventData& d) {
    game().setCurrentTimeLeft(d.integer(0));
}

// [seat, wins, other seat, other wins]
void competitorWins(const EventData& d) {
    DataHolder::_competitor.update([&](MPlayer& p) {
        if (p.pos == d.integer(0))
            p.win = d.integer(1);
        else if (p.pos == d.integer(2))
            p.win = d.integer(3);
    });
}

void matchStart() {
    game().startGame();
}

void competitorBomb() {
    game().competThrowBomb();
}

// --- a held seat, heard only after a login with "k". Where the seat was (Resumed) needs nothing
// here: the shop and the match come with their screen change, and a player taken back to the room is
// on the room screen still. ---

void competitorAway(const EventData&) {
    scene().showToastText("txt_competitor_away");
}

// [seat 0 score, seat 1 score], after the map of a match taken up again.
void matchScores(const EventData& d) {
    game().setScores(d.integer(0), d.integer(1));
}

using enum EventCode;
// MatchEnd keeps any seat: its result record then stays as it was, but the match still ends.
constexpr EventRow kMatchRows[] = {
    {MatchSetup, fits<"ii">, &matchSetUp}, {MatchMap, fits<"*">, &map},
    {Strengths, fits<"pbpb">, &strengths}, {ShotMissed, fits<"pi">, &shot},
    {ShotCatch, fits<"pis">, &catchShot},  {Points, fits<"psii">, &points},
    {BagItem, fits<"psii">, &bagItem},     {MatchEnd, fits<"iiii">, &matchEnd},
    {Emotion, fits<"pi">, &emotion},       {Surrender, fits<"p">, &surrender},
    {Totals, fits<"iiiii">, &totals},      {ObjectsLeft, fits<"*">, &objectsLeft},
    {TimeLeft, fits<"i">, &timeLeft},      {Wins, fits<"pipi">, &competitorWins},
};
constexpr BareEventRow kBareMatchRows[] = {
    {MatchStart, &matchStart},
    {CompetitorBomb, &competitorBomb},
};
constexpr EventRows kMatchEvents{MatchSetup, kMatchRows, kBareMatchRows};
static_assert(kMatchEvents.oneRowPerCode());

constexpr EventRow kHeldSeatRows[] = {
    {CompetitorAway, fits<"s">, &competitorAway},
    {MatchScores, fits<"ii">, &matchScores},
};
constexpr EventRows kHeldSeatEvents{CompetitorAway, kHeldSeatRows};
static_assert(kHeldSeatEvents.oneRowPerCode());

} // namespace

const EventRows& matchEvents() {
    return kMatchEvents;
}

const EventRows& heldSeatEvents() {
    return kHeldSeatEvents;
}
