#include "net/BaseSocket.h"

#include <cerrno>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

void BaseSocket::closeConnect(int descriptor) {
    if (!error(descriptor)) ::close(descriptor);
}

bool BaseSocket::writeFrame(int descriptor, std::string_view body) {
    if (body.size() > kMaxBodyLength) return false;
    std::string frame;
    frame.reserve(kHeaderLength + body.size());
    frame += static_cast<char>(body.size() >> 8);
    frame += static_cast<char>(body.size() & 0xFF);
    frame += body;

    std::size_t written = 0;
    while (written < frame.size()) {
        // MSG_NOSIGNAL: a peer that has gone away must cost an error code, not the process.
        const ssize_t sent = ::send(descriptor, frame.data() + written, frame.size() - written, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        written += static_cast<std::size_t>(sent);
    }
    return true;
}
