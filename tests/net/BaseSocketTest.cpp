// Writing one frame on a raw descriptor: what the peer reads, and what happens when it is gone.
#include "net/BaseSocket.h"

#include "Bytes.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The two ends are a connected pair of local stream sockets: a test writes at ends[0] and plays
// the peer at ends[1].
class BaseSocketTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0); }
    void TearDown() override {
        BaseSocket::closeConnect(ends[0]);
        BaseSocket::closeConnect(ends[1]);
    }
    std::string readPeer() {
        char block[16];
        // MSG_DONTWAIT makes an empty stream an error at once instead of a blocked test, so ""
        // means that nothing was waiting.
        const ssize_t n = ::recv(ends[1], block, sizeof block, MSG_DONTWAIT);
        return n > 0 ? std::string(block, static_cast<std::size_t>(n)) : std::string();
    }

    int ends[2] = {-1, -1};
};

TEST_F(BaseSocketTest, WritesLengthThenBody) {
    EXPECT_TRUE(BaseSocket::writeFrame(ends[0], testsupport::bytes("81 A1 72 64")));
    EXPECT_EQ(testsupport::hex(readPeer()), "00 04 81 A1 72 64");
}

TEST_F(BaseSocketTest, RefusesABodyTheHeaderCannotAnnounce) {
    // One byte above the largest length writeFrame accepts.
    EXPECT_FALSE(BaseSocket::writeFrame(ends[0], std::string(BaseSocket::kMaxBodyLength + 1, 'x')));
    EXPECT_EQ(readPeer(), "") << "nothing of it may reach the stream";
}

TEST_F(BaseSocketTest, APeerThatHasGoneCostsAnErrorNotTheProcess) {
    BaseSocket::closeConnect(ends[1]);
    // Forgets the closed number, so that TearDown does not pass it to closeConnect a second time.
    ends[1] = -1;
    EXPECT_FALSE(BaseSocket::writeFrame(ends[0], testsupport::bytes("81 A1 72 64"))); // no SIGPIPE
}

} // namespace
