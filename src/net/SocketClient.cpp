#include "net/SocketClient.h"

#include "common/net/RecvStream.h"
#include "engine/director/Director.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/Trace.h"

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {
constexpr std::size_t kReadBlock = 1024; // bytes a read asks for
constexpr int kMaxPort = 65535;

struct AddressListDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

// Resolves `host` (first IPv4 answer) and connects. Blocks: connection thread only.
bool connectTo(int descriptor, const std::string& host, int port) {
    if (port <= 0 || port > kMaxPort) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
    const std::unique_ptr<addrinfo, AddressListDeleter> answer(found);

    sockaddr_in address{};
    std::memcpy(&address, answer->ai_addr, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return ::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}
// The members of a decoded message as the fields of the "recv" trace event: numbers, texts and
// booleans as themselves, an array as its compact JSON text; a failed document is {"failed": true}.
std::vector<engine::TraceField> messageTraceFields(const MessageDocument& message) {
    std::vector<engine::TraceField> fields;
    if (message.parseFailed()) {
        fields.emplace_back("failed", true);
        return fields;
    }
    for (const auto& member : message.GetObject()) {
        std::string key(member.name.GetString(), member.name.GetStringLength());
        const rapidjson::Value& value = member.value;
        if (value.IsString())
            fields.emplace_back(std::move(key), std::string(value.GetString(), value.GetStringLength()));
        else if (value.IsInt())
            fields.emplace_back(std::move(key), value.GetInt());
        else if (value.IsBool())
            fields.emplace_back(std::move(key), value.GetBool());
        else if (value.IsNumber())
            fields.emplace_back(std::move(key), value.GetDouble());
        else
            fields.emplace_back(std::move(key), serializeJson(value));
    }
    return fields;
}

// Out of line: an untraced message then pays nothing for building the fields.
[[gnu::noinline]] void traceMessage(const MessageDocument& message) {
    engine::Trace::emit("recv", messageTraceFields(message));
}

} // namespace

// One connection attempt. The client holds it while it is the current connection; its thread holds it
// until the thread ends; the last holder closes the descriptor. So a descriptor number is never
// reused while a thread can still read from it.
struct SocketClient::Connection {
    explicit Connection(int descriptor) : fd(descriptor) {}
    ~Connection() { closeConnect(fd); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const int fd;
    bool connected = false;           // guarded by socketMutex: requests may be written
    std::atomic<bool> dropped{false}; // set under socketMutex; the receive thread reads it between messages
    RecvStream stream;                // the connection's thread only
};

// The count of running connection threads, kept apart from the client so that the last thing a thread
// does — counting itself out — touches nothing the client's destructor frees.
struct SocketClient::Threads {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0; // guarded by mutex
};

SocketClient* SocketClient::getInstance() {
    static SocketClient* const instance = [] {
        SocketClient* client = new SocketClient();
        client->retain(); // this reference is never given back
        return client;
    }();
    return instance;
}

SocketClient::SocketClient() : threads_(std::make_shared<Threads>()) {}

SocketClient::~SocketClient() {
    forgetConnection();
    std::unique_lock lock(threads_->mutex);
    threads_->idle.wait(lock, [this] { return threads_->running == 0; });
}

bool SocketClient::stop(std::chrono::milliseconds limit) {
    forgetConnection();
    return waitUntilStopped(limit);
}

void SocketClient::forgetConnection() {
    std::lock_guard lock(socketMutex);
    dropConnectionLocked();
}

bool SocketClient::waitUntilStopped(std::chrono::milliseconds limit) {
    std::unique_lock lock(threads_->mutex);
    return threads_->idle.wait_for(lock, limit, [this] { return threads_->running == 0; });
}

// The new current connection, or nothing when one is held already or no socket can be made.
std::shared_ptr<SocketClient::Connection> SocketClient::initClient() {
    std::lock_guard lock(socketMutex);
    if (current_) return nullptr;
    int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor == 0) {
        // 0 stands for "no connection"; move a socket that got it (stdin was closed) elsewhere.
        descriptor = ::fcntl(0, F_DUPFD_CLOEXEC, 1);
        ::close(0);
    }
    if (error(descriptor)) return nullptr;
    current_ = std::make_shared<Connection>(descriptor);
    socketHandle = descriptor;
    return current_;
}

bool SocketClient::connectServer(const std::string& host, int port) {
    std::shared_ptr<Connection> connection = initClient();
    if (!connection) return false;
    startConnection(std::move(connection), host, port);
    return true;
}

void SocketClient::startConnection(std::shared_ptr<Connection> connection, const std::string& host,
                                   int port) {
    std::shared_ptr<Threads> threads = threads_;
    {
        std::lock_guard lock(threads->mutex);
        ++threads->running;
    }
    try {
        // The thread's reference to the connection goes with runConnection, before it counts itself out.
        std::thread([this, connection, host, port, threads]() mutable {
            runConnection(std::move(connection), host, port);
            std::lock_guard lock(threads->mutex);
            if (--threads->running == 0) threads->idle.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        {
            std::lock_guard lock(threads->mutex);
            --threads->running;
        }
        // No thread to connect on: the attempt fails here, in the same order.
        if (settleAttempt(*connection, false)) {
            if (connectCallback) connectCallback(false);
            endConnection(*connection);
        }
    }
}

// Connection thread: "connection callback, then receive loop", or the failure path. What the callbacks
// post goes to the main thread through its queue's lane while this thread holds it (an older
// connection's thread still finishing may: then under the queue's lock, in the same order).
void SocketClient::runConnection(std::shared_ptr<Connection> connection, const std::string& host, int port) {
    const auto lane = engine::Director::getInstance().getMainThreadQueue().claimLane();
    const bool connected = connectTo(connection->fd, host, port);
    if (!settleAttempt(*connection, connected)) return; // dropped while connecting: already reported
    if (connectCallback) connectCallback(connected);
    if (connected) recvMessage(*connection);
    endConnection(*connection);
}

// False when the client dropped this connection while it was connecting.
bool SocketClient::settleAttempt(Connection& connection, bool connected) {
    std::lock_guard lock(socketMutex);
    if (current_.get() != &connection) return false;
    connection.connected = connected;
    return true;
}

// Receive thread: reads until the stream ends, fails, or the client drops the connection.
void SocketClient::recvMessage(Connection& connection) {
    connection.stream.reserveStartCapacity();
    std::array<char, kReadBlock> block;
    while (!connection.dropped) {
        const ssize_t count = ::recv(connection.fd, block.data(), block.size(), 0);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return;
        if (readCallback) readCallback(static_cast<std::size_t>(count));
        connection.stream.append(block.data(), static_cast<std::size_t>(count));
        connection.stream.onRecvData([&](std::string_view body) {
            if (connection.dropped) return false;
            onRecvMessage(body.data(), body.size());
            return true;
        });
    }
}

// The end of a connection's thread: the disconnect, unless the client has moved on already.
void SocketClient::endConnection(const Connection& connection) {
    std::lock_guard lock(socketMutex);
    if (current_.get() != &connection) return;
    if (lostCallback && connection.connected)
        lostCallback();
    else if (disconnectCallback)
        disconnectCallback();
    dropConnectionLocked();
}

void SocketClient::disconnect() {
    std::lock_guard lock(socketMutex);
    if (disconnectCallback) disconnectCallback();
    dropConnectionLocked();
}

void SocketClient::dropConnectionLocked() {
    socketHandle = 0;
    if (!current_) return;
    current_->dropped = true;
    ::shutdown(current_->fd, SHUT_RDWR); // wakes the receive thread; the server sees the end
    current_.reset();
}

bool SocketClient::isConnected() {
    std::lock_guard lock(socketMutex);
    return current_ && current_->connected;
}

bool SocketClient::sendMessage(std::string_view body) {
    if (socketHandle == 0) return false;
    std::lock_guard lock(socketMutex);
    if (!current_ || !current_->connected) return false;
    return writeFrame(current_->fd, body);
}

void SocketClient::onRecvMessage(const char* bytes, std::size_t length) {
    // This thread's document (a client has one receive thread per connection, and an old one may
    // still be finishing): decoded into again and again until a callback takes it.
    thread_local std::unique_ptr<MessageDocument> message;
    if (!message) message = std::make_unique<MessageDocument>();
    message->decode(bytes, length);
    // No members and no failure mark: an empty map, a map of skipped values, or not a map at all.
    if (!message->parseFailed() && message->MemberCount() == 0) return;
    if (engine::Trace::enabled()) traceMessage(*message);
    if (messageCallback) messageCallback(message);
}
