#pragma once
// Request: the pairs of one request map to the game server, packed as MessagePack in the shortest
// forms, and the same pairs as trace fields.
//
// Every key is a one-letter text. Values are 32-bit integers, booleans or texts (written with their
// byte length, zero bytes included). It does not send anything; SocketClient does. Any thread.
// MessagePack stays in Request.cpp: the screens that include the socket client never see it.

#include "common/net/RequestCode.h"
#include "engine/platform/Trace.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// One key and its value. Built through the named makers so that a text literal can never turn into a
// boolean. The views must outlive the pair (requests are packed at once).
class RequestPair {
public:
    static RequestPair code(RequestCode value) { return {"r", static_cast<std::int32_t>(value), false}; }
    static RequestPair number(std::string_view key, std::int32_t value) { return {key, value, false}; }
    static RequestPair flag(std::string_view key, bool value) { return {key, value, false}; }
    static RequestPair text(std::string_view key, std::string_view value) { return {key, value, false}; }
    // A text that must never reach a log or a trace (the session token).
    static RequestPair secret(std::string_view key, std::string_view value) { return {key, value, true}; }

    std::string_view key() const { return key_; }

private:
    using Value = std::variant<std::int32_t, bool, std::string_view>;
    RequestPair(std::string_view key, Value value, bool secret) : key_(key), value_(value), secret_(secret) {}

    friend std::string packRequest(std::initializer_list<RequestPair> pairs);
    friend std::vector<engine::TraceField> requestTraceFields(std::initializer_list<RequestPair> pairs);

    std::string_view key_;
    Value value_;
    bool secret_;
};

// One map of the pairs in the order given: the MessagePack bytes.
std::string packRequest(std::initializer_list<RequestPair> pairs);

// The pairs as the fields of the "send" trace event, secrets written as "***".
std::vector<engine::TraceField> requestTraceFields(std::initializer_list<RequestPair> pairs);
