#pragma once
// The codes of the events the game server sends under "r", with their data under "d" (an array), and
// the error codes it sends under "c" before it drops a connection.

#include <cstdint>

// Room and shop events (100 to 199) and match events (200 to 299). There is no 110.
enum class EventCode : std::int32_t {
    RoomJoin = 100,       // ["seat,name,status,wins", ...]
    PlayerReady = 101,    // [seat]
    ItemPrices = 102,     // [bomb, clover, solution, strength]
    PlayerShopping = 103, // [seat]
    ShoppingResult = 104, // [ok, coin, bomb, strength, solution, clover]
    PurchaseResult = 105, // [ok, coin, message or "null"]
    CompetitorLeft = 106, // [name]
    Countdown = 107,      // [seconds]
    RoomChat = 108,       // [seat, text]
    RoomNumber = 109,     // [number as text]
    TimeOut = 111,        // no data
    CoinPacks = 112,      // [title, coins] four times
    PlayersOnline = 113,  // [count]
    SystemError = 114,    // no data
    // Sent only in answer to the private-room requests, so a client that never asks never hears them.
    PrivateRoomCode = 160,    // [code]: the room the player now sits in is private, with this code
    PrivateRoomRefused = 161, // [PrivateRoomRefusal]
    PrivateCodeExpired = 162, // [code]: nobody joined in time; the room stays private, without a code
    MatchSetup = 200,     // [swing factor, seconds]
    MatchMap = 201,       // ["id,x,y", ...]
    Strengths = 202,      // [seat, strength, other seat, other strength]
    MatchStart = 203,     // no data
    ShotMissed = 204,     // [seat, angle]
    ShotCatch = 205,      // [seat, angle, object id]
    Points = 206,         // [seat, kind letter, points, score]
    BagItem = 207,        // [seat, bag letter, value, bombs]
    CompetitorBomb = 208, // no data; to the thrower's competitor only
    MatchEnd = 209,       // [seat, result, winner's score, other score]
    Emotion = 210,        // [seat, emotion]
    Surrender = 211,      // [seat]
    Totals = 212,         // [coin, bomb, win, draw, lose]
    ObjectsLeft = 213,    // [object id, ...]
    TimeLeft = 214,       // [seconds]
    Wins = 215,           // [seat, wins, other seat, other wins]
    // Sent only to a client whose login asked to resume ("k": true); far from the ranges above.
    CompetitorAway = 700, // [name]: the competitor's connection dropped; its seat is held
    CompetitorBack = 701, // [name]: the competitor took its held seat back
    Resumed = 702,        // [where]: the held seat is this login's again; 1 shop, 2 room, 3 match
    MatchScores = 703,    // [seat 0 score, seat 1 score]: after the map of a match rejoined
};

// Under "c"; the connection is dropped after it.
enum class ErrorCode : std::int32_t {
    BadRequest = 100,       // a frame that is not a readable request
    InvalidRequest = 101,   // a request the server does not accept (unknown code, bad value, bad login)
    DuplicatedPlayer = 200, // the account logged in again elsewhere
};

// Under "h": the screen the client shows.
enum class ScreenCode : std::int32_t {
    Shop = 2,
    Match = 3,
};

// Why a join by code was refused (the data of PrivateRoomRefused).
enum class PrivateRoomRefusal : std::int32_t {
    NoSuchCode = 1,   // wrong, or expired
    RoomFull = 2,     // both seats are taken
    TooManyTries = 3, // too many wrong codes from this connection lately
};

// Results in the match end event, seen from its seat.
enum class MatchResult : std::int32_t {
    Won = 1,
    Draw = 2,
    Lost = 3,
};

// The quick-chat emotions by number, as their pictures show them: the data of the emotion request and
// of the emotion event alike.
enum class Emotion : std::int32_t { Smile = 1, Laugh = 2, Angry = 3, Cry = 4, Shocked = 5, Love = 6 };
inline constexpr int kEmotionCount = 6;
