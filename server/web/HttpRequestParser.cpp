/*
 * Collects a connection's bytes until a blank line ends the head, parses that head in one go, then
 * counts in the body. Parsing starts only on a complete head, so the line functions work on views
 * into head_ and copy what they keep into request_. Each of them returns 0 or the status that
 * refuses the request, and the first refusal ends the parse. checkFraming runs last because it
 * needs all the headers and the version; the body length it sets decides whether feed() goes on to
 * the body. take() must come before the next request is fed.
 */
#include "server/web/HttpRequestParser.h"

#include "common/net/SameName.h"

#include <algorithm>
#include <charconv>

namespace server {

namespace {
constexpr int kBadRequest = 400;
constexpr int kTooLarge = 413;
constexpr int kHeadTooLarge = 431;
constexpr int kNotImplemented = 501;
constexpr int kBadVersion = 505;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isTokenChar(unsigned char c) {
    if (isDigit(static_cast<char>(c))) return true;
    // Setting bit 0x20 folds capitals onto small letters ('A' 0x41 becomes 0x61), so one range
    // test covers both.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return isTokenChar(c); });
}

// Visible ASCII: what a request target may hold.
bool isVisible(std::string_view text) {
    // Bytes above ASCII fail whether char is signed (negative, so below ' ') or not (above 0x7f).
    return std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

// A header value's bytes: tabs, visible ASCII and spaces, and bytes above ASCII; no other control.
bool isFieldValue(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        // As a signed char, a byte above ASCII would be negative and fail the test against ' '.
        const auto byte = static_cast<unsigned char>(c);
        return byte == '\t' || (byte >= ' ' && byte != 0x7f);
    });
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Whether the comma-separated Connection header holds `option` ("close", "keep-alive").
bool listsOption(std::string_view list, std::string_view option) {
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        if (sameName(trimBlanks(list.substr(0, comma)), option)) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

// The next line of `text` without its LF or CRLF; false at the end or when a CR stands alone.
bool nextLine(std::string_view& text, std::string_view& line, bool& broken) {
    // Only the end of the text gives false. A CR left inside the line, as in "a\rb", is reported
    // through `broken` while the result is still true, so callers must test both.
    if (text.empty()) return false;
    const std::size_t lf = text.find('\n');
    line = text.substr(0, lf);
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    broken = line.find('\r') != std::string_view::npos;
    return true;
}
} // namespace

// One call may finish the head and go on into the body, hence the second test of state_. Bytes
// past the request are left to the caller: "GET / HTTP/1.1\r\nHost: a\r\n\r\nGET" takes 27 and
// leaves 3.
std::size_t HttpRequestParser::feed(std::string_view bytes) {
    std::size_t used = 0;
    if (state_ == State::Head) used += feedHead(bytes);
    if (state_ == State::Body) used += feedBody(bytes.substr(used));
    return used;
}

std::size_t HttpRequestParser::feedHead(std::string_view bytes) {
    const std::size_t before = head_.size();
    // In state Head, head_ is still below the limit, since reaching it without a blank line fails
    // the request; the subtraction therefore cannot wrap.
    head_.append(bytes.substr(0, limits_.maxHeadBytes - before));
    // The head ends at the first blank line after the request line's first byte; one that ends in the
    // new bytes may begin up to two bytes before them.
    const std::size_t lineStart = head_.find_first_not_of("\r\n");
    // Starting at lineStart keeps empty lines before the request from counting as the end.
    // Stepping back two catches a split ending: with LF CR at 98 and 99 and the last LF arriving
    // at 100, the search starts at 98 and finds the end at 101.
    const std::size_t end =
        lineStart == std::string::npos ? std::string::npos : headEnd(std::max(lineStart, before < 2 ? 0 : before - 2));
    if (end == std::string::npos) {
        // Tested only after the search, so a head whose blank line ends exactly at the limit is
        // accepted.
        if (head_.size() >= limits_.maxHeadBytes) fail(kHeadTooLarge);
        return head_.size() - before;
    }
    // Drops the bytes after the blank line; they are not in the returned count, so they are fed
    // again as the body or the next request.
    head_.resize(end);
    const int refused = parseHead(head_);
    if (refused != 0) {
        fail(refused);
    } else {
        state_ = bodyLength_ > 0 ? State::Body : State::Complete;
    }
    return end - before;
}

std::size_t HttpRequestParser::feedBody(std::string_view bytes) {
    // Never takes more than the body still lacks, so a pipelined request stays with the caller.
    const std::size_t taken = std::min(bytes.size(), bodyLength_ - request_.body.size());
    request_.body.append(bytes.substr(0, taken));
    if (request_.body.size() == bodyLength_) state_ = State::Complete;
    return taken;
}

// Just past the first blank line at or after `from` (LF LF or LF CR LF), or npos.
std::size_t HttpRequestParser::headEnd(std::size_t from) const {
    for (std::size_t lf = head_.find('\n', from); lf != std::string::npos; lf = head_.find('\n', lf + 1)) {
        if (lf + 1 < head_.size() && head_[lf + 1] == '\n') return lf + 2;
        if (lf + 2 < head_.size() && head_[lf + 1] == '\r' && head_[lf + 2] == '\n') return lf + 3;
    }
    return std::string::npos;
}

int HttpRequestParser::parseHead(std::string_view head) {
    std::string_view line;
    bool broken = false;
    // Skips leading empty lines. If nothing else follows, `line` is still empty and the head is
    // refused below.
    while (nextLine(head, line, broken) && line.empty() && !broken) {
    }
    if (broken || line.empty()) return kBadRequest;
    if (const int refused = parseRequestLine(line)) return refused;
    std::size_t count = 0;
    while (nextLine(head, line, broken) && !line.empty()) {
        if (broken) return kBadRequest;
        // With a limit of 64, the 64th header passes and the 65th is refused.
        if (++count > limits_.maxHeaders) return kHeadTooLarge;
        if (const int refused = parseHeaderLine(line)) return refused;
    }
    return checkFraming();
}

int HttpRequestParser::parseRequestLine(std::string_view line) {
    const std::size_t firstSpace = line.find(' ');
    // Without a first space this search starts at 0 and fails as well, so one test covers both.
    // The version is all that follows the second space; a third space therefore spoils its shape.
    const std::size_t secondSpace = line.find(' ', firstSpace == std::string_view::npos ? 0 : firstSpace + 1);
    if (secondSpace == std::string_view::npos) return kBadRequest;
    const std::string_view method = line.substr(0, firstSpace);
    const std::string_view target = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    const std::string_view version = line.substr(secondSpace + 1);
    if (!isToken(method) || target.empty() || target.front() != '/' || !isVisible(target)) return kBadRequest;
    // The shape is tested before the number: "HTTP/2.0" is well formed and gets 505, while
    // "HTTP/1.10" has nine characters and gets 400.
    const bool versionShape = version.size() == 8 && version.starts_with("HTTP/") && version[6] == '.' &&
                              isDigit(version[5]) && isDigit(version[7]);
    if (!versionShape) return kBadRequest;
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return kBadVersion;
    http11_ = version == "HTTP/1.1";
    request_.method = method;
    return splitTarget(target);
}

int HttpRequestParser::splitTarget(std::string_view target) {
    const std::size_t question = target.find('?');
    // Split first, decoded after: an escaped "%3F" stays in the path, and an escaped "%26" or
    // "%3D" stays inside its key or value. A plus becomes a space only in the query.
    if (!percentDecode(target.substr(0, question), false, request_.path)) return kBadRequest;
    if (question == std::string_view::npos) return 0;
    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query.remove_prefix(amp == std::string_view::npos ? query.size() : amp + 1);
        // "a=1&&b" gives a as "1" and b as "": empty pairs are skipped, and a key without "=" gets
        // an empty value.
        if (pair.empty()) continue;
        const std::size_t equals = pair.find('=');
        std::string key, value;
        if (!percentDecode(pair.substr(0, equals), true, key)) return kBadRequest;
        if (equals != std::string_view::npos && !percentDecode(pair.substr(equals + 1), true, value))
            return kBadRequest;
        request_.params.emplace_back(std::move(key), std::move(value));
    }
    return 0;
}

int HttpRequestParser::parseHeaderLine(std::string_view line) {
    // A line that starts with a blank would continue the one before (obsolete folding): refused.
    const std::size_t colon = line.find(':');
    // The name must be a token right up to the colon, so "Host : a" and a line starting with ":"
    // are refused too. Later colons belong to the value, as in "Host: a:80".
    if (colon == std::string_view::npos || !isToken(line.substr(0, colon))) return kBadRequest;
    const std::string_view value = trimBlanks(line.substr(colon + 1));
    if (!isFieldValue(value)) return kBadRequest;
    request_.headers.emplace_back(line.substr(0, colon), value);
    return 0;
}

// How the body is framed, and the rules on Host and keep-alive.
int HttpRequestParser::checkFraming() {
    std::size_t hosts = 0;
    bool lengthSeen = false;
    for (const auto& [name, value] : request_.headers) {
        if (sameName(name, "Transfer-Encoding")) return kNotImplemented;
        if (sameName(name, "Host")) ++hosts;
        if (!sameName(name, "Content-Length")) continue;
        std::size_t length = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
        // from_chars takes no sign or leading blank for an unsigned type and must use up the whole
        // value, so "+5", "12x" and "5, 5" are all refused.
        if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
            // Digits beyond what a size holds are too large, not broken.
            const bool allDigits = !value.empty() && std::all_of(value.begin(), value.end(), isDigit);
            return allDigits ? kTooLarge : kBadRequest;
        }
        // Repeated lengths must agree as numbers: "10" and "010" pass, "10" and "11" would leave
        // the body's end in doubt.
        if (lengthSeen && length != bodyLength_) return kBadRequest;
        lengthSeen = true;
        bodyLength_ = length;
    }
    if (hosts > 1 || (http11_ && hosts == 0)) return kBadRequest;
    if (bodyLength_ > limits_.maxBodyBytes) return kTooLarge;
    const std::string connection = request_.get_header_value("Connection");
    // HTTP/1.1 keeps the connection unless told "close"; HTTP/1.0 closes it unless asked for
    // "keep-alive".
    request_.keepAlive = http11_ ? !listsOption(connection, "close") : listsOption(connection, "keep-alive");
    return 0;
}

void HttpRequestParser::fail(int status) {
    state_ = State::Failed;
    failure_ = status;
}

HttpRequest HttpRequestParser::take() {
    HttpRequest request = std::move(request_);
    request_ = HttpRequest();
    std::string().swap(head_); // an idle connection keeps no head buffer
    state_ = State::Head;
    // checkFraming sets the length only when the header is present; left over, it would make a
    // following GET wait for a body.
    bodyLength_ = 0;
    http11_ = true;
    return request;
}

} // namespace server
