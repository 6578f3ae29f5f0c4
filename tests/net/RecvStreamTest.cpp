// The frame splitter on its own: every way the socket may cut a stream gives the same bodies.
#include "common/net/RecvStream.h"

#include "Bytes.h"

#include <gtest/gtest.h>

using testsupport::bytes;
using testsupport::frame;

namespace {

// Feeds the stream in reads of the given sizes, the last size repeated until the stream ends.
std::vector<std::string> split(const std::string& stream, const std::vector<std::size_t>& pieces,
                               RecvStream& splitter) {
    // Collects the bodies from all reads in the order they were delivered.
    std::vector<std::string> bodies;
    for (std::size_t at = 0, read = 0; at < stream.size(); ++read) {
        // Past the end of pieces the index stays on the last entry: {1, 4096} gives one read of 1
        // byte, then reads of up to 4,096. So pieces may not be empty, and its last size may not
        // be 0, or the loop would not advance.
        const std::size_t piece = std::min(pieces[std::min(read, pieces.size() - 1)], stream.size() - at);
        splitter.append(stream.data() + at, piece);
        at += piece;
        splitter.onRecvData([&](std::string_view body) {
            // Copied into a string, because the view does not own the bytes it shows.
            bodies.emplace_back(body);
            return true;
        });
    }
    return bodies;
}

struct SplitCase {
    const char* name;
    std::string stream;
    std::vector<std::size_t> pieces; // bytes each read hands over
    std::vector<std::string> bodies;
    std::size_t leftOver; // bytes still buffered at the end (a complete header is already taken off)
};

const std::string kShot = bytes("82 A1 72 CC CC A1 64 92 00 2D");
const std::string kStart = bytes("81 A1 72 CC CB");
// The largest body a two-byte length can announce.
const std::string kLongest(65535, 'x');

// For the unfinished frame, the first 5 bytes of frame(kShot) are its 2 header bytes and 3 of its
// 10 body bytes. The header is taken off once complete, so 3 stay buffered. A lone header byte is
// not yet a header and stays as 1.
const SplitCase kSplitCases[] = {
    {"one byte a read", frame(kShot) + frame(kStart), {1}, {kShot, kStart}, 0},
    {"everything in one read",
     frame(kShot) + frame(kStart) + frame(kShot),
     {4096},
     {kShot, kStart, kShot},
     0},
    {"header cut after its first byte", frame(kShot), {1, 4096}, {kShot}, 0},
    {"reads of three bytes cut every header and body", frame(kShot) + frame(kStart), {3}, {kShot, kStart}, 0},
    {"empty frame and a frame in one read", bytes("00 00") + frame(kStart), {4096}, {kStart}, 0},
    {"empty frames are skipped", bytes("00 00") + frame(kStart) + bytes("00 00 00 00"), {2}, {kStart}, 0},
    {"longest body in 1,024-byte reads", frame(kLongest) + frame(kStart), {1024}, {kLongest, kStart}, 0},
    {"an unfinished frame waits", frame(kStart) + frame(kShot).substr(0, 5), {1024}, {kStart}, 3},
    {"a lone header byte waits", frame(kStart) + bytes("00"), {7}, {kStart}, 1},
};

class RecvStreamTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(RecvStreamTest, DeliversEveryBodyOnceInStreamOrder) {
    RecvStream splitter;
    EXPECT_EQ(split(GetParam().stream, GetParam().pieces, splitter), GetParam().bodies);
    // Catches bytes that were lost or kept too long even when the bodies themselves came out
    // right.
    EXPECT_EQ(splitter.bufferedBytes(), GetParam().leftOver);
}

INSTANTIATE_TEST_SUITE_P(Streams, RecvStreamTest, ::testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return testsupport::caseName(info.param.name); });

TEST(RecvStreamStopTest, StoppingKeepsTheRestForLater) {
    RecvStream splitter;
    const std::string stream = frame(kShot) + frame(kStart);
    splitter.append(stream.data(), stream.size());
    std::vector<std::string> bodies;
    splitter.onRecvData([&](std::string_view body) {
        bodies.emplace_back(body);
        // False ends the delivery after this body, although a second complete frame is already
        // buffered.
        return false;
    });
    EXPECT_EQ(bodies, std::vector<std::string>{kShot});
    // The second frame is still whole, with its header: 2 + 5 = 7 bytes.
    EXPECT_EQ(splitter.bufferedBytes(), frame(kStart).size());
}

TEST(RecvStreamStopTest, StartCapacityIsReservedWithoutLosingBytes) {
    RecvStream splitter;
    // The two header bytes and the first body byte, so the reservation happens while a frame is
    // partly buffered.
    const std::string head = frame(kStart).substr(0, 3);
    splitter.append(head.data(), head.size());
    splitter.reserveStartCapacity();
    EXPECT_GE(splitter.capacity(), RecvStream::kStartCapacity);
    std::vector<std::string> bodies;
    const std::string tail = frame(kStart).substr(3);
    splitter.append(tail.data(), tail.size());
    splitter.onRecvData([&](std::string_view body) {
        bodies.emplace_back(body);
        return true;
    });
    // The body comes out right only if the three bytes from before the reservation are still in
    // front of the tail.
    EXPECT_EQ(bodies, std::vector<std::string>{kStart});
}

} // namespace
