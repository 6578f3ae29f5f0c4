/*
 * Looks up request fields, turns an answer into its bytes on the wire and decodes percent escapes.
 * The lookups share one linear search and differ in how it compares names: headers ignore letter
 * case, query keys must match exactly. The parser stores what percentDecode returns, so the
 * lookups compare decoded keys.
 */
#include "server/web/HttpMessage.h"

#include "common/net/SameName.h"

namespace server {

namespace {
// -1 marks a character that is no hex digit, so that percentDecode can tell a broken escape from
// the digit 0.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The first match wins when a name repeats. The pointer leads into `fields` and must not outlive a
// change to it; null means absent, which is how has_header tells a missing header from an empty
// one.
const std::string* findField(const HttpRequest::Fields& fields, std::string_view name, bool anyCase) {
    for (const auto& [key, value] : fields)
        if (anyCase ? sameName(key, name) : key == name) return &value;
    return nullptr;
}
} // namespace

bool HttpRequest::has_header(std::string_view name) const {
    return findField(headers, name, true) != nullptr;
}

std::string HttpRequest::get_header_value(std::string_view name) const {
    const std::string* value = findField(headers, name, true);
    return value ? *value : std::string();
}

std::string HttpRequest::get_param_value(std::string_view key) const {
    const std::string* value = findField(params, key, false);
    return value ? *value : std::string();
}

void HttpResponse::set_content(std::string content, std::string_view type) {
    body = std::move(content);
    content_type = type;
}

std::string_view statusText(int status) {
    switch (status) {
    case 200: return "OK";
    case 303: return "See Other";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
    }
}

std::string serializeResponse(const HttpResponse& response, bool keepAlive, bool withBody) {
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + ' ';
    out += statusText(response.status);
    out += "\r\n";
    if (!response.content_type.empty()) out += "Content-Type: " + response.content_type + "\r\n";
    for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
    // Counted from the body even when it is left out below; an empty body still sends 0, so a
    // keep-alive peer knows where the answer ends.
    out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (withBody) out += response.body;
    return out;
}

// Decoded bytes are not looked at again: "%2541" gives "%41", and "%2B" stays a plus even in a
// query. On false, `out` holds what came before the broken escape.
bool percentDecode(std::string_view text, bool plusIsSpace, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+' && plusIsSpace) {
            out += ' ';
        } else if (c != '%') {
            out += c;
        } else {
            // Both digits must lie inside the text: for "%41", i + 2 is 2, below the size 3, and 4
            // * 16 + 1 makes 65, 'A'.
            const int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
            const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
            if (low < 0) return false;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        }
    }
    return true;
}

} // namespace server
