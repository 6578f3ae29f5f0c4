#pragma once
// RecvStream: the frame splitter of the game-server connection. Bytes go in as the socket delivers
// them (any split: part of a header, part of a body, several frames at once); complete frame bodies
// come out in stream order. A frame is a 2-byte big-endian body length followed by the body; a frame
// of length 0 is skipped.
//
// It does not read sockets or decode bodies. Not thread-safe: one receive thread owns each stream.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Cuts a byte stream into frame bodies.
class RecvStream {
public:
    // Ordinary traffic never grows the buffer past this; it is a starting size, not a limit.
    static constexpr std::size_t kStartCapacity = 102400; // bytes

    void reserveStartCapacity();
    void append(const char* bytes, std::size_t count);

    // Hands every complete body to deliver(std::string_view) -> bool, in stream order. The view is
    // valid only during the call. deliver returns false to stop splitting (the connection was
    // dropped); what is left stays buffered.
    template <typename Deliver> void onRecvData(Deliver&& deliver);

    std::size_t bufferedBytes() const { return recvBuffer.size() - consumed; }
    std::size_t capacity() const { return recvBuffer.capacity(); }

private:
    bool nextBody(std::string_view& body);
    bool updateRecvHeaderData();
    bool updateRecvData(std::string_view& body);
    void compact();

    std::vector<char> recvBuffer;
    std::size_t consumed = 0; // bytes at the front already split off; erased once a pass
    std::uint16_t bodyLength = 0;
    bool expectHeader = true;
};

template <typename Deliver> void RecvStream::onRecvData(Deliver&& deliver) {
    std::string_view body;
    while (nextBody(body)) {
        if (!deliver(body)) break;
    }
    compact();
}
