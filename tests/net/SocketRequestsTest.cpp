// Every request as the game server receives it — frame header and MessagePack bytes — and as the
// "send" trace event shows it.
#include "Bytes.h"
#include "LoopbackServer.h"
#include "SocketRecorder.h"
#include "engine/platform/Trace.h"
#include "net/SocketClient.h"

#include <functional>
#include <gtest/gtest.h>
#include <mutex>

using testsupport::bytes;
using testsupport::frame;
using testsupport::hex;

namespace {

// Calls each request method of a connected client and compares what a loopback server reads, byte
// for byte, with a hand-written MessagePack body. The fixture makes the connection and collects
// trace lines before the request goes out; the test then checks the frame first and the trace line
// second. A last test, without the fixture, covers a client that never connected. The client runs
// threads of its own, so the fixture guards the collected lines with a mutex and waits for those
// threads before it goes away.
struct RequestCase {
    const char* name;
    std::function<void(SocketClient&)> send;
    // A std::string rather than a C string, because bodies may hold zero bytes, as the chat row
    // "a\0b" does.
    std::string body;  // the MessagePack map the server must read (after its 2-byte length)
    // Null skips the trace check, as the two long chat rows do.
    const char* trace; // the "send" event's fields
};

// The prefix must end with the string header for `text`; nothing here computes it. For
// "2`true`false`false", 18 bytes long, that is 0xA0 + 18 = B2, so a changed text needs a changed
// prefix.
std::string withText(const char* prefix, const std::string& text) {
    return bytes(prefix) + text;
}

// A fixed string holds at most 31 bytes and one length byte reaches 255, so 32 and 256 are the
// first lengths to need the next form. Both constants must stay above kRequests, which copies them
// while it is being initialised.
const std::string kLongText(32, 'a');    // longer than a fixed string: 0xD9 and one length byte
const std::string kLongerText(256, 'b'); // 0xDA and two length bytes

// Numbers take the shortest form that holds them: 3 is one byte, 1500 is CD 05 DC (5 * 256 + 220)
// and 70000 needs CE with four bytes. In the login row the wire carries the real third field,
// while the trace must show "***" in its place.
const RequestCase kRequests[] = {
    {"login", [](SocketClient& c) { c.login("alice", "tok123"); },
     bytes("83 A1 6F A1 31 A1 75 A5 61 6C 69 63 65 A1 73 A6 74 6F 6B 31 32 33"),
     R"("o":"1","u":"alice","s":"***")"},
    {"ready", [](SocketClient& c) { c.ready(); }, bytes("81 A1 72 64"), R"("r":100)"},
    {"shopping", [](SocketClient& c) { c.shopping(); }, bytes("81 A1 72 65"), R"("r":101)"},
    {"shoppingDone", [](SocketClient& c) { c.shoppingDone(2, true, false, false); },
     withText("82 A1 72 66 A1 64 B2", "2`true`false`false"), R"("r":102,"d":"2`true`false`false")"},
    {"purchase", [](SocketClient& c) { c.purchase(3); }, bytes("82 A1 72 67 A1 64 03"), R"("r":103,"d":3)"},
    {"purchase two bytes", [](SocketClient& c) { c.purchase(1500); }, bytes("82 A1 72 67 A1 64 CD 05 DC"),
     R"("r":103,"d":1500)"},
    {"purchase four bytes", [](SocketClient& c) { c.purchase(70000); },
     bytes("82 A1 72 67 A1 64 CE 00 01 11 70"), R"("r":103,"d":70000)"},
    {"leaveRoom", [](SocketClient& c) { c.leaveRoom(); }, bytes("81 A1 72 68"), R"("r":104)"},
    {"chat", [](SocketClient& c) { c.chat("hi"); }, bytes("82 A1 72 69 A1 64 A2 68 69"),
     R"("r":105,"d":"hi")"},
    {"chat keeps a zero byte", [](SocketClient& c) { c.chat(std::string("a\0b", 3)); },
     bytes("82 A1 72 69 A1 64 A3 61 00 62"), R"("r":105,"d":"a\u0000b")"},
    {"chat of 32 bytes", [](SocketClient& c) { c.chat(kLongText); },
     withText("82 A1 72 69 A1 64 D9 20", kLongText), nullptr},
    {"chat of 256 bytes", [](SocketClient& c) { c.chat(kLongerText); },
     withText("82 A1 72 69 A1 64 DA 01 00", kLongerText), nullptr},
    {"ignoreTimeout on", [](SocketClient& c) { c.ignoreTimeout(true); }, bytes("82 A1 72 6A A1 64 C3"),
     R"("r":106,"d":true)"},
    {"ignoreTimeout off", [](SocketClient& c) { c.ignoreTimeout(false); }, bytes("82 A1 72 6A A1 64 C2"),
     R"("r":106,"d":false)"},
    {"shoot with nothing caught", [](SocketClient& c) { c.shoot(-35, {}); },
     withText("82 A1 72 CC C8 A1 64 A8", "-35`null"), R"("r":200,"d":"-35`null")"},
    {"shoot with two objects",
     [](SocketClient& c) {
         // Both distances are exact in binary, so their six decimals are predictable. The
         // resulting text is 31 bytes long, the most a fixed string can hold, hence the header BF.
         c.shoot(12, {{"e3", 412.5f}, {"j0", 530.25f}});
     },
     withText("82 A1 72 CC C8 A1 64 BF", "12`e3,412.500000:j0,530.250000:"),
     R"("r":200,"d":"12`e3,412.500000:j0,530.250000:")"},
    {"pulled", [](SocketClient& c) { c.pulled(); }, bytes("81 A1 72 CC CA"), R"("r":202)"},
    {"throwBomb", [](SocketClient& c) { c.throwBomb(); }, bytes("81 A1 72 CC CB"), R"("r":203)"},
    {"scanTNTs", [](SocketClient& c) { c.scanTNTs("j0,e3,e5:j1"); },
     withText("82 A1 72 CC CC A1 64 AB", "j0,e3,e5:j1"), R"("r":204,"d":"j0,e3,e5:j1")"},
    {"emotion 3", [](SocketClient& c) { c.emotion(3); }, bytes("82 A1 72 CC CD A1 64 03"),
     R"("r":205,"d":3)"},
    {"emotion 6", [](SocketClient& c) { c.emotion(6); }, bytes("82 A1 72 CC CD A1 64 06"),
     R"("r":205,"d":6)"},
    {"leaveGame surrender", [](SocketClient& c) { c.leaveGame(LeaveMode::Surrender); },
     bytes("82 A1 72 CC CE A1 64 01"), R"("r":206,"d":1)"},
    {"leaveGame find another", [](SocketClient& c) { c.leaveGame(LeaveMode::FindAnother); },
     bytes("82 A1 72 CC CE A1 64 02"), R"("r":206,"d":2)"},
    {"requestLeftObjs", [](SocketClient& c) { c.requestLeftObjs(); }, bytes("81 A1 72 CC CF"), R"("r":207)"},
    {"logOut", [](SocketClient& c) { c.logOut(); }, bytes("81 A1 72 CD 03 E7"), R"("r":999)"},
};

class SocketRequestsTest : public ::testing::TestWithParam<RequestCase> {
protected:
    void SetUp() override {
        engine::Trace::setListener([this](const std::string& line) {
            std::lock_guard lock(traceMutex);
            traceLines.push_back(line);
        });
        // connectServer returns before the attempt has finished, and requests without a connection
        // are dropped, so the test must wait for "connect:true" before it sends.
        ASSERT_TRUE(client->connectServer("127.0.0.1", server.port()));
        ASSERT_TRUE(server.acceptClient());
        ASSERT_TRUE(recorder.waitFor("connect:true"));
    }
    void TearDown() override {
        // The listener captures this fixture, so it has to be removed while the mutex and the
        // vector still exist. The wait below does the same for the client's threads, which report
        // to the recorder.
        engine::Trace::setListener(nullptr);
        client->disconnect();
        EXPECT_TRUE(client->waitUntilStopped(testsupport::kWaitLimit));
    }

    std::mutex traceMutex;
    std::vector<std::string> traceLines; // guarded by traceMutex
    testsupport::LoopbackServer server;
    engine::RefPtr<SocketClient> client = engine::make<SocketClient>();
    // Declared after the client because it is built from it; members are destroyed in reverse, so
    // the recorder goes first.
    testsupport::SocketRecorder recorder{*client};
};

TEST_P(SocketRequestsTest, WritesItsExactFrame) {
    GetParam().send(*client);
    // frame() puts the two-byte length in front: the 4-byte "ready" body is expected as 00 04 81
    // A1 72 64.
    const std::string expected = frame(GetParam().body);
    EXPECT_EQ(hex(server.read(expected.size())), hex(expected));
    if (GetParam().trace == nullptr) return;
    std::lock_guard lock(traceMutex);
    // Exactly one line also shows that connecting left no trace event, and the ASSERT protects
    // front() from an empty vector.
    ASSERT_EQ(traceLines.size(), 1u);
    const std::string& line = traceLines.front();
    // Compares from the event field onwards and leaves out whatever the line holds before it.
    EXPECT_EQ(line.substr(line.find(",\"event\"")),
              std::string(R"(,"event":"send",)") + GetParam().trace + "}");
}

INSTANTIATE_TEST_SUITE_P(Table, SocketRequestsTest, ::testing::ValuesIn(kRequests),
                         [](const auto& info) { return testsupport::caseName(info.param.name); });

TEST(SocketRequestsDroppedTest, WithoutAConnectionNothingIsSentOrTraced) {
    std::vector<std::string> lines;
    engine::Trace::setListener([&](const std::string& line) { lines.push_back(line); });
    auto client = engine::make<SocketClient>();
    client->ready();
    client->login("alice", "tok123");
    // Must run before `lines` goes out of scope, since the listener refers to it. An ASSERT above
    // this point could return early and leave the listener in place.
    engine::Trace::setListener(nullptr);
    EXPECT_TRUE(lines.empty());
}

} // namespace
