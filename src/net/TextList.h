#pragma once
// TextList: the texts of one array of a decoded server message, read in place: the list keeps the
// whole message alive instead of copying its texts, so handing the server's forty object ids from
// the receive thread to the main thread copies none of them. Empty by default. A plain value, owned
// by one thread at a time.

#include "common/net/MessageCodec.h"

#include <cassert>
#include <cstddef>
#include <memory>
#include <rapidjson/document.h>
#include <string_view>
#include <utility>

// A message's array of texts, kept with the message.
class TextList {
public:
    TextList() = default;
    // `texts` is an array inside `message`, every element a text (checked by the caller).
    TextList(std::unique_ptr<MessageDocument> message, const rapidjson::Value& texts)
        : message_(std::move(message)), texts_(&texts) {
        assert(texts.IsArray());
    }
    // A list moved from is empty: its view must not outlive the message it went with.
    TextList(TextList&& other) noexcept
        : message_(std::move(other.message_)), texts_(std::exchange(other.texts_, nullptr)) {}
    TextList& operator=(TextList&& other) noexcept {
        message_ = std::move(other.message_);
        texts_ = std::exchange(other.texts_, nullptr);
        return *this;
    }

    std::size_t size() const { return texts_ ? texts_->Size() : 0; }
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t i) const {
        const rapidjson::Value& text = (*texts_)[rapidjson::SizeType(i)];
        return {text.GetString(), text.GetStringLength()};
    }
    void clear() {
        texts_ = nullptr;
        message_.reset();
    }

private:
    std::unique_ptr<MessageDocument> message_;
    const rapidjson::Value* texts_ = nullptr; // inside message_
};
