#pragma once
// HttpRequestParser: one HTTP/1.1 request at a time out of a connection's bytes, fed as they arrive in
// pieces of any size. The request is checked whole before anyone acts on it, and every part of it is
// bounded: the request line and headers together (the head) by maxHeadBytes, the headers by count,
// the body by maxBodyBytes and sent with Content-Length only. What it refuses, and the status to
// answer with:
//   400  a broken request line, header, Content-Length or query escape; HTTP/1.1 without one Host
//   413  a Content-Length over the body limit (the body is never read)
//   431  a head over its byte limit, or more headers than allowed
//   501  any Transfer-Encoding (chunked bodies are not taken)
//   505  an HTTP version other than 1.0 and 1.1
// Lines may end with CRLF or a bare LF; empty lines before the request line are passed over.
//
//   state     event                                          next
//   Head      bytes, no blank line yet, head within limit    Head
//   Head      head at its limit with no blank line           Failed (431)
//   Head      blank line; the head breaks a rule             Failed (its status)
//   Head      blank line; Content-Length 0 or none           Complete
//   Head      blank line; Content-Length n                   Body
//   Body      bytes, fewer than n so far                     Body
//   Body      the n-th byte                                  Complete
//   Complete  take()                                         Head (the next request)
//
// One connection's, on one thread; memory is at most the head limit plus the body limit.

#include "server/web/HttpMessage.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace server {

// Reads requests out of one connection's bytes.
class HttpRequestParser {
public:
    struct Limits {
        std::size_t maxHeadBytes = 16 * 1024; // the request line, the headers and the blank line
        std::size_t maxHeaders = 64;
        std::size_t maxBodyBytes = 4096;
    };
    enum class State { Head, Body, Complete, Failed };

    explicit HttpRequestParser(Limits limits) : limits_(limits) {}

    // Takes bytes up to the end of the current request (what follows is the next one's: feed it after
    // take()) and returns how many it took. Takes nothing once Complete or Failed.
    std::size_t feed(std::string_view bytes);
    State state() const { return state_; }
    // True once any byte of the current request has come.
    bool started() const { return state_ != State::Head || !head_.empty(); }
    // The status to answer a Failed request with.
    int failure() const { return failure_; }
    // The Complete request; the parser then waits for the next one.
    HttpRequest take();

private:
    std::size_t feedHead(std::string_view bytes);
    std::size_t feedBody(std::string_view bytes);
    std::size_t headEnd(std::size_t from) const;
    // 0, or the status that refuses the head.
    int parseHead(std::string_view head);
    int parseRequestLine(std::string_view line);
    int parseHeaderLine(std::string_view line);
    int checkFraming();
    int splitTarget(std::string_view target);
    void fail(int status);

    Limits limits_;
    State state_ = State::Head;
    std::string head_;
    std::size_t bodyLength_ = 0;
    int failure_ = 0;
    bool http11_ = true;
    HttpRequest request_;
};

} // namespace server
