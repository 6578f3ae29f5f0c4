#pragma once
// UTF-8 helpers for text that people type and read: counting characters, stepping over whole
// characters and dropping bytes that are not UTF-8 at all.
//
// A "character" here is one code point. A byte that does not start a valid sequence (a stray
// continuation byte, a truncated or overlong sequence) counts as one character of its own, so every
// function terminates on any input and never splits a valid sequence. Grapheme clusters (a letter and
// its combining accent) are not joined: Vietnamese typed on a desktop arrives precomposed.
//
// Pure functions, any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::utf8 {

// Byte length of the character that starts at `text[pos]` (1 for an invalid byte, 0 at the end).
std::size_t characterLength(std::string_view text, std::size_t pos);
std::size_t countCharacters(std::string_view text);
// The first `count` characters of `text` (all of it when it has fewer).
std::string_view firstCharacters(std::string_view text, std::size_t count);
// Byte index where the last character of `text` starts (0 for an empty text).
std::size_t lastCharacterStart(std::string_view text);
// `text` without the bytes that do not form valid UTF-8 sequences.
std::string validOnly(std::string_view text);

} // namespace engine::utf8
