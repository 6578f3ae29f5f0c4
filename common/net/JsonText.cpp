/*
 * Escapes in one pass, byte by byte, appending straight to the caller's string without checking
 * that the text is valid UTF-8.
 */
#include "common/net/JsonText.h"

#include <cstdio>

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    // Unsigned, since where char is signed, UTF-8 bytes from 0x80 up would be negative and pass
    // the control-character test.
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}
