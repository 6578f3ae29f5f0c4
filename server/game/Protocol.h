#pragma once
// The game server's protocol layer: a frame body in, one fully checked request out (or the error to
// answer with); events out as framed bytes. Nothing above this sees MessagePack.
//
// Checks: the body is a MessagePack map; a login carries "o" = "1" and text "u" and "s" (and may carry
// a boolean "k", the resume flag); every other request carries a known code (the private-room ones
// included) under "r" and, when the code has data, a "d" of the right type and
// range (texts parsed part by part); a chat text is made valid UTF-8 without control characters and
// cut to kMaxChatCharacters. Pure functions on any thread.

#include "common/net/EventCode.h"
#include "common/net/RequestCode.h"
#include "server/store/Records.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace server {

inline constexpr std::size_t kMaxNameBytes = 10;
inline constexpr std::size_t kMaxTokenBytes = 128;
inline constexpr std::size_t kMaxChatCharacters = 60; // code points; longer chat texts are cut
inline constexpr int kMaxBombsBought = 99;            // in one shop visit
inline constexpr int kMaxShotAngle = 90;              // degrees either side of straight down
inline constexpr std::size_t kMaxListedObjects = 64;  // objects a shot may list
inline constexpr float kMaxListedDistance = 2000.0f;  // design points
inline constexpr std::size_t kMaxTntGroups = 64;
inline constexpr std::size_t kMaxTntGroupSize = 64;
inline constexpr std::size_t kMaxObjectIdBytes = 8;
inline constexpr std::size_t kMaxTypedCodeBytes = 16; // a private room's code as typed, spaces and all

// The checked requests, one type a kind of request.
struct LoginRequest {
    std::string name;
    std::string token;
    bool resume = false; // "k": true, from a client that was told of "resume": take back a held seat
};
// A request whose only content is its code (ready, shopping, leaveRoom, pulled, throwBomb,
// requestLeftObjs, logOut).
struct PlainRequest {
    RequestCode code;
};
struct ShoppingDoneRequest {
    int bombs = 0;
    bool strength = false;
    bool solution = false;
    bool clover = false;
};
struct PurchaseRequest {
    int money = 0; // what the client thinks it paid for; the server credits what the store says
};
struct ChatRequest {
    std::string text; // at most kMaxChatCharacters code points, so at most 4 bytes each
};
struct IgnoreTimeoutRequest {
    bool on = false;
};
// One object a shot lists as touched by the client's laser.
struct ListedObject {
    std::string id;
    float distance = 0.0f; // as the client measured it; the server measures again
};
struct ShootRequest {
    int angle = 0; // whole degrees, negative to the right
    std::vector<ListedObject> listed;
};
struct ScanTntsRequest {
    std::vector<std::vector<std::string>> groups; // each starts with its TNT's id
};
struct EmotionRequest {
    int emotion = 1;
};
struct LeaveGameRequest {
    LeaveMode mode = LeaveMode::Surrender;
};
// The code of a private room as the player typed it; whether it leads anywhere is the lobby's to say.
struct JoinPrivateRoomRequest {
    std::string code; // at most kMaxTypedCodeBytes bytes
};
// A body that is refused, with the error to answer.
struct Rejected {
    ErrorCode error;
};

using Request = std::variant<Rejected, LoginRequest, PlainRequest, ShoppingDoneRequest, PurchaseRequest,
                             ChatRequest, IgnoreTimeoutRequest, ShootRequest, ScanTntsRequest, EmotionRequest,
                             LeaveGameRequest, JoinPrivateRoomRequest>;

Request parseRequest(std::string_view body);

// Object ids the way maps write them: a kind letter 'a' to 'o', then 1 to 7 digits.
bool isObjectId(std::string_view id);

// One value of an event's data array.
using EventValue = std::variant<int, bool, std::string>;

// {"r":code,"d":[values]} (or {"r":code} when `data` is empty and `withData` false), framed.
std::string eventFrame(EventCode code, const std::vector<EventValue>& data);
std::string eventFrame(EventCode code);
std::string errorFrame(ErrorCode code);
std::string screenFrame(ScreenCode screen);
std::string broadcastFrame(std::string_view text);
// {"s":[coin, bomb, clover, strength, solution, win, draw, lose]}, framed.
std::string stateFrame(const PlayerRecord& record);

// Request bodies (unframed) as a client packs them, for players that live inside the server or in a
// load test: {"r":code} or {"r":code,"d":value}, and the login {"o":"1","u":name,"s":token}.
std::string requestBody(RequestCode code);
std::string requestBody(RequestCode code, const EventValue& data);
std::string loginBody(std::string_view name, std::string_view token);

} // namespace server
