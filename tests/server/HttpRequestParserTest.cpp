// The web transport's request parser: what it takes, what it refuses with which status, and that
// the same bytes give the same request whether they come at once or one at a time.

#include "server/web/HttpRequestParser.h"

#include <gtest/gtest.h>

namespace {

using server::HttpRequest;
using server::HttpRequestParser;
using State = HttpRequestParser::State;

// Small enough for short inputs to pass each limit; the refusal cases below depend on these
// values, such as a Content-Length of 9 against 8 body bytes.
constexpr HttpRequestParser::Limits kLimits{256, 4, 8}; // head bytes, headers, body bytes

struct Parsed {
    State state = State::Head;
    int failure = 0;
    // Bytes the parser took, which can be fewer than it was offered: what follows a complete
    // request is not counted.
    std::size_t used = 0;
    HttpRequest request;
};

// Feeds `bytes` in pieces of `piece` bytes (0: all at once) until the parser stops taking them.
Parsed parse(std::string_view bytes, std::size_t piece = 0) {
    HttpRequestParser parser(kLimits);
    Parsed out;
    // Input that runs out first leaves the state as it was, neither Complete nor Failed. The loop
    // relies on feed() taking at least one byte per call until then; a return of 0 would repeat
    // the same piece forever.
    while (out.used < bytes.size() && parser.state() != State::Complete && parser.state() != State::Failed) {
        const std::size_t size = piece == 0 ? bytes.size() : piece;
        out.used += parser.feed(bytes.substr(out.used, size));
    }
    out.state = parser.state();
    out.failure = parser.failure();
    // The request is taken on success alone; after a failure or an unfinished input it stays
    // default-made.
    if (out.state == State::Complete) out.request = parser.take();
    return out;
}

TEST(HttpRequestParserTest, ATakenRequestKeepsItsPartsWholeOrPieceByPiece) {
    // One request covering the decoding rules: %67 is a g in the path, + and %20 are both spaces
    // in the query, a parameter may lack a value or a name, and blanks around a header value go
    // while the one inside stays.
    const std::string bytes = "POST /v1/id/re%67/?command=9&acc=a%20b+c&flag&=x HTTP/1.1\r\n"
                              "Host: 127.0.0.1\r\nsignature: \t tok en \r\nContent-Length: 5\r\n\r\nhelloGET /next";
    // Single bytes split every token and even CR from LF. Fed whole, the parser is also handed the
    // start of the next request and must leave its 9 bytes, "GET /next".
    for (const std::size_t piece : {0, 1, 7}) {
        const Parsed parsed = parse(bytes, piece);
        ASSERT_EQ(parsed.state, State::Complete) << "pieces of " << piece;
        EXPECT_EQ(parsed.used, bytes.size() - 9) << "the next request's bytes are left";
        const HttpRequest& request = parsed.request;
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/v1/id/reg/");
        EXPECT_EQ(request.get_param_value("command"), "9");
        EXPECT_EQ(request.get_param_value("acc"), "a b c");
        EXPECT_EQ(request.get_param_value("flag"), "");
        // A missing parameter reads the same as one without a value, so get_param_value() alone
        // cannot tell them apart.
        EXPECT_EQ(request.get_param_value("missing"), "");
        EXPECT_EQ(request.get_header_value("SIGNATURE"), "tok en");
        EXPECT_TRUE(request.has_header("content-length"));
        EXPECT_EQ(request.body, "hello");
        EXPECT_TRUE(request.keepAlive);
    }
}

TEST(HttpRequestParserTest, RefusedRequestsGetTheirStatus) {
    const std::string many = "GET / HTTP/1.1\r\nHost: a\r\nA: 1\r\nB: 1\r\nC: 1\r\nD: 1\r\n\r\n"; // five headers
    // Bad syntax is 400, a body over the limit 413, too large a head 431, any Transfer-Encoding
    // 501, even beside a Content-Length, and other versions 505. A length too big for 64 bits must
    // still end as 413, not wrap round to a small one. Two of the 431 cases have no blank line:
    // the head limit has to act before the head is complete.
    const std::pair<std::string, int> cases[] = {
        {"GET /\r\nHost: a\r\n\r\n", 400},
        {"GET  / HTTP/1.1\r\nHost: a\r\n\r\n", 400},
        {"GET x HTTP/1.1\r\nHost: a\r\n\r\n", 400},
        {"G(T / HTTP/1.1\r\nHost: a\r\n\r\n", 400},
        {"GET /a\x01 HTTP/1.1\r\nHost: a\r\n\r\n", 400},
        {"GET / HTTP/1.1 \r\nHost: a\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\n\r\n", 400}, // HTTP/1.1 needs a Host
        {"GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: a\r\nNo colon\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost : a\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: a\r\n folded\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: a\rb\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: a\x7f\r\n\r\n", 400},
        {"GET /?a=%zz HTTP/1.1\r\nHost: a\r\n\r\n", 400},
        {"GET /%4 HTTP/1.1\r\nHost: a\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nHost: a\r\nContent-Length: -1\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 2x\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc", 400},
        {"POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 9\r\n\r\n123456789", 413},
        {"POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 99999999999999999999999\r\n\r\n", 413},
        {many, 431},
        {"GET /" + std::string(300, 'a') + " HTTP/1.1\r\n", 431},
        {"GET / HTTP/1.1\r\nHost: a\r\nX: " + std::string(300, 'a'), 431}, // headers without end
        {"POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 501},
        {"POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\nTransfer-Encoding: gzip\r\n\r\nabc", 501},
        {"GET / HTTP/2.0\r\nHost: a\r\n\r\n", 505},
        {"GET / HTTP/1.2\r\nHost: a\r\n\r\n", 505},
    };
    for (const auto& [bytes, status] : cases) {
        const Parsed parsed = parse(bytes);
        EXPECT_EQ(parsed.state, State::Failed) << bytes;
        EXPECT_EQ(parsed.failure, status) << bytes;
        // The status must not depend on how the bytes arrive. A parser that never failed would
        // give 0 here, so this also catches a request wrongly accepted.
        EXPECT_EQ(parse(bytes, 1).failure, status) << "byte by byte: " << bytes;
    }
}

TEST(HttpRequestParserTest, LimitsHoldExactlyAtTheirEdge) {
    const std::string line = "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 8\r\nX: ";
    // The line is 48 bytes, so fill is 256 - 48 - 4 = 204 and the head comes to exactly 256 with
    // its closing blank line counted. One more v makes 257, which is refused.
    const std::size_t fill = kLimits.maxHeadBytes - line.size() - 4; // "\r\n\r\n" ends the head
    const std::string atLimit = line + std::string(fill, 'v') + "\r\n\r\n12345678";
    for (const std::size_t piece : {0, 1, 5}) {
        EXPECT_EQ(parse(atLimit, piece).state, State::Complete) << "a head of exactly the limit, pieces " << piece;
        EXPECT_EQ(parse(line + std::string(fill + 1, 'v') + "\r\n\r\n", piece).failure, 431) << piece;
    }
    EXPECT_EQ(parse(atLimit).request.body, "12345678") << "a body of exactly the limit";
    EXPECT_EQ(parse("GET / HTTP/1.1\r\nHost: a\r\nA: 1\r\nB: 1\r\nC: 1\r\n\r\n").state, State::Complete)
        << "as many headers as allowed";
}

TEST(HttpRequestParserTest, KeepAliveFollowsTheVersionAndTheConnectionHeader) {
    // HTTP/1.1 stays open unless told to close, HTTP/1.0 the reverse. The Connection value is a
    // list compared without regard to case, so CLOSE counts after another token. The 1.0 cases
    // also show that a Host is required of 1.1 alone.
    const std::pair<const char*, bool> cases[] = {
        {"GET / HTTP/1.1\r\nHost: a\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nHost: a\r\nConnection: Upgrade, CLOSE\r\n\r\n", false},
        {"GET / HTTP/1.0\r\n\r\n", false},
        {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", true},
    };
    for (const auto& [bytes, keepAlive] : cases) {
        const Parsed parsed = parse(bytes);
        ASSERT_EQ(parsed.state, State::Complete) << bytes;
        EXPECT_EQ(parsed.request.keepAlive, keepAlive) << bytes;
    }
}

TEST(HttpRequestParserTest, BareLineFeedsAndBlankLinesBeforeARequestAreTaken) {
    const Parsed parsed = parse("\r\n\nGET /a HTTP/1.1\nHost: a\n\n");
    ASSERT_EQ(parsed.state, State::Complete);
    EXPECT_EQ(parsed.request.path, "/a");
    EXPECT_EQ(parsed.request.get_header_value("host"), "a");
}

TEST(HttpRequestParserTest, TheNextRequestStartsClean) {
    // One parser serves both requests here, unlike parse(), which makes a new one each time.
    HttpRequestParser parser(kLimits);
    const std::string first = "POST /a?x=1 HTTP/1.1\r\nHost: a\r\nConnection: close\r\nContent-Length: 2\r\n\r\nhi";
    ASSERT_EQ(parser.feed(first), first.size());
    ASSERT_EQ(parser.state(), State::Complete);
    // Taking the request is what readies the parser for the next one, even though the result is
    // dropped here.
    parser.take();
    EXPECT_FALSE(parser.started());
    parser.feed("GET /b HTTP/1.1\r\nHost: a\r\n\r\n");
    ASSERT_EQ(parser.state(), State::Complete);
    // The first request had a body, a parameter, three headers and a close; each check below would
    // show one of them carried over.
    const HttpRequest second = parser.take();
    EXPECT_EQ(second.path, "/b");
    EXPECT_EQ(second.body, "");
    EXPECT_EQ(second.get_param_value("x"), "");
    EXPECT_EQ(second.headers.size(), 1u);
    EXPECT_TRUE(second.keepAlive);
}

} // namespace
