// The chat text the room relays: what an honest client's field can hold passes unchanged; anything
// else is made valid UTF-8 without control characters, at most 60 code points (so 240 bytes).

#include "server/game/Protocol.h"

#include <gtest/gtest.h>

namespace {

// Each case takes the path of a real chat message: requestBody packs the typed text, parseRequest
// reads it back, and the resulting text is compared byte for byte.
constexpr const char* kReplacement = "\xEF\xBF\xBD"; // U+FFFD

std::string repeated(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// A request parsed as anything but chat yields "(refused)", which matches no expected text, so the
// case fails without a null dereference.
std::string relayed(const std::string& typed) {
    const server::Request request = server::parseRequest(server::requestBody(RequestCode::Chat, typed));
    const auto* chat = std::get_if<server::ChatRequest>(&request);
    return chat ? chat->text : "(refused)";
}

struct ChatCase {
    const char* name;
    std::string typed;
    std::string relayed;
};

TEST(ChatTextTest, ValidTextPassesAndTheRestIsReplacedAndCutByCodePoints) {
    const std::string fffd = kReplacement;
    // Every byte of a malformed sequence gets its own U+FFFD: the cut-off E3 81 gives two, the
    // surrogate ED A0 80 three. The literals split after \x7F and \x1B because a hex escape would
    // swallow the following d or e as another digit.
    const ChatCase cases[] = {
        {"accents, Japanese, an emoji and U+0085",
         "h\xC3\xA9llo \xE3\x81\x82\xE3\x82\x8A \xF0\x9F\x98\x80 \xC2\x85",
         "h\xC3\xA9llo \xE3\x81\x82\xE3\x82\x8A \xF0\x9F\x98\x80 \xC2\x85"},
        {"70 letters", std::string(70, 'x'), std::string(60, 'x')},
        {"61 four-byte emoji", repeated("\xF0\x9F\x98\x80", 61), repeated("\xF0\x9F\x98\x80", 60)},
        {"tab, newline, DEL and escape",
         "a\tb\nc\x7F"
         "d\x1B"
         "e",
         "a" + fffd + "b" + fffd + "c" + fffd + "d" + fffd + "e"},
        {"stray continuation bytes count toward the limit", std::string(61, '\x80'), repeated(fffd, 60)},
        {"a sequence cut short at the end", "ab\xE3\x81", "ab" + fffd + fffd},
        {"an overlong slash", "\xC0\xAF", fffd + fffd},
        {"a surrogate", "\xED\xA0\x80", repeated(fffd, 3)},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", repeated(fffd, 4)},
    };
    for (const ChatCase& chat : cases) {
        const std::string text = relayed(chat.typed);
        EXPECT_EQ(text, chat.relayed) << chat.name;
        // The emoji case reaches this bound exactly, 60 times 4 bytes; 60 replacements take only
        // 180.
        EXPECT_LE(text.size(), 240u) << chat.name;
    }
}

} // namespace
