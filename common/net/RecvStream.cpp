#include "common/net/RecvStream.h"

#include "common/net/Frame.h"

void RecvStream::reserveStartCapacity() {
    if (recvBuffer.capacity() < kStartCapacity) recvBuffer.reserve(kStartCapacity);
}

void RecvStream::append(const char* bytes, std::size_t count) {
    recvBuffer.insert(recvBuffer.end(), bytes, bytes + count);
}

bool RecvStream::nextBody(std::string_view& body) {
    while (bufferedBytes() > 0) {
        if (!expectHeader) return updateRecvData(body);
        if (!updateRecvHeaderData()) return false;
    }
    return false;
}

// False while fewer than the two header bytes are buffered.
bool RecvStream::updateRecvHeaderData() {
    if (bufferedBytes() < kFrameHeaderLength) return false;
    const auto high = static_cast<unsigned char>(recvBuffer[consumed]);
    const auto low = static_cast<unsigned char>(recvBuffer[consumed + 1]);
    bodyLength = static_cast<std::uint16_t>((high << 8) | low);
    consumed += kFrameHeaderLength;
    expectHeader = bodyLength == 0; // an empty frame carries nothing to deliver
    return true;
}

// False while the awaited body is not complete.
bool RecvStream::updateRecvData(std::string_view& body) {
    if (bufferedBytes() < bodyLength) return false;
    body = std::string_view(recvBuffer.data() + consumed, bodyLength);
    consumed += bodyLength;
    expectHeader = true;
    return true;
}

// One erase a pass instead of one a frame: a read of 1,024 bytes can hold dozens of small frames.
void RecvStream::compact() {
    recvBuffer.erase(recvBuffer.begin(), recvBuffer.begin() + static_cast<std::ptrdiff_t>(consumed));
    consumed = 0;
}
