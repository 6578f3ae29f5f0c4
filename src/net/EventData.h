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
#include <vector>

// Checked access to one event's data.
class EventData {
public:
    // `d` is a value inside *message.
    EventData(const rapidjson::Value& d, std::unique_ptr<MessageDocument>& message) : d_(d), message_(message) {}

    bool matches(std::string_view shape) const {
        const bool textsAfter = !shape.empty() && shape.back() == '*';
        if (textsAfter) shape.remove_suffix(1);
        if (!d_.IsArray() || d_.Size() < shape.size()) return false;
        for (std::size_t i = 0; i < shape.size(); ++i)
            if (!elementMatches(d_[rapidjson::SizeType(i)], shape[i])) return false;
        if (textsAfter)
            for (rapidjson::SizeType i = rapidjson::SizeType(shape.size()); i < d_.Size(); ++i)
                if (!d_[i].IsString()) return false;
        return true;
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
