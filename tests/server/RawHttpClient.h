#pragma once
// RawHttpClient: one loopback TCP connection that writes whatever bytes a test gives it — a whole
// request, half of one, headers without end — and reads the server's answers back as they are, for
// the web transport's tests. Blocking, with a time limit on every wait; the test's thread only.
//
//   RawHttpClient client(port);
//   client.send("GET /x HTTP/1.1\r\nHost: a\r\n\r\n");
//   EXPECT_EQ(statusOf(client.readAnswer()), 200);

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace servertest {

// One raw connection to 127.0.0.1.
class RawHttpClient {
public:
    static constexpr std::chrono::milliseconds kLimit{30000}; // a safety net, not a measure

    explicit RawHttpClient(int port);
    ~RawHttpClient();
    RawHttpClient(const RawHttpClient&) = delete;
    RawHttpClient& operator=(const RawHttpClient&) = delete;

    // False once the server has closed or reset the connection.
    bool send(std::string_view bytes);
    // The next whole answer (its head and Content-Length body), or nothing when the connection ends
    // or the limit passes first.
    std::optional<std::string> readAnswer(std::chrono::milliseconds limit = kLimit);
    // True once the server has ended the connection; what it sent meanwhile is kept in unread().
    bool waitClosed(std::chrono::milliseconds limit = kLimit);
    // Whether bytes or the end have come, without waiting.
    bool readable() const;
    // What has come and was not taken as an answer.
    const std::string& unread() const { return buffer_; }

private:
    bool readSome(std::chrono::steady_clock::time_point deadline);

    int socket_ = -1;
    std::string buffer_;
    bool ended_ = false;
};

// A plain GET of `target` with a Host header.
std::string getRequest(std::string_view target, std::string_view extraHeaders = "");
// The status of an answer ("HTTP/1.1 408 ..." is 408); 0 for nothing.
int statusOf(const std::optional<std::string>& answer);
// The body of an answer, "" for nothing.
std::string bodyOf(const std::optional<std::string>& answer);

} // namespace servertest
