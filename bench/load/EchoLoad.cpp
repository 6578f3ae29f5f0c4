/*
 * Plays a fixed-rate echo load over loopback and measures how long each frame takes to come back.
 * The run lays out all times up front: connects spread over the ramp, then one send per peer and
 * interval, each send planning the next. Every answer is matched to the oldest unanswered send
 * time of its peer, so the code relies on answers arriving in order. The run ends when nothing is
 * outstanding after sending stops, or at a deadline. Everything runs in handlers on one
 * io_context, so the shared counters need no locks.
 */
#include "bench/load/EchoLoad.h"

#include "common/net/Frame.h"
#include "common/net/RecvStream.h"
#include "server/game/Protocol.h"

#include <asio.hpp>
#include <deque>
#include <memory>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::size_t kReadBytes = 4096;
constexpr auto kAnswerGrace = 5s; // after the last frame, for the answers still on their way

// One connection: its socket, its frame splitter, and the send times of the frames not yet answered.
struct EchoPeer {
    explicit EchoPeer(asio::io_context& io) : socket(io), timer(io) {}

    // The handlers hold a plain reference to the peer, so it must keep its address for as long as
    // the loop runs; EchoRun therefore keeps peers behind unique_ptr.
    asio::ip::tcp::socket socket;
    // Serves first the delayed connect, then every send. The two never overlap, because sends are
    // scheduled only from the connect handler.
    asio::steady_timer timer;
    RecvStream stream;
    std::array<char, kReadBytes> readBuffer{};
    std::deque<Clock::time_point> sent;
    // Frames waiting to be written, the front one being in flight while writing is true.
    std::deque<std::string> queued;
    bool writing = false;
    bool open = false;
};

class EchoRun {
public:
    explicit EchoRun(const EchoLoadSettings& settings)
        : settings_(settings), body_(server::requestBody(RequestCode::Ready)), deadline_(io_) {
        appendFrame(frame_, body_);
        for (int i = 0; i < settings_.connections; ++i)
            peers_.push_back(std::make_unique<EchoPeer>(io_));
    }

    LoadReport run() {
        const auto started = Clock::now();
        const auto count = static_cast<long>(peers_.size());
        // With 100 connections and a ramp of 5 s the spacing is 50 ms, so peer 20 connects 1 s
        // after the start.
        const auto spacing =
            std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(settings_.rampSeconds)) / count;
        // Each peer sends once an interval; their phases spread the frames evenly in time.
        interval_ = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(double(count) / std::max(settings_.requestsPerSecond, 1e-3)));
        // No frame goes out during the ramp; a peer that connects early waits for its own phase
        // after it. With 100 connections at 50 requests a second the interval is 2 s, so peer 25
        // first sends 0.5 s after sendingFrom_.
        sendingFrom_ = started + std::chrono::seconds(settings_.rampSeconds);
        sendingUntil_ = sendingFrom_ + std::chrono::seconds(settings_.seconds);
        for (long i = 0; i < count; ++i) {
            EchoPeer& peer = *peers_[std::size_t(i)];
            peer.timer.expires_at(started + spacing * i);
            peer.timer.async_wait([this, &peer, i, count](const asio::error_code& error) {
                if (!error) connect(peer, sendingFrom_ + interval_ * i / count);
            });
        }
        // Bounds the run when answers stay away or a peer drops out, since outstanding_ then never
        // gets back to zero.
        deadline_.expires_at(sendingUntil_ + kAnswerGrace);
        deadline_.async_wait([this](const asio::error_code& error) {
            if (!error) finish();
        });
        io_.run();
        // The length of sending alone, without ramp or grace, so that requests over seconds gives
        // the rate offered.
        report_.seconds = settings_.seconds;
        return report_;
    }

private:
    void connect(EchoPeer& peer, Clock::time_point firstSend) {
        const asio::ip::tcp::endpoint endpoint(asio::ip::address_v4::loopback(),
                                               static_cast<unsigned short>(settings_.port));
        peer.socket.async_connect(endpoint, [this, &peer, firstSend](const asio::error_code& error) {
            if (error) return fail("connect: " + error.message());
            peer.open = true;
            asio::error_code ignored;
            peer.socket.set_option(asio::ip::tcp::no_delay(true), ignored);
            read(peer);
            // If the connect took longer than the wait for firstSend, the timer fires at once and
            // the peer is back on its plan with the next send.
            schedule(peer, firstSend);
        });
    }

    void schedule(EchoPeer& peer, Clock::time_point at) {
        if (at >= sendingUntil_) return;
        peer.timer.expires_at(at);
        peer.timer.async_wait([this, &peer, at](const asio::error_code& error) {
            if (error || !peer.open) return;
            send(peer);
            // Counts from the planned time, not from now, so a late timer does not push the later
            // sends back and the rate holds.
            schedule(peer, at + interval_);
        });
    }

    void send(EchoPeer& peer) {
        report_.requests += 1;
        // Taken when the frame is queued, so time spent behind an unfinished write counts as
        // latency.
        peer.sent.push_back(Clock::now());
        outstanding_ += 1;
        peer.queued.push_back(frame_);
        if (!peer.writing) write(peer);
    }

    void write(EchoPeer& peer) {
        // Called by send() when no write is running and by each finished write, which keeps a
        // single async_write per socket; two at once could mix their bytes. The front string stays
        // in the deque until its write is done, because asio only refers to it, and push_back on a
        // deque leaves it in place.
        if (peer.queued.empty()) {
            peer.writing = false;
            return;
        }
        peer.writing = true;
        asio::async_write(peer.socket, asio::buffer(peer.queued.front()),
                          [this, &peer](const asio::error_code& error, std::size_t) {
                              if (error) {
                                  peer.writing = false;
                                  return;
                              }
                              peer.queued.pop_front();
                              write(peer);
                          });
    }

    void read(EchoPeer& peer) {
        peer.socket.async_read_some(asio::buffer(peer.readBuffer),
                                    [this, &peer](const asio::error_code& error, std::size_t count) {
                                        if (error) return closed(peer);
                                        // One time for the whole chunk: frames that arrive
                                        // together share it, so handling the first does not
                                        // lengthen the latency of the next.
                                        const auto now = Clock::now();
                                        peer.stream.append(peer.readBuffer.data(), count);
                                        peer.stream.onRecvData([&](std::string_view body) {
                                            answered(peer, body, now);
                                            return true;
                                        });
                                        read(peer);
                                    });
    }

    void answered(EchoPeer& peer, std::string_view body, Clock::time_point now) {
        if (peer.sent.empty() || body != body_) return fail("an answer that is not the frame sent");
        // Code 0 stands for the echo frame, as there is only one kind here.
        report_.latencies[0].push_back(
            std::chrono::duration<double, std::milli>(now - peer.sent.front()).count());
        peer.sent.pop_front();
        // Before sendingUntil_ a zero is just a lull between sends. If the last answer comes
        // before that moment, the deadline ends the run instead.
        if (--outstanding_ == 0 && now >= sendingUntil_) finish();
    }

    void closed(EchoPeer& peer) {
        if (!peer.open) return;
        peer.open = false;
        if (!finishing_) fail("closed by the echo floor");
    }

    void fail(const std::string& what) {
        report_.errors += 1;
        // emplace keeps an existing entry, so a repeated error raises the count but adds no second
        // kind.
        report_.errorKinds.emplace(what, "echo");
    }

    void finish() {
        if (finishing_) return;
        // Set before the sockets close, so that closed() does not count the run's own closing as
        // an error.
        finishing_ = true;
        for (auto& peer : peers_) {
            report_.unanswered += static_cast<long>(peer->sent.size());
            asio::error_code ignored;
            peer->socket.close(ignored);
            peer->timer.cancel();
        }
        deadline_.cancel();
        io_.stop();
    }

    EchoLoadSettings settings_;
    std::string body_;
    std::string frame_;
    // Declared before the timer and the peers, so it is built first and destroyed last; their
    // sockets and timers need it alive.
    asio::io_context io_;
    asio::steady_timer deadline_;
    std::vector<std::unique_ptr<EchoPeer>> peers_;
    Clock::duration interval_{};
    Clock::time_point sendingFrom_, sendingUntil_;
    long outstanding_ = 0; // frames sent and not yet answered, over all peers
    bool finishing_ = false;
    LoadReport report_;
};

} // namespace

LoadReport playEchoLoad(const EchoLoadSettings& settings) {
    return EchoRun(settings).run();
}

} // namespace bench
