/*
 * Puts a body's length before it, high byte first: 300 gives 0x01 0x2C.
 */
#include "common/net/Frame.h"

bool appendFrame(std::string& out, std::string_view body) {
    if (body.size() > kMaxFrameBodyLength) return false;
    out += static_cast<char>(body.size() >> 8);
    out += static_cast<char>(body.size() & 0xFF);
    out += body;
    return true;
}
