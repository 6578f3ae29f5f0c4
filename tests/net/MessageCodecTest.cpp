// How server bodies become message documents, and which documents reach the message callback.
#include "common/net/MessageCodec.h"

#include "Bytes.h"
#include "engine/base/Ref.h"
#include "net/SocketClient.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using testsupport::bytes;

namespace {

// Feeds hand-written MessagePack bodies to the codec and compares the outcome as compact JSON
// text, with kFailed standing in for a document that did not parse. One table drives two tests, so
// each body is decoded both into a fresh document and into one that already held other data. A
// second table goes one layer up, through SocketClient::onRecvMessage, to see which documents
// reach the callback. The last test checks that a callback may move the document out. No
// connection is opened here: the tests hand over bodies directly, without the length header used
// on the wire.
constexpr const char* kFailed = "!failed"; // the document is marked as failed to parse

struct DecodeCase {
    const char* name;
    const char* body; // hex
    const char* json; // compact JSON of the document, or kFailed
};

// Takes pointer and length from the view, so zero bytes inside a body and an empty body arrive
// intact. The text "failed but has members" matches no row, which makes a failed document that
// kept part of its content fail the comparison.
std::string decoded(std::string_view body) {
    const MessageDocument document = msgToJSON(body.data(), body.size());
    if (document.parseFailed()) return document.MemberCount() == 0 ? kFailed : "failed but has members";
    return serializeJson(document);
}

// The text is compared exactly, so member order and number format count. In the first row 82 opens
// a map of two pairs, CC CC is 204 as an 8-bit unsigned value, 92 opens an array of two and 2D is
// 45. Integers must fit 32 bits signed: CE B2 D0 5E 00 is 3,000,000,000, above 2,147,483,647, and
// D3 FF FF FF FF 7F FF FF FF is -2,147,483,649, one below the minimum. That rule spares keys and
// nested values that are dropped, but broken bytes inside a dropped value still fail the body.
const DecodeCase kDecodeCases[] = {
    {"shot event", "82 A1 72 CC CC A1 64 92 00 2D", R"({"r":204,"d":[0,45]})"},
    {"empty map", "80", "{}"},
    {"only value nil", "81 A1 61 C0", "{}"},
    {"integer key gets the empty name", "81 05 A1 78", R"({"":"x"})"},
    {"map and array keys get the empty name", "82 81 01 02 01 91 03 02", R"({"":1,"":2})"},
    {"array keeps str, int, float and bool only", "81 A1 64 96 A1 61 C0 03 91 01 C3 CA 3F C0 00 00",
     R"({"d":["a",3,true,1.5]})"},
    {"array drops map, bin and ext", "81 A1 64 94 80 C4 01 00 D4 01 00 07", R"({"d":[7]})"},
    {"float 64 rounded to single precision", "81 A1 66 CB 3F B9 99 99 99 99 99 9A",
     R"({"f":0.10000000149011612})"},
    {"float 32", "81 A1 66 CA BF 80 00 00", R"({"f":-1.0})"},
    {"string cut at its zero byte", "81 A1 73 A5 61 62 00 63 64", R"({"s":"ab"})"},
    {"empty string key and value", "82 A0 01 A1 61 A0", R"({"":1,"a":""})"},
    {"empty string in an array", "81 A1 64 92 A0 01", R"({"d":["",1]})"},
    {"key cut at its zero byte", "81 A3 6B 00 6B 01", R"({"k":1})"},
    {"booleans", "82 A1 74 C3 A1 66 C2", R"({"t":true,"f":false})"},
    {"skipped kinds leave the rest", "85 A1 61 C0 A1 62 81 A1 78 01 A1 63 C4 01 00 A1 65 D4 01 00 A1 7A 09",
     R"({"z":9})"},
    {"32-bit limits", "84 A1 61 CE 7F FF FF FF A1 62 D2 80 00 00 00 A1 63 FF A1 64 D0 80",
     R"({"a":2147483647,"b":-2147483648,"c":-1,"d":-128})"},
    {"3,000,000,000 as a value fails the body", "82 A1 72 01 A1 76 CE B2 D0 5E 00", kFailed},
    {"3,000,000,000 inside a string is text", "81 A1 76 AA 33 30 30 30 30 30 30 30 30 30",
     R"({"v":"3000000000"})"},
    {"below the 32-bit range fails", "81 A1 76 D3 FF FF FF FF 7F FF FF FF", kFailed},
    {"out of range as an array element fails", "81 A1 64 92 01 CE B2 D0 5E 00", kFailed},
    {"out of range in a dropped nested array is ignored", "81 A1 64 92 01 91 CE B2 D0 5E 00", R"({"d":[1]})"},
    {"out of range as a key is ignored", "81 CE B2 D0 5E 00 01", R"({"":1})"},
    {"two maps back to back: only the first", "81 A1 61 01 81 A1 62 02", R"({"a":1})"},
    {"trailing garbage after the map is ignored", "81 A1 61 01 C1", R"({"a":1})"},
    {"duplicate keys are kept", "82 A1 61 01 A1 61 02", R"({"a":1,"a":2})"},
    {"top level array is no map", "93 01 02 03", "{}"},
    {"top level integer is no map", "05", "{}"},
    {"cut inside the map", "82 A1 72 CC", kFailed},
    {"cut inside a string", "81 A1 73 A5 61 62", kFailed},
    {"never used byte C1", "81 A1 72 C1", kFailed},
    {"empty body", "", kFailed},
    {"huge announced array, no elements", "81 A1 64 DD FF FF FF FF", kFailed},
    {"huge announced map, no pairs", "DF FF FF FF FF", kFailed},
    {"wide forms of small values", "88 A1 61 CD 01 00 A1 62 D1 FF 00 A1 63 CF 00 00 00 00 00 00 00 05 A1 64 D3 FF FF FF FF FF FF FF FE "
                                   "DA 00 01 65 D9 01 78 A1 66 DC 00 01 01 A1 67 DE 00 01 A1 68 01 A1 7A 09",
     R"({"a":256,"b":-256,"c":5,"d":-2,"e":"x","f":[1],"z":9})"},
    {"every bin and ext form is passed over",
     "88 A1 61 C5 00 01 00 A1 62 C6 00 00 00 01 00 A1 63 C7 01 05 00 A1 64 C8 00 01 05 00 A1 65 C9 00 00 00 01 05 00 "
     "A1 66 D6 05 00 00 00 00 A1 67 D8 05 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 A1 7A 09",
     R"({"z":9})"},
    {"cut inside a nested value that is passed over", "81 A1 61 81 A1 62 92 01", kFailed},
    {"never used byte deep inside a value that is passed over", "81 A1 61 91 91 C1", kFailed},
    {"cut inside a bin payload", "81 A1 61 C4 05 00", kFailed},
    {"nested key passed over whole", "81 82 A1 61 01 91 02 03 04", R"({"":4})"},
};

class MessageCodecTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(MessageCodecTest, DecodesBody) {
    EXPECT_EQ(decoded(bytes(GetParam().body)), GetParam().json);
}

// The receive thread decodes every message into one document: what it held before — a list too long
// for the document's own memory, then a body that failed — leaves no trace in the next.
TEST_P(MessageCodecTest, DecodesBodyIntoAUsedDocument) {
    std::string longList = bytes("81 A1 64 DC 01 2C"); // {"d": [300 texts of 26 letters]}
    // 0xA0 + 26 is the one-byte header of a 26-byte string, so the number must follow the text's
    // length. DC 01 2C above announces 0x012C = 300 elements, which the loop count must match.
    for (int i = 0; i < 300; ++i) longList += char(0xA0 + 26) + std::string("abcdefghijklmnopqrstuvwxyz");
    // Announces two pairs and ends after the first key, so decoding stops with a value
    // outstanding.
    const std::string failing = bytes("82 A1 72");
    const std::string body = bytes(GetParam().body);
    MessageDocument document;
    // The document is not renewed between passes: it sees the long list, the row's body, the
    // failing body and the row's body again.
    for (const std::string& before : {longList, failing}) {
        document.decode(before.data(), before.size());
        document.decode(body.data(), body.size());
        // decoded() would build a document of its own, so the used one is turned into text here.
        const std::string json = document.parseFailed() ? kFailed : serializeJson(document);
        EXPECT_EQ(json, GetParam().json);
        if (document.parseFailed()) {
            // A body can fail after some pairs were read, as {"r":1} is before the value
            // 3,000,000,000; those pairs must be gone.
            EXPECT_EQ(document.MemberCount(), 0u);
        }
    }
}

// gtest needs a distinct name for each case of a suite, so two rows must not share one.
INSTANTIATE_TEST_SUITE_P(Bodies, MessageCodecTest, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return testsupport::caseName(info.param.name); });

TEST(MessageDocumentTest, ReadsLikeAnyJsonDocument) {
    const std::string body = bytes("83 A1 61 01 A1 61 02 A1 66 CB 3F B9 99 99 99 99 99 9A");
    const MessageDocument document = msgToJSON(body.data(), body.size());
    ASSERT_TRUE(document.HasMember("a"));
    EXPECT_EQ(document["a"].GetInt(), 1); // the first of duplicate keys wins
    // 0.1f widened to double is 0.10000000149011612, not 0.1; comparing with a plain 0.1 would
    // fail because the codec rounds to single precision.
    EXPECT_EQ(document["f"].GetDouble(), static_cast<double>(0.1f));
}

TEST(MessageDocumentTest, NonFiniteFloatsStillSerialise) {
    const std::string body = bytes("81 A1 66 CA 7F C0 00 00"); // float 32 NaN
    // NaN is unequal to itself, so the check is made on the text. Standard JSON has no such
    // literal; what matters is that the output is complete up to its closing brace.
    EXPECT_EQ(decoded(body), R"({"f":NaN})");
}

struct DeliveryCase {
    const char* name;
    const char* body;      // hex
    // "" is free to mean "no call", since a delivered document gives at least "{}" or kFailed.
    const char* delivered; // what the callback saw, or "" when it did not run
};

// A failed document has no members either, so the mark alone separates the last two rows from the
// empty map, which is not delivered.
const DeliveryCase kDeliveryCases[] = {
    {"a message with members", "81 A1 72 CC CB", R"({"r":203})"},
    {"empty map", "80", ""},
    {"map of nil values", "81 A1 61 C0", ""},
    {"not a map", "93 01 02 03", ""},
    {"undecodable body carries the mark", "82 A1 72", kFailed},
    {"out of range integer carries the mark", "81 A1 76 CE B2 D0 5E 00", kFailed},
};

class MessageDeliveryTest : public ::testing::TestWithParam<DeliveryCase> {};

TEST_P(MessageDeliveryTest, RunsTheCallbackOnlyForMessagesWithContent) {
    auto client = engine::make<SocketClient>();
    std::vector<std::string> seen;
    // The vector needs no lock: the test calls onRecvMessage on its own thread and reads the
    // result straight after it returns.
    client->messageCallback = [&](std::unique_ptr<MessageDocument>& message) {
        seen.push_back(message->parseFailed() ? kFailed : serializeJson(*message));
    };
    const std::string body = bytes(GetParam().body);
    client->onRecvMessage(body.data(), body.size());
    const std::string expected = GetParam().delivered;
    // Comparing whole vectors also checks the number of calls; a second delivery of the same
    // message would fail.
    EXPECT_EQ(seen, expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected});
}

INSTANTIATE_TEST_SUITE_P(Bodies, MessageDeliveryTest, ::testing::ValuesIn(kDeliveryCases),
                         [](const auto& info) { return testsupport::caseName(info.param.name); });

// A callback that takes the document keeps it whole; the next message is decoded into another one.
TEST(MessageOwnershipTest, ATakenDocumentOutlivesTheMessagesAfterIt) {
    auto client = engine::make<SocketClient>();
    std::unique_ptr<MessageDocument> kept;
    std::vector<std::string> seen;
    client->messageCallback = [&](std::unique_ptr<MessageDocument>& message) {
        // The text must be taken before the move below, which leaves `message` null.
        seen.push_back(serializeJson(*message));
        if (!kept) kept = std::move(message);
    };
    for (const char* body : {"81 A1 64 92 A2 63 31 A2 65 32", "81 A1 64 91 A2 7A 39", "81 A1 72 CC CB"}) {
        // These bytes live for one pass only, so the kept document must not refer to them when it
        // is read after the loop.
        const std::string raw = bytes(body);
        client->onRecvMessage(raw.data(), raw.size());
    }
    ASSERT_TRUE(kept);
    EXPECT_EQ(serializeJson(*kept), R"({"d":["c1","e2"]})");
    // The outer parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(seen, (std::vector<std::string>{R"({"d":["c1","e2"]})", R"({"d":["z9"]})", R"({"r":203})"}));
}

} // namespace
