/*
 * Builds each message as a whole line before writing it to stderr, and shortens long text at a
 * UTF-8 character boundary.
 */
#include "engine/platform/Diagnostics.h"

#include <cerrno>
#include <cstdio>

namespace engine::diagnostics {

namespace {

void writeLine(std::string_view kind, std::string_view message) {
    std::string line = program_invocation_short_name;
    line += ": ";
    line += kind;
    line += message;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

bool continuesCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

void error(std::string_view message) {
    writeLine("", message);
}

void warning(std::string_view message) {
    writeLine("warning: ", message);
}

std::string shortened(std::string_view input, std::size_t maxBytes) {
    if (input.size() <= maxBytes) return std::string(input);
    std::size_t end = maxBytes;
    // input[end] is the first byte dropped. If three-byte characters fill 42 bytes and maxBytes is
    // 40, byte 40 continues the one begun at 39, so 39 bytes stay. The dots come on top of
    // maxBytes.
    while (end > 0 && continuesCharacter(input[end]))
        --end;
    return std::string(input.substr(0, end)) + "...";
}

} // namespace engine::diagnostics
