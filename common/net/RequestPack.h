#pragma once
// RequestPack: the pairs of one request map to the game server, packed as MessagePack in the shortest
// forms. The game's socket client, the server's own players (the bot, the load test) and the tests all
// pack their requests here, so the bytes a request makes are written down once.
//
// Every key is a one-letter text. Values are 32-bit integers, booleans or texts (written with their
// byte length, zero bytes included). It sends nothing. Pure functions on any thread; MessagePack stays
// in RequestPack.cpp, so that the game's screens that include the socket client never see it.

#include "common/net/RequestCode.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

// One key and its value. Built through the named makers so that a text literal can never turn into a
// boolean. The views must outlive the pair (requests are packed at once).
class RequestPair {
public:
    using Value = std::variant<std::int32_t, bool, std::string_view>;

    static RequestPair code(RequestCode value) { return {"r", static_cast<std::int32_t>(value), false}; }
    static RequestPair number(std::string_view key, std::int32_t value) { return {key, value, false}; }
    static RequestPair flag(std::string_view key, bool value) { return {key, value, false}; }
    static RequestPair text(std::string_view key, std::string_view value) { return {key, value, false}; }
    // A text that must never reach a log or a trace (the session token).
    static RequestPair secret(std::string_view key, std::string_view value) { return {key, value, true}; }

    std::string_view key() const { return key_; }
    const Value& value() const { return value_; }
    bool isSecret() const { return secret_; }

private:
    RequestPair(std::string_view key, Value value, bool secret) : key_(key), value_(value), secret_(secret) {}

    std::string_view key_;
    Value value_;
    bool secret_;
};

// One map of the pairs in the order given: the MessagePack bytes (unframed).
std::string packRequest(std::initializer_list<RequestPair> pairs);

// The login's "o" value: what tells a login from a numbered request.
inline constexpr std::string_view kLoginMarker = "1";
