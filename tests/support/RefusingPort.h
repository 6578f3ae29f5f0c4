#pragma once
// RefusingPort: a loopback port where nothing listens, for a test whose connection must be refused.
// The port stays bound (never listening) for the object's life, so a test running beside it cannot
// be handed the same port and start listening there; a connect to it is refused at once.

namespace testsupport {

class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

} // namespace testsupport
