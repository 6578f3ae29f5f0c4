#pragma once
// The message codec: turns one frame body (a MessagePack map, from either side of the connection) into the
// JSON document the rest of the game reads, and writes documents back out as compact JSON text.
//
// Conversion, pair by pair in map order:
//   key:   str -> its text up to the first zero byte; any other kind -> ""
//   value: str -> string (up to the first zero byte); integer -> 32-bit int; float 32/64 -> double
//          rounded to single precision; bool -> bool; array -> array of its str, integer, float and
//          bool elements (other kinds left out); nil, map, bin, ext -> no member
// Duplicate keys give duplicate members (lookups find the first). Bytes after the first object are
// ignored; a first object that is not a map gives an empty document. A body that is not valid
// MessagePack, ends inside an object, or holds an integer outside the 32-bit signed range as a member
// value or array element gives an empty document marked parseFailed().
//
// It does not read sockets or run callbacks; any thread may call it, one document per call.

#include <cstddef>
#include <cstdint>
#include <rapidjson/document.h>
#include <string>
#include <vector>

// The first block of a message document's memory pool, inside the document itself: a typical message
// (a shot, the clock, forty object ids) fits, so decoding it allocates nothing.
struct MessageArena {
    static constexpr std::size_t kBytes = 2048;
    alignas(std::max_align_t) char buffer[kBytes];
    rapidjson::MemoryPoolAllocator<> pool{buffer, kBytes};
};

// A decoded server message: a JSON object, plus the mark of a body that could not be decoded.
// It neither copies nor moves (its pool lives inside it); msgToJSON hands it out without either, and
// one kept on the heap is handed on by its pointer.
class MessageDocument : private MessageArena, public rapidjson::Document {
public:
    MessageDocument() : rapidjson::Document(&pool) { SetObject(); }
    MessageDocument(const MessageDocument&) = delete;
    MessageDocument& operator=(const MessageDocument&) = delete;

    // Decodes one body in place of what the document held, its pool used again from the start: a
    // receive thread decodes every message into one document. Never throws for bad bytes.
    void decode(const char* bytes, std::size_t length);
    bool parseFailed() const { return parseFailed_; }
    // Drops every member and sets the mark.
    void markParseFailed();

private:
    friend MessageDocument msgToJSON(const char* bytes, std::size_t length);
    MessageDocument(const char* bytes, std::size_t length);

    bool parseFailed_ = false;
};

// Decodes one body. Never throws for bad bytes, however they are formed.
MessageDocument msgToJSON(const char* bytes, std::size_t length);

// Compact JSON text (no white space). Non-finite numbers, which a float value can carry, are written
// as NaN, Infinity and -Infinity rather than cutting the text short.
std::string serializeJson(const rapidjson::Value& value);
