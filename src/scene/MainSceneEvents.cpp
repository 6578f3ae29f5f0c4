// The game-server event dispatch: every decoded message goes through onServerMessage, on the socket's
// receive thread, one at a time in arrival order. Errors, broadcasts, alerts, screen changes and the
// player's state are handled here, and so are the time-out and the system error, which are no screen's;
// the other numbered events go to the screens' tables of rows (EventRows, given in the parts by the
// start-up wiring), whose rows name the shape their data must have. An event whose data does not fit
// its row (too short, an element of another type, a seat other than 0 or 1) is ignored as a whole.
//
// What runs here directly: the session records (Guarded) and the handlers of the rows, which post
// their screen work to the main thread. What the main thread owns (_alertText, the texts) is read or
// written in closures posted to it, so every effect still lands in arrival order.
#include "scene/MainScene.h"

#include "common/net/EventCode.h"
#include "core/DataHolder.h"
#include "net/EventData.h"
#include "net/SocketClient.h"
#include "scene/EventRows.h"

#include <array>
#include <bit>
#include <cstdint>

namespace {

constexpr float kToastSeconds = 2.0f;
constexpr float kBroadcastSeconds = 3.0f;

// Error codes under "c" and their toasts; any other code only drops the connection.
struct ErrorToast {
    ErrorCode code;
    const char* key;
};
constexpr ErrorToast kErrorToasts[] = {{ErrorCode::InvalidRequest, "txt_invalid_request"},
                                       {ErrorCode::DuplicatedPlayer, "txt_duplicated_player"},
                                       {ErrorCode::BadRequest, "txt_bad_request"}};

// Whether `code` falls in the range of numbered events that starts at `first`.
constexpr bool inRange(int code, EventCode first) {
    return code >= static_cast<int>(first) && code < static_cast<int>(first) + EventRows::kCodesPerRange;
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

} // namespace

// The messages without a code; friends of the main scene.
struct MainScene::ServerEvents {
    // --- messages without a code; out of line, so that a numbered event, nearly every message,
    // pays for none of their frames ---

    [[gnu::noinline]] static void unreadable(MainScene& s) {
        s.showToastText("txt_failed_parse_data");
    }
    [[gnu::noinline]] static void error(MainScene& s, const rapidjson::Value& error) {
        for (const ErrorToast& known : kErrorToasts)
            if (error.IsInt() && error.GetInt() == static_cast<int>(known.code)) s.showToastText(known.key);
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
        showToastText("txt_failed_connect_server");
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
    if (inRange(code, EventCode::RoomJoin)) {
        if (d)
            onRoomResponse(code, EventData(*d, message));
        else
            onRoomResponse(code);
    } else if (inRange(code, EventCode::MatchSetup)) {
        if (d)
            onPlayerResponse(code, EventData(*d, message));
        else
            onPlayerResponse(code);
    } else if (inRange(code, EventCode::CompetitorAway) && d) {
        onResumeResponse(code, EventData(*d, message));
    }
}

void MainScene::onScreenChange(int screen) {
    if (screen == static_cast<int>(ScreenCode::Shop) && !isInCurLayer(ScreenName::Room)) showLayer(ScreenName::Shop);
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
    parts_.playerRecord(player);
    onLoginAnswered();
}

void MainScene::onRoomResponse(int code) {
    if (code == static_cast<int>(EventCode::TimeOut)) {
        forgetResume(); // the server drops the connection next, and holds nothing for it
        showToastText("txt_time_out");
    }
    if (code == static_cast<int>(EventCode::SystemError)) showToastText("txt_system_error");
}

void MainScene::onRoomResponse(int code, const EventData& d) {
    parts_.roomEvents->dispatch(code, d);
}

void MainScene::onPlayerResponse(int code) {
    parts_.matchEvents->dispatch(code);
}

void MainScene::onPlayerResponse(int code, const EventData& d) {
    parts_.matchEvents->dispatch(code, d);
}

void MainScene::onResumeResponse(int code, const EventData& d) {
    parts_.heldSeatEvents->dispatch(code, d);
}
