#pragma once
// EventData: the "d" array of a numbered game-server event, checked against the shape the event's row
// expects before anything reads it, so that a short array, an element of another type or a seat other
// than 0 or 1 is caught and the event ignored as a whole.
//
// Shape letters, one per element from the first: 'i' a 32-bit integer, 'p' a seat (the integer 0 or
// 1), 's' a text, 'b' a boolean (any value: only true counts as true); a last '*' asks that every
// element after the others be a text, however many there are (none too). Elements after the shape
// are otherwise ignored. Any thread; it reads the document it is given and keeps a reference to it
// and to the message's owner, from which takeTexts() takes the message.

#include "net/TextList.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <rapidjson/document.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A shape's letters, fixed when the program is built: matches<"pi">() then checks each element
// without a loop over the letters (every server message is checked against one).
struct EventShape {
    static constexpr std::size_t kMaxLetters = 15;
    char letters[kMaxLetters + 1]{};
    std::size_t size = 0;

    template <std::size_t N> constexpr EventShape(const char (&text)[N]) : size(N - 1) {
        static_assert(N - 1 <= kMaxLetters, "a longer shape needs a larger EventShape");
        for (std::size_t i = 0; i < size; ++i) letters[i] = text[i];
    }
    constexpr bool textsAfter() const { return size > 0 && letters[size - 1] == '*'; }
    constexpr std::size_t fixed() const { return textsAfter() ? size - 1 : size; } // letters before a '*'
};

// Checked access to one event's data.
class EventData {
public:
    // `d` is a value inside *message.
    EventData(const rapidjson::Value& d, std::unique_ptr<MessageDocument>& message) : d_(d), message_(message) {}

    template <EventShape S> bool matches() const {
        constexpr std::size_t fixed = S.fixed();
        if (!d_.IsArray() || d_.Size() < fixed) return false;
        const bool fixedMatch = [this]<std::size_t... I>(std::index_sequence<I...>) {
            return (elementMatches(d_[rapidjson::SizeType(I)], S.letters[I]) && ...);
        }(std::make_index_sequence<fixed>{});
        return fixedMatch && (!S.textsAfter() || textsFrom(fixed));
    }

    // Readers for elements that matches() has checked.
    std::int32_t integer(std::size_t i) const { return d_[rapidjson::SizeType(i)].GetInt(); }
    bool flag(std::size_t i) const { return d_[rapidjson::SizeType(i)].IsTrue(); }
    std::string text(std::size_t i) const {
        const auto& element = d_[rapidjson::SizeType(i)];
        return std::string(element.GetString(), element.GetStringLength());
    }
    // The whole array, as texts.
    std::vector<std::string> texts() const {
        std::vector<std::string> all;
        all.reserve(d_.Size());
        for (const auto& element : d_.GetArray()) all.emplace_back(element.GetString(), element.GetStringLength());
        return all;
    }
    // The whole array as texts read in place, the list taking the message with it: for a list handed
    // to another thread. The last thing done with the event; the shape must have been "*".
    TextList takeTexts() const { return TextList(std::move(message_), d_); }

private:
    bool textsFrom(std::size_t first) const {
        for (auto i = rapidjson::SizeType(first); i < d_.Size(); ++i)
            if (!d_[i].IsString()) return false;
        return true;
    }
    static bool elementMatches(const rapidjson::Value& element, char kind) {
        switch (kind) {
        case 'i': return element.IsInt();
        case 'p': return element.IsInt() && (element.GetInt() == 0 || element.GetInt() == 1);
        case 's': return element.IsString();
        case 'b': return true;
        default: return false;
        }
    }

    const rapidjson::Value& d_;
    std::unique_ptr<MessageDocument>& message_;
};
