#pragma once
// BaseSocket: the descriptor-level half of the game-server connection — the send lock, closing a
// descriptor and writing one length-prefixed frame.
//
// It does not connect, read or decode; SocketClient does. Nothing here runs callbacks. writeFrame may be
// called from any thread; callers serialise it with socketMutex so frames never interleave on a stream.

#include "common/net/Frame.h"
#include "engine/base/Ref.h"

#include <cstddef>
#include <mutex>
#include <string_view>

// Base of the socket client: the mutex that keeps frames from different threads apart.
class BaseSocket : public engine::Ref {
public:
    static constexpr std::size_t kHeaderLength = kFrameHeaderLength;
    static constexpr std::size_t kMaxBodyLength = kMaxFrameBodyLength;

    static void closeConnect(int descriptor);
    static bool error(int descriptor) { return descriptor < 0; }

    // Writes the header and the body from one freshly built block, with one send (a write that a
    // signal cuts short is finished, so a frame is never left half-written on the stream). False when
    // the body is too long to frame (nothing is written) or the write fails. Never raises SIGPIPE.
    static bool writeFrame(int descriptor, std::string_view body);

protected:
    // Held while a frame is built and written, while a connection is dropped, and during destruction.
    // Not recursive: nothing that runs under it may send or disconnect.
    std::mutex socketMutex;
};
