// The game-server event dispatch: every decoded message goes through onServerMessage, on the socket's
// receive thread, one at a time in arrival order. Errors, broadcasts, alerts, screen changes and the
// player's state are handled here; numbered events go to the room and match tables below, whose rows
// name the shape their data must have. An event whose data does not fit its row (too short, an
// element of another type, a seat other than 0 or 1) is ignored as a whole.
//
// What runs here directly: the session records (Guarded), the settings store (thread-safe), the host's
// usage trace, and calls of the screens' event methods, which post their own work to the main thread.
// What the main thread owns (visibility of overlays, _alertText, _purchasePacks) is read or written in
// closures posted to it, so every effect still lands in arrival order.
#include "scene/MainScene.h"

#include "core/AudioManager.h"
#include "core/DataHolder.h"
#include "core/LanguageManager.h"
#include "core/Natives.h"
#include "core/SettingsKeys.h"
#include "engine/platform/Settings.h"
#include "game/GameLayer.h"
#include "common/game/CoinPacks.h"
#include "common/game/MapLayout.h"
#include "common/net/EventCode.h"
#include "net/EventData.h"
#include "net/SocketClient.h"
#include "ui/ChatWidget.h"
#include "ui/RoomLayer.h"
#include "ui/ShopLayer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {

constexpr float kToastSeconds = 2.0f;
constexpr float kBroadcastSeconds = 3.0f;
constexpr const char* kMessageSound = "raw/so-has-message.mp3";
constexpr int kCodesPerTable = 100; // room events 100 to 199, match events 200 to 299, held seats 700 to 799

// Whether `code` falls in the hundred that the table starting at `first` covers.
constexpr bool inTableOf(int code, EventCode first) {
    return code >= static_cast<int>(first) && code < static_cast<int>(first) + kCodesPerTable;
}

// Error codes under "c" and their toasts; any other code only drops the connection.
struct ErrorToast {
    ErrorCode code;
    const char* key;
};
constexpr ErrorToast kErrorToasts[] = {{ErrorCode::InvalidRequest, "txt_invalid_request"},
                                       {ErrorCode::DuplicatedPlayer, "txt_duplicated_player"},
                                       {ErrorCode::BadRequest, "txt_bad_request"}};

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

template <typename... Args> std::string format(const char* pattern, Args... args) {
    char out[512];
    std::snprintf(out, sizeof out, pattern, args...);
    return out;
}

// The one-letter keys a message is read by; the first of each that it holds, found in one pass.
class MessageKeys {
public:
    enum Key : std::uint8_t { Error, Banner, Alert, Screen, State, Code, Data, kKeys, None = kKeys };

    explicit MessageKeys(const rapidjson::Value& message) {
        for (const auto& member : message.GetObject()) {
            // A decoded name holds no zero byte and ends with one: a second byte of zero is a
            // one-letter name (an empty one maps to None).
            const char* name = member.name.GetString();
            const auto letter = static_cast<unsigned char>(name[0]);
            const Key key = letter < kKeyOfLetter.size() ? kKeyOfLetter[letter] : None;
            if (key == None || name[1] != '\0' || (present_ & bit(key))) continue;
            present_ |= bit(key);
            values_[key] = &member.value;
        }
    }
    // The key that decides what the message is: the first present of Error ... Code, in that order
    // (None when it has none of them).
    Key deciding() const {
        static_assert(Error == 0 && Code + 1 == Data, "the deciding keys come first, in their order");
        const unsigned deciders = present_ & (bit(Data) - 1);
        return deciders == 0 ? None : Key(std::countr_zero(deciders));
    }
    // The value of a key the message has.
    const rapidjson::Value& operator[](Key key) const { return *values_[key]; }
    const rapidjson::Value* find(Key key) const { return present_ & bit(key) ? values_[key] : nullptr; }

private:
    // "c" error, "b" banner, "a" alert, "h" screen, "s" state, "r" code, "d" data; a table rather
    // than a switch: every message reads every one of its keys through it.
    static constexpr std::array<Key, 128> kKeyOfLetter = [] {
        std::array<Key, 128> keys{};
        keys.fill(None);
        keys['c'] = Error, keys['b'] = Banner, keys['a'] = Alert, keys['h'] = Screen;
        keys['s'] = State, keys['r'] = Code, keys['d'] = Data;
        return keys;
    }();
    static constexpr unsigned bit(Key key) { return 1u << key; }

    unsigned present_ = 0;                              // a bit for each key found
    std::array<const rapidjson::Value*, kKeys> values_; // set where present_ has the key's bit
};

std::string textOf(const rapidjson::Value& value) {
    return std::string(value.GetString(), value.GetStringLength());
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

ShopLayer& shop(MainScene& s) {
    return *s.getScreen<ShopLayer>(ScreenName::Shop);
}
RoomLayer& room(MainScene& s) {
    return *s.getScreen<RoomLayer>(ScreenName::Room);
}
GameLayer& game(MainScene& s) {
    return *s.getScreen<GameLayer>(ScreenName::Game);
}

} // namespace

// The handlers of the numbered events, one per row; friends of the main scene.
struct MainScene::ServerEvents {
    using Handler = void (*)(MainScene&, const EventData&);
    using Check = bool (*)(const EventData&);
    struct Row {
        EventCode code;
        Check fits; // fits<shape>, the shape in EventData's letters ("*": a list of texts)
        Handler handle;
    };
    template <EventShape S> static bool fits(const EventData& d) { return d.matches<S>(); }

    // A table's rows by code, for a look-up without a search: slot code - first holds the row's
    // place + 1, 0 when the code has no row.
    template <std::size_t N> struct RowIndex {
        const Row (&rows)[N];
        int first;
        std::array<std::uint8_t, kCodesPerTable> slots{};

        constexpr RowIndex(const Row (&rows)[N], EventCode firstCode) : rows(rows), first(int(firstCode)) {
            static_assert(N < 255);
            for (std::size_t i = 0; i < N; ++i)
                slots.at(std::size_t(int(rows[i].code) - first)) = std::uint8_t(i + 1);
        }
        // A code twice would leave only its last row reachable.
        constexpr bool oneRowPerCode() const {
            std::size_t filled = 0;
            for (std::uint8_t slot : slots) filled += slot != 0;
            return filled == N;
        }
        void dispatch(MainScene& scene, int code, const EventData& d) const {
            if (code < first || code >= first + kCodesPerTable) return;
            const std::uint8_t slot = slots[std::size_t(code - first)];
            if (slot == 0) return;
            const Row& row = rows[slot - 1];
            if (row.fits(d)) row.handle(scene, d);
        }
    };

    // --- messages without a code; out of line, so that a numbered event, nearly every message,
    // pays for none of their frames ---

    [[gnu::noinline]] static void unreadable(MainScene& s) {
        s.showToast(text("txt_failed_parse_data"), kToastSeconds);
    }
    [[gnu::noinline]] static void error(MainScene& s, const rapidjson::Value& error) {
        for (const ErrorToast& known : kErrorToasts)
            if (error.IsInt() && error.GetInt() == static_cast<int>(known.code))
                s.showToast(text(known.key), kToastSeconds);
        s.forgetResume(); // a refused login to take a seat back goes home too
        SocketClient::getInstance()->disconnect(); // runs backToHome
    }
    [[gnu::noinline]] static void banner(MainScene& s, const rapidjson::Value& banner) {
        if (banner.IsString()) s.showBroadcast(textOf(banner), kBroadcastSeconds);
    }
    [[gnu::noinline]] static void alert(MainScene& s, const rapidjson::Value& alert) {
        if (!alert.IsString()) return;
        s.runOnMain([&s, alertText = textOf(alert)] {
            s._alertText = alertText;
            s.showToast(s._alertText, kToastSeconds);
        });
    }

    static MPlayer player() { return DataHolder::_player.get(); }
    static void pushPlayer(MainScene& s) { shop(s).pushPlayerData(player()); }

    // --- room events ---

    static void roomJoin(MainScene& s, const EventData& d) {
        std::vector<MPos> seats;
        for (const std::string& seatText : d.texts()) seats.push_back(parseSeat(seatText));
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
        room(s).playerJoinRoom(seats);
        shop(s).showPlayerPos();
        if (seats.size() != 2) {
            room(s).finding(true);
            return;
        }
        // Only the player already seated, waiting in the shop, is told that a competitor came.
        if (s.isInCurLayer(ScreenName::Room)) {
            room(s).stopTimeShowHint();
        } else if (s.isInCurLayer(ScreenName::Shop) && player().pos == 0) {
            s.showToast(text("txt_new_competitor"), kToastSeconds);
            shop(s).hasMessage(true);
        }
        room(s).finding(false);
    }
    static void playerReady(MainScene& s, const EventData& d) {
        const int seat = d.integer(0);
        room(s).setPlayerReady(seat);
        if (seat == player().pos) return;
        s.showToast(text("txt_competitor_ready"), kToastSeconds);
        if (s.isInCurLayer(ScreenName::Shop)) shop(s).hasMessage(true);
    }
    // The server sends bomb, clover, solution, strength; the shop takes bomb, strength, solution, clover.
    static void itemPrices(MainScene& s, const EventData& d) {
        shop(s).pushItemsValue(d.integer(0), d.integer(3), d.integer(2), d.integer(1));
    }
    static void playerShopping(MainScene& s, const EventData& d) {
        const int seat = d.integer(0);
        room(s).setPlayerShopping(seat);
        if (seat == player().pos) s.showLayer(ScreenName::Shop);
    }
    // [ok, coin, bomb, strength, solution, clover]
    static void shoppingResult(MainScene& s, const EventData& d) {
        const std::int32_t coin = d.integer(1), bomb = d.integer(2);
        if (!d.flag(0)) { // refused: only the coins and bombs the server counts now
            DataHolder::_player.update([&](MPlayer& p) {
                p.bomb = bomb;
                p.coin = coin;
            });
            pushPlayer(s);
            if (!s.isInCurLayer(ScreenName::Shop)) s.showLayer(ScreenName::Shop);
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
        pushPlayer(s);
        s.showLayer(ScreenName::Room);
    }
    // [ok, coin, message]; a refused purchase keeps the pending one for the next try.
    static void purchaseResult(MainScene& s, const EventData& d) {
        DataHolder::_player.update([&](MPlayer& p) { p.coin = d.integer(1); });
        pushPlayer(s);
        if (!d.flag(0)) {
            s.showToast(text("txt_purchase_failed"), kToastSeconds);
            return;
        }
        DataHolder::_purchaseID.set("");
        DataHolder::_purchaseMoney = 0;
        auto& store = engine::Settings::getInstance();
        store.setStringForKey(settings::kPurchaseId, "");
        store.setIntegerForKey(settings::kPurchaseMoney, 0);
        const std::string message = d.text(2);
        s.showToast(message == "null" ? text("txt_purchase_success") : message, kToastSeconds);
    }
    static void competitorLeft(MainScene& s, const EventData& d) {
        const std::string name = d.text(0);
        room(s).playerLeaveRoom();
        room(s).finding(true);
        shop(s).resetPlayerPos();
        if (s.isInCurLayer(ScreenName::Game))
            game(s).hideMiner(name);
        else if (s.isInCurLayer(ScreenName::Room))
            room(s).startTimeShowHint();
        s.runOnMain([&s, name] {
            if (s.isShowChatWidget())
                s.getChatWidget()->pushSysMsg(format("%s [%s] %s", text("txt_player").c_str(), name.c_str(),
                                                 text("txt_left_chat").c_str()));
        });
        s.showToast(text("txt_competitor_left"), kToastSeconds);
    }
    static void countdown(MainScene& s, const EventData& d) {
        s.showToast(format("%s %d %s", text("txt_game_start").c_str(), d.integer(0), text("txt_seconds").c_str()),
                    kToastSeconds);
    }
    static void roomChat(MainScene& s, const EventData& d) {
        const int seat = d.integer(0);
        s.getChatWidget()->roomChat(seat, d.text(1));
        s.runOnMain([&s, seat] {
            if (s.isShowChatWidget()) return;
            AudioManager::playSound(kMessageSound, 1.0f, false);
            room(s).hasMessage(seat);
            if (s.isInCurLayer(ScreenName::Shop)) shop(s).hasMessage(true);
        });
    }
    // A new room number is a new room: private only once its code comes (right behind it).
    static void roomNumber(MainScene& s, const EventData& d) {
        room(s).showPrivateCode("");
        DataHolder::_roomNumber.set(DataHolder::formatRoomNumber(d.text(0)));
        s.runOnMain([&s] {
            if (room(s).isVisible()) room(s).showRoomNumber();
        });
    }
    // [text0, value0, ..., text3, value3]
    static void coinPacks(MainScene& s, const EventData& d) {
        std::vector<MPurchase> packs;
        for (std::size_t k = 0; k < kCoinPackCount; ++k)
            packs.push_back({d.text(2 * k), format("X %d", d.integer(2 * k + 1))});
        s.runOnMain([&s, packs] { s._purchasePacks = packs; });
    }
    static void playersOnline(MainScene& s, const EventData& d) { room(s).updateCCU(d.integer(0)); }

    // --- private rooms: only ever answers to the requests of a client that asked ---

    static void privateRoomCode(MainScene& s, const EventData& d) { room(s).showPrivateCode(d.text(0)); }
    static void privateRoomRefused(MainScene& s, const EventData& d) {
        for (const RefusalToast& known : kRefusalToasts)
            if (d.integer(0) == static_cast<int>(known.reason)) s.showToast(text(known.key), kToastSeconds);
    }
    static void privateCodeExpired(MainScene& s, const EventData&) {
        room(s).showPrivateCode("");
        s.showToast(text("txt_code_expired"), kToastSeconds);
    }

    // --- match events ---

    static void matchSetUp(MainScene& s, const EventData& d) {
        room(s).setPlayerPlaying(0);
        room(s).setPlayerPlaying(1);
        game(s).showMiners();
        game(s).setGameInfo(d.integer(0), d.integer(1));
        game(s).showMinerInfo();
    }
    static void map(MainScene& s, const EventData& d) { game(s).saveMapData(d.texts()); }
    // [seat, strength, other seat, other strength]
    static void strength(MainScene& s, const EventData& d) {
        const bool first = d.flag(1), second = d.flag(3);
        const bool mineFirst = player().pos == d.integer(0);
        DataHolder::_player.update([&](MPlayer& p) { p.strength = mineFirst ? first : second; });
        DataHolder::_competitor.update([&](MPlayer& p) { p.strength = mineFirst ? second : first; });
        game(s).showMinerInfo();
    }
    // Shots, catches, the objects left and the time left change the match under _uiMutex in their posted
    // steps (postUnderUiLock); here on the receive thread there is nothing yet to guard.
    static void shot(MainScene& s, const EventData& d) {
        game(s).playerShoot(d.integer(0), d.integer(1));
    }
    static void catchShot(MainScene& s, const EventData& d) {
        game(s).playerCatchObj(d.integer(0), d.integer(1), d.text(2));
    }
    static void points(MainScene& s, const EventData& d) {
        game(s).playerGotScore(d.integer(0), d.text(1), d.integer(2), d.integer(3));
    }
    // [seat, letter, value, bombs]: only the bomb and coin bags carry numbers.
    static void bagItem(MainScene& s, const EventData& d) {
        const std::string letter = d.text(1);
        const bool counted = letter == "k" || letter == "o";
        game(s).playerGotSpecial(d.integer(0), letter, counted ? d.integer(3) : 0,
                                       counted ? d.integer(2) : 0);
    }
    static void matchEnd(MainScene& s, const EventData& d) {
        room(s).setPlayerShopping(0);
        room(s).setPlayerShopping(1);
        game(s).playerFinish(d.integer(0), d.integer(1), d.integer(2), d.integer(3));
    }
    static void emotion(MainScene& s, const EventData& d) {
        game(s).playerEmotion(d.integer(0), d.integer(1));
    }
    static void surrender(MainScene& s, const EventData& d) { game(s).playerSurrender(d.integer(0)); }
    // [coin, bomb, win, draw, lose]; the one-match items are used up.
    static void totals(MainScene& s, const EventData& d) {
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
        pushPlayer(s);
        game(s).playerEarned(earned);
    }
    static void objectsLeft(MainScene& s, const EventData& d) {
        game(s).checkCurrentObjsLeft(d.takeTexts());
    }
    static void timeLeft(MainScene& s, const EventData& d) {
        game(s).setCurrentTimeLeft(d.integer(0));
    }
    // [seat, wins, other seat, other wins]
    static void competitorWins(MainScene&, const EventData& d) {
        DataHolder::_competitor.update([&](MPlayer& p) {
            if (p.pos == d.integer(0))
                p.win = d.integer(1);
            else if (p.pos == d.integer(2))
                p.win = d.integer(3);
        });
    }

    // --- events of a held seat, heard only after a login with "k". Resumed (where the seat was) needs
    // nothing here: the shop and the match come with their screen change, and a player taken back to
    // the room is on the room screen still. ---

    static void competitorAway(MainScene& s, const EventData&) {
        s.showToast(text("txt_competitor_away"), kToastSeconds);
    }
    // [seat 0 score, seat 1 score], after the map of a match taken up again.
    static void matchScores(MainScene& s, const EventData& d) { game(s).setScores(d.integer(0), d.integer(1)); }

    static constexpr Row kResumeRows[] = {
        {EventCode::CompetitorAway, fits<"s">, &competitorAway},
        {EventCode::MatchScores, fits<"ii">, &matchScores},
    };

    static constexpr Row kRoomRows[] = {
        {EventCode::RoomJoin, fits<"*">, &roomJoin},
        {EventCode::PlayerReady, fits<"p">, &playerReady},
        {EventCode::ItemPrices, fits<"iiii">, &itemPrices},
        {EventCode::PlayerShopping, fits<"p">, &playerShopping},
        {EventCode::ShoppingResult, fits<"biibbb">, &shoppingResult},
        {EventCode::PurchaseResult, fits<"bis">, &purchaseResult},
        {EventCode::CompetitorLeft, fits<"s">, &competitorLeft},
        {EventCode::Countdown, fits<"i">, &countdown},
        {EventCode::RoomChat, fits<"ps">, &roomChat},
        {EventCode::RoomNumber, fits<"s">, &roomNumber},
        {EventCode::CoinPacks, fits<"sisisisi">, &coinPacks},
        {EventCode::PlayersOnline, fits<"i">, &playersOnline},
        {EventCode::PrivateRoomCode, fits<"s">, &privateRoomCode},
        {EventCode::PrivateRoomRefused, fits<"i">, &privateRoomRefused},
        {EventCode::PrivateCodeExpired, fits<"s">, &privateCodeExpired},
    };
    // MatchEnd keeps any seat: its result record then stays as it was, but the match still ends.
    static constexpr Row kMatchRows[] = {
        {EventCode::MatchSetup, fits<"ii">, &matchSetUp},
        {EventCode::MatchMap, fits<"*">, &map},
        {EventCode::Strengths, fits<"pbpb">, &strength},
        {EventCode::ShotMissed, fits<"pi">, &shot},
        {EventCode::ShotCatch, fits<"pis">, &catchShot},
        {EventCode::Points, fits<"psii">, &points},
        {EventCode::BagItem, fits<"psii">, &bagItem},
        {EventCode::MatchEnd, fits<"iiii">, &matchEnd},
        {EventCode::Emotion, fits<"pi">, &emotion},
        {EventCode::Surrender, fits<"p">, &surrender},
        {EventCode::Totals, fits<"iiiii">, &totals},
        {EventCode::ObjectsLeft, fits<"*">, &objectsLeft},
        {EventCode::TimeLeft, fits<"i">, &timeLeft},
        {EventCode::Wins, fits<"pipi">, &competitorWins},
    };
};

void MainScene::initServerEvents() {
    SocketClient* client = SocketClient::getInstance();
    client->connectCallback = [this](bool connected) { onServerConnect(connected); };
    // A failed attempt to come back ends in disconnect() too: the next attempt follows, not home.
    client->disconnectCallback = [this] {
        if (!_resuming) backToHome();
    };
    client->lostCallback = [this] { onConnectionLost(); };
    client->messageCallback = [this](std::unique_ptr<MessageDocument>& message) { onServerMessage(message); };
}

// The connection's thread, before the first read: the login goes out ahead of every server message.
void MainScene::onServerConnect(bool connected) {
    SocketClient* client = SocketClient::getInstance();
    if (connected && _serverResumes)
        client->resumeLogin(DataHolder::_userName.get(), DataHolder::_signature.get());
    else if (connected)
        client->login(DataHolder::_userName.get(), DataHolder::_signature.get());
    else if (_resuming)
        runOnMain([this] { resumeFailed(); });
    else
        showToast(text("txt_failed_connect_server"), kToastSeconds);
}

void MainScene::onServerMessage(std::unique_ptr<MessageDocument>& owner) {
    hideProgress();
    const MessageDocument& message = *owner;
    if (message.parseFailed()) return ServerEvents::unreadable(*this);
    const MessageKeys keys(message);
    const MessageKeys::Key deciding = keys.deciding();
    if (deciding == MessageKeys::Code) { // nearly every message: tested first, without the switch
        if (keys[MessageKeys::Code].IsInt())
            onNumberedEvent(keys[MessageKeys::Code].GetInt(), keys.find(MessageKeys::Data), owner);
        return;
    }
    switch (deciding) {
    case MessageKeys::Error: return ServerEvents::error(*this, keys[MessageKeys::Error]);
    case MessageKeys::Banner: return ServerEvents::banner(*this, keys[MessageKeys::Banner]);
    case MessageKeys::Alert: return ServerEvents::alert(*this, keys[MessageKeys::Alert]);
    case MessageKeys::Screen:
        if (keys[MessageKeys::Screen].IsInt()) onScreenChange(keys[MessageKeys::Screen].GetInt());
        break;
    case MessageKeys::State: return onPlayerState(EventData(keys[MessageKeys::State], owner));
    default: break;
    }
}

void MainScene::onNumberedEvent(int code, const rapidjson::Value* d, std::unique_ptr<MessageDocument>& message) {
    if (inTableOf(code, EventCode::RoomJoin)) {
        if (d)
            onRoomResponse(code, EventData(*d, message));
        else
            onRoomResponse(code);
    } else if (inTableOf(code, EventCode::MatchSetup)) {
        if (d)
            onPlayerResponse(code, EventData(*d, message));
        else
            onPlayerResponse(code);
    } else if (inTableOf(code, EventCode::CompetitorAway) && d) {
        onResumeResponse(code, EventData(*d, message));
    }
}

void MainScene::onScreenChange(int screen) {
    if (screen == static_cast<int>(ScreenCode::Shop) && !isInCurLayer(ScreenName::Room))
        showLayer(ScreenName::Shop);
    if (screen == static_cast<int>(ScreenCode::Match)) showLayer(ScreenName::Game);
}

// [coin, bomb, clover, strength, solution, win, draw, lose]: a fresh record for the account.
void MainScene::onPlayerState(const EventData& s) {
    if (!s.matches<"iibbbiii">()) return;
    MPlayer player;
    player.name = DataHolder::_userName.get();
    player.coin = s.integer(0);
    player.bomb = s.integer(1);
    player.clover = s.flag(2);
    player.strength = s.flag(3);
    player.solution = s.flag(4);
    player.win = s.integer(5);
    player.draw = s.integer(6);
    player.lose = s.integer(7);
    DataHolder::_player.set(player);
    getScreen<ShopLayer>(ScreenName::Shop)->pushPlayerData(player);
    onLoginAnswered();
}

void MainScene::onRoomResponse(int code) {
    if (code == static_cast<int>(EventCode::TimeOut)) {
        forgetResume(); // the server drops the connection next, and holds nothing for it
        showToast(text("txt_time_out"), kToastSeconds);
    }
    if (code == static_cast<int>(EventCode::SystemError)) showToast(text("txt_system_error"), kToastSeconds);
}

void MainScene::onRoomResponse(int code, const EventData& d) {
    static constexpr ServerEvents::RowIndex kRooms{ServerEvents::kRoomRows, EventCode::RoomJoin};
    static_assert(kRooms.oneRowPerCode());
    kRooms.dispatch(*this, code, d);
}

void MainScene::onPlayerResponse(int code) {
    if (code == static_cast<int>(EventCode::MatchStart)) getScreen<GameLayer>(ScreenName::Game)->startGame();
    if (code == static_cast<int>(EventCode::CompetitorBomb))
        getScreen<GameLayer>(ScreenName::Game)->competThrowBomb();
}

void MainScene::onResumeResponse(int code, const EventData& d) {
    static constexpr ServerEvents::RowIndex kResume{ServerEvents::kResumeRows, EventCode::CompetitorAway};
    static_assert(kResume.oneRowPerCode());
    kResume.dispatch(*this, code, d);
}

void MainScene::onPlayerResponse(int code, const EventData& d) {
    static constexpr ServerEvents::RowIndex kMatch{ServerEvents::kMatchRows, EventCode::MatchSetup};
    static_assert(kMatch.oneRowPerCode());
    kMatch.dispatch(*this, code, d);
}
