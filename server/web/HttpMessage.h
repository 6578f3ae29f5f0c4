#pragma once
// The web API's HTTP/1.1 request and answer, as the handlers see them. The accessors are named as
// cpp-httplib names them (get_header_value, get_param_value, body, status, set_content), so handler
// code reads the same against either and the tests' cpp-httplib peers look alike.
//
// Plain values: built on the server's loop thread, read by a handler on a worker thread, the answer
// handed back to the loop. No locking inside.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

// One whole request: its line, headers and body, already checked by the parser.
struct HttpRequest {
    using Fields = std::vector<std::pair<std::string, std::string>>;

    std::string method;      // as sent, e.g. "GET"
    std::string path;        // percent-decoded, without the query
    Fields params;           // the query's key=value pairs, decoded, in order
    Fields headers;          // names as sent (compared without letter case), values without outer blanks
    std::string body;        // Content-Length bytes, at most the server's body limit
    std::string remote_addr; // the peer's IP address as text ("127.0.0.1")
    bool keepAlive = true;   // the connection may carry another request after the answer

    bool has_header(std::string_view name) const;
    // The first header of that name, or "" when there is none.
    std::string get_header_value(std::string_view name) const;
    // The first query value of that key, or "" when there is none.
    std::string get_param_value(std::string_view key) const;
};

// What a handler answers: a status, and a body with its type (none by default).
struct HttpResponse {
    int status = 200;
    std::string body;
    std::string content_type;
    std::vector<std::pair<std::string, std::string>> headers; // more headers: our own text, never a peer's

    void set_content(std::string content, std::string_view type);
};

// The status line's words for the statuses the server answers ("Bad Request"); "Unknown" otherwise.
std::string_view statusText(int status);
// The bytes of `response` on the wire, "Connection: close" unless `keepAlive`. `withBody` false (an
// answer to HEAD) keeps the Content-Length but leaves the body out.
std::string serializeResponse(const HttpResponse& response, bool keepAlive, bool withBody = true);

// "%41+b" as "A b" (`plusIsSpace`, for a query) or "A+b" (a path) into `out`; false when an escape is
// broken ("%4", "%zz").
bool percentDecode(std::string_view text, bool plusIsSpace, std::string& out);

} // namespace server
