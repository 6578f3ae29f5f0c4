// The room's and the between-round shop's server events (100 to 199), with the chat's and the coin
// packs' that come in the same range. The receive thread, one message at a time; the screens' event
// methods post their own work to the main thread, and what this file changes there itself (the chat
// list, the coin packs, a mark) it posts too, so that every effect lands in arrival order. Toasts name
// their texts by key: the text table is read on the main thread only.
#include "app/ScreenEventSteps.h"
#include "app/ScreenEvents.h"
#include "common/game/CoinPacks.h"
#include "common/game/MapLayout.h"
#include "core/AudioManager.h"
#include "core/DataHolder.h"
#include "core/LanguageManager.h"
#include "core/Natives.h"
#include "core/SettingsKeys.h"
#include "engine/platform/Settings.h"
#include "game/GameLayer.h"
#include "scene/MainScene.h"
#include "ui/ChatWidget.h"
#include "ui/RoomLayer.h"
#include "ui/ShopLayer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace screenevents;

constexpr const char* kMessageSound = "raw/so-has-message.mp3";

// Why a private room's code was refused and its toast; any other reason shows nothing.
struct RefusalToast {
    PrivateRoomRefusal reason;
    const char* key;
};
constexpr RefusalToast kRefusalToasts[] = {{PrivateRoomRefusal::NoSuchCode, "txt_wrong_code"},
                                           {PrivateRoomRefusal::RoomFull, "txt_room_full"},
                                           {PrivateRoomRefusal::TooManyTries, "txt_too_many_codes"}};

std::string text(const char* key) {
    return LanguageManager::getString(key);
}

// "seat,name,status,wins": numbers read as decimals (0 when missing or unreadable), further fields
// ignored.
MPos parseSeat(const std::string& seatText) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = seatText.find(',', start);
        fields.push_back(seatText.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    fields.resize(std::max<std::size_t>(fields.size(), 4));
    return {readDecimal(fields[0]), fields[1], readDecimal(fields[2]), readDecimal(fields[3])};
}

void seatPlayers(const std::vector<MPos>& seats) {
    const std::string me = DataHolder::_userName.get();
    for (const MPos& seat : seats) {
        if (seat.name == me) {
            DataHolder::_player.update([&](MPlayer& p) {
                p.name = seat.name;
                p.pos = seat.pos;
            });
        } else {
            DataHolder::_competitor.update([&](MPlayer& p) {
                p.name = seat.name;
                p.pos = seat.pos;
                p.win = seat.win;
            });
        }
    }
}

void roomJoin(const EventData& d) {
    std::vector<MPos> seats;
    for (const std::string& seatText : d.texts())
        seats.push_back(parseSeat(seatText));
    seatPlayers(seats);
    room().playerJoinRoom(seats);
    shop().showPlayerPos();
    if (seats.size() != 2) {
        room().finding(true);
        return;
    }
    // Only the player already seated, waiting in the shop, is told that a competitor came.
    if (scene().isInCurLayer(ScreenName::Room)) {
        room().stopTimeShowHint();
    } else if (scene().isInCurLayer(ScreenName::Shop) && player().pos == 0) {
        scene().showToastText("txt_new_competitor");
        shop().hasMessage(true);
    }
    room().finding(false);
}

void playerReady(const EventData& d) {
    const int seat = d.integer(0);
    room().setPlayerReady(seat);
    if (seat == player().pos) return;
    scene().showToastText("txt_competitor_ready");
    if (scene().isInCurLayer(ScreenName::Shop)) shop().hasMessage(true);
}

// The server sends bomb, clover, solution, strength; the shop takes bomb, strength, solution, clover.
void itemPrices(const EventData& d) {
    shop().pushItemsValue(d.integer(0), d.integer(3), d.integer(2), d.integer(1));
}

void playerShopping(const EventData& d) {
    const int seat = d.integer(0);
    room().setPlayerShopping(seat);
    if (seat == player().pos) scene().showLayer(ScreenName::Shop);
}

// [ok, coin, bomb, strength, solution, clover]
void shoppingResult(const EventData& d) {
    const std::int32_t coin = d.integer(1), bomb = d.integer(2);
    if (!d.flag(0)) { // refused: only the coins and bombs the server counts now
        DataHolder::_player.update([&](MPlayer& p) {
            p.bomb = bomb;
            p.coin = coin;
        });
        pushPlayer();
        if (!scene().isInCurLayer(ScreenName::Shop)) scene().showLayer(ScreenName::Shop);
        return;
    }
    const bool strength = d.flag(3), solution = d.flag(4), clover = d.flag(5);
    if (bomb > 0) Natives::traceButton("Bomb");
    if (strength) Natives::traceButton("Strength");
    if (clover) Natives::traceButton("Clover");
    if (solution) Natives::traceButton("Solution");
    DataHolder::_player.update([&](MPlayer& p) {
        p.strength = strength;
        p.coin = coin;
        p.bomb = bomb;
        p.clover = clover;
        p.solution = solution;
    });
    pushPlayer();
    scene().showLayer(ScreenName::Room);
}

void settlePendingPurchase() {
    DataHolder::_purchaseID.set("");
    DataHolder::_purchaseMoney = 0;
    auto& store = engine::Settings::getInstance();
    store.setStringForKey(settings::kPurchaseId, "");
    store.setIntegerForKey(settings::kPurchaseMoney, 0);
}

// [ok, coin, message]; a refused purchase keeps the pending one for the next try.
void purchaseResult(const EventData& d) {
    DataHolder::_player.update([&](MPlayer& p) { p.coin = d.integer(1); });
    pushPlayer();
    if (!d.flag(0)) {
        scene().showToastText("txt_purchase_failed");
        return;
    }
    settlePendingPurchase();
    scene().showComposedToast(
        [message = d.text(2)] { return message == "null" ? text("txt_purchase_success") : message; });
}

void competitorLeft(const EventData& d) {
    const std::string name = d.text(0);
    room().playerLeaveRoom();
    room().finding(true);
    shop().resetPlayerPos();
    if (scene().isInCurLayer(ScreenName::Game))
        game().hideMiner(name);
    else if (scene().isInCurLayer(ScreenName::Room))
        room().startTimeShowHint();
    onMain([name] {
        if (scene().isShowChatWidget())
            scene().getChatWidget()->pushSysMsg(format("%s [%s] %s", text("txt_player").c_str(), name.c_str(),
                                                       text("txt_left_chat").c_str()));
    });
    scene().showToastText("txt_competitor_left");
}

void countdown(const EventData& d) {
    scene().showComposedToast([seconds = d.integer(0)] {
        return format("%s %d %s", text("txt_game_start").c_str(), seconds, text("txt_seconds").c_str());
    });
}

void roomChat(const EventData& d) {
    const int seat = d.integer(0);
    scene().getChatWidget()->roomChat(seat, d.text(1));
    onMain([seat] {
        if (scene().isShowChatWidget()) return;
        AudioManager::playSound(kMessageSound, 1.0f, false);
        room().hasMessage(seat);
        if (scene().isInCurLayer(ScreenName::Shop)) shop().hasMessage(true);
    });
}

// A new room number is a new room: private only once its code comes (right behind it).
void roomNumber(const EventData& d) {
    room().showPrivateCode("");
    DataHolder::_roomNumber.set(DataHolder::formatRoomNumber(d.text(0)));
    onMain([] {
        if (room().isVisible()) room().showRoomNumber();
    });
}

// [text0, value0, ..., text3, value3]
void coinPacks(const EventData& d) {
    std::vector<MPurchase> packs;
    for (std::size_t k = 0; k < kCoinPackCount; ++k)
        packs.push_back({d.text(2 * k), format("X %d", d.integer(2 * k + 1))});
    onMain([packs] { scene()._purchasePacks = packs; });
}

void playersOnline(const EventData& d) {
    room().updateCCU(d.integer(0));
}

// --- private rooms: only ever answers to the requests of a client that asked ---

void privateRoomCode(const EventData& d) {
    room().showPrivateCode(d.text(0));
}

void privateRoomRefused(const EventData& d) {
    for (const RefusalToast& known : kRefusalToasts)
        if (d.integer(0) == static_cast<int>(known.reason)) scene().showToastText(known.key);
}

void privateCodeExpired(const EventData&) {
    room().showPrivateCode("");
    scene().showToastText("txt_code_expired");
}

using enum EventCode;
constexpr EventRow kRoomRows[] = {
    {RoomJoin, fits<"*">, &roomJoin},
    {PlayerReady, fits<"p">, &playerReady},
    {ItemPrices, fits<"iiii">, &itemPrices},
    {PlayerShopping, fits<"p">, &playerShopping},
    {ShoppingResult, fits<"biibbb">, &shoppingResult},
    {PurchaseResult, fits<"bis">, &purchaseResult},
    {CompetitorLeft, fits<"s">, &competitorLeft},
    {Countdown, fits<"i">, &countdown},
    {RoomChat, fits<"ps">, &roomChat},
    {RoomNumber, fits<"s">, &roomNumber},
    {CoinPacks, fits<"sisisisi">, &coinPacks},
    {PlayersOnline, fits<"i">, &playersOnline},
    {PrivateRoomCode, fits<"s">, &privateRoomCode},
    {PrivateRoomRefused, fits<"i">, &privateRoomRefused},
    {PrivateCodeExpired, fits<"s">, &privateCodeExpired},
};
constexpr EventRows kRoomEvents{RoomJoin, kRoomRows};
static_assert(kRoomEvents.oneRowPerCode());

} // namespace

const EventRows& roomEvents() {
    return kRoomEvents;
}
