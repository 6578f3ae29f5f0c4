#include "net/BaseSocket.h"

#include <cerrno>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

void BaseSocket::closeConnect(int descriptor) {
    if (!error(descriptor)) ::close(descriptor);
}

bool BaseSocket::writeFrame(int descriptor, std::string_view body) {
    std::string frame;
    frame.reserve(kHeaderLength + body.size());
    if (!appendFrame(frame, body)) return false;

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
