/*
 * Drives bot players through logins, shopping and matches against a server on loopback, and
 * tallies latencies, errors and disagreements between seats. Each chunk read is split into events;
 * an event first settles a pending request, then feeds the match view, then the bot mind, whose
 * next due request arms the player's timer. Requests go out through a per-player queue. Once
 * enough matches have ended or time is up, players log out as they leave their matches, and the
 * loop stops when the last socket closes or a second deadline passes.
 */
#include "bench/load/GameLoad.h"

#include "common/net/Frame.h"
#include "common/net/MessageCodec.h"
#include "common/net/RecvStream.h"
#include "server/bot/BotPlayer.h"

#include <algorithm>
#include <asio.hpp>
#include <deque>
#include <iostream>
#include <map>
#include <memory>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::size_t kReadBytes = 4096;
constexpr int kLoginAnswer = -1; // the state map "s" answers a login
constexpr auto kStopGrace = 15s; // beyond a match's length, for the last matches to end and everyone to leave

// What one seat saw of one match, for the comparison with the other seat.
struct MatchView {
    std::vector<std::string> taken;  // 205 data, both seats, in order
    std::vector<std::string> points; // 206 and 207 data
    std::string end;                 // 209 data
};

// A request waiting for its answer. It is matched by event code and, where asked, by seat, since
// the protocol events read here carry no request id.
struct Pending {
    int answer; // event code that answers it (kLoginAnswer: the state map)
    // True when the event must name this player's own seat in its first data element; the other
    // seat's event of the same code is then passed over.
    bool ownSeat;
    Clock::time_point sent;
    bool timed = true; // false: its answer may wait for the match's rules, not for the server's load
};

struct Player;

// The report, and what the run keeps until both seats of a match have ended it.
struct Totals {
    LoadReport report;
    std::map<std::string, MatchView> firstViews; // by match key, until the other seat's view comes
    // Entries stay after the comparison, so the size of this map is the number of matches ended.
    std::map<std::string, int> ends;             // match key -> seats that saw its end
};

// One simulated player: a socket, its frame splitter, its write queue, and the bot mind.
struct Player {
    // The parity of index picks the bot level and 1000 + index goes to the mind: index 7 gives
    // Hard and 1007. Two load processes with different ranges of firstSeed thus get different
    // minds.
    Player(asio::io_context& io, int index, std::string playerName, std::string playerToken, double pace)
        : socket(io), timer(io), name(std::move(playerName)), token(std::move(playerToken)),
          mind(name, index % 2 ? server::BotLevel::Hard : server::BotLevel::Easy, 1000u + index, pace) {}

    asio::ip::tcp::socket socket;
    asio::steady_timer timer;
    // Must stay declared before mind, which is built from the name member once playerName has been
    // moved into it.
    std::string name, token;
    server::BotPlayer mind;
    RecvStream stream;
    std::array<char, kReadBytes> readBuffer{};
    std::deque<std::string> queued;
    bool writing = false;
    bool open = false;
    // Set by logOut() and by fail(). From then on the mind gets no events, the timer sends
    // nothing, and the socket's closing is expected.
    bool loggingOut = false;
    bool inMatch = false;
    std::string room;
    // Counted from the last RoomNumber event; together with room it names a match the same way for
    // both seats.
    int matchesStarted = 0;
    MatchView view;
    // Oldest first, as send() appends and answer() searches from the front.
    std::deque<Pending> pending;
};

class LoadRun {
public:
    // The order of use is addPlayer() for everyone, then run() once, then report(). run() divides
    // the ramp by the number of players, so it needs them all beforehand.
    explicit LoadRun(const GameLoadSettings& settings) : settings_(settings), deadline_(io_) {}

    void addPlayer(std::string name, std::string token) {
        const int index = static_cast<int>(players_.size());
        players_.push_back(std::make_unique<Player>(io_, settings_.firstSeed + index, std::move(name),
                                                    std::move(token), settings_.pace));
    }

    void run() {
        started_ = Clock::now();
        const auto spacing =
            std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(settings_.rampSeconds)) /
            static_cast<long>(players_.size());
        for (std::size_t i = 0; i < players_.size(); ++i) {
            Player& player = *players_[i];
            // For 100 players and a ramp of 5 s, player 40 connects after 2 s. The same timer
            // later waits for the mind's requests.
            player.timer.expires_at(started_ + spacing * static_cast<long>(i));
            player.timer.async_wait([this, &player](const asio::error_code& error) {
                if (!error) connect(player);
            });
        }
        // Runs from the start of the ramp, so the ramp is part of the time limit.
        deadline_.expires_after(std::chrono::seconds(settings_.timeLimit));
        deadline_.async_wait([this](const asio::error_code& error) {
            if (!error) beginStop();
        });
        io_.run();
        finished_ = Clock::now();
    }

    LoadReport report() const {
        LoadReport report = totals_.report;
        report.rounds = rounds();
        report.seconds = std::chrono::duration<double>(finished_ - started_).count();
        return report;
    }

private:
    long rounds() const { return static_cast<long>(totals_.ends.size()); }

    void connect(Player& player) {
        // A player whose turn in the ramp comes after the stop began stays away.
        if (stopping_) return;
        // Counts connects under way, so that closed() does not stop the loop while one may still
        // open.
        ++connecting_;
        const asio::ip::tcp::endpoint endpoint(asio::ip::address_v4::loopback(),
                                               static_cast<unsigned short>(settings_.port));
        player.socket.async_connect(endpoint, [this, &player](const asio::error_code& error) {
            --connecting_;
            if (error) return fail(player, "connect: " + error.message());
            player.open = true;
            ++open_;
            asio::error_code ignored;
            player.socket.set_option(asio::ip::tcp::no_delay(true), ignored);
            send(player, server::loginBody(player.name, player.token));
            read(player);
        });
    }

    void read(Player& player) {
        player.socket.async_read_some(asio::buffer(player.readBuffer),
                                      [this, &player](const asio::error_code& error, std::size_t count) {
                                          if (error) return closed(player);
                                          player.stream.append(player.readBuffer.data(), count);
                                          player.stream.onRecvData([&](std::string_view body) {
                                              onBody(player, body);
                                              return true;
                                          });
                                          // The events may have changed what the mind wants next,
                                          // so the wait is set again after each chunk.
                                          arm(player);
                                          // Also runs after fail() has closed the socket: the read
                                          // then completes with an error and leads to closed(),
                                          // which brings open_ down.
                                          read(player);
                                      });
    }

    void onBody(Player& player, std::string_view body) {
        const auto now = Clock::now();
        const MessageDocument event = msgToJSON(body.data(), body.size());
        if (event.parseFailed()) return fail(player, "undecodable event");
        if (event.HasMember("c")) return fail(player, "error " + serializeJson(event));
        // Must come before observe(), which at a match's end drops the requests still pending from
        // that match; an answer arriving now has to be settled first. It also compares with the
        // seat the mind held before this event.
        answer(player, event, now);
        observe(player, event);
        // observe() may have logged the player out at the match's end, in which case the mind is
        // no longer asked to go on.
        if (!player.loggingOut) player.mind.onEvent(event, now);
        if (player.mind.gone() && !player.loggingOut) logOut(player); // the competitor left
    }

    // The oldest pending request this event answers.
    void answer(Player& player, const rapidjson::Value& event, Clock::time_point now) {
        // An event with an integer "r" is matched by that code, one without it but with "s" as the
        // login answer, and one with neither answers nothing.
        int code = kLoginAnswer;
        std::optional<int> seat;
        if (event.HasMember("r") && event["r"].IsInt()) {
            code = event["r"].GetInt();
            if (event.HasMember("d") && event["d"].IsArray() && !event["d"].Empty() && event["d"][0].IsInt())
                seat = event["d"][0].GetInt();
        } else if (!event.HasMember("s")) {
            return;
        }
        for (auto it = player.pending.begin(); it != player.pending.end(); ++it) {
            // A shot is entered under ShotMissed but may just as well be answered by ShotCatch, so
            // both codes settle it.
            const bool codeFits = it->answer == code || (it->answer == int(EventCode::ShotMissed) &&
                                                         code == int(EventCode::ShotCatch));
            if (!codeFits || (it->ownSeat && seat != player.mind.seat())) continue;
            const double milliseconds = std::chrono::duration<double, std::milli>(now - it->sent).count();
            if (it->timed) {
                // Kept under the code that was waited for, so a shot that caught something is also
                // filed under ShotMissed.
                totals_.report.latencies[it->answer].push_back(milliseconds);
            } else {
                totals_.report.untimed += 1;
            }
            // Erasing invalidates the iterator, so the search ends here, and one event settles at
            // most one request.
            player.pending.erase(it);
            return;
        }
    }

    // Keeps what the seat saw of the match, and compares it with the other seat's at the end.
    void observe(Player& player, const rapidjson::Value& event) {
        if (!event.HasMember("r") || !event["r"].IsInt()) return;
        const auto code = static_cast<EventCode>(event["r"].GetInt());
        // The data is kept as serialized text, so seats agree only if the values and their order
        // are the same.
        const std::string data = event.HasMember("d") ? serializeJson(event["d"]) : "";
        switch (code) {
        // A new room restarts the count for both seats, so the second match in it has a key ending
        // in "#2" whichever seat reports it.
        case EventCode::RoomNumber:
            player.room = data;
            player.matchesStarted = 0;
            return;
        case EventCode::MatchStart:
            player.inMatch = true;
            player.matchesStarted += 1;
            // Starts clean, since matchEnded() may have moved the last view away or left it
            // filled.
            player.view = {};
            return;
        case EventCode::ShotCatch:
            player.view.taken.push_back(data);
            return;
        // Both kinds share one list, so their order relative to each other is compared too.
        case EventCode::Points:
        case EventCode::BagItem:
            player.view.points.push_back(data);
            return;
        case EventCode::MatchEnd:
            return matchEnded(player, data);
        default:
            return;
        }
    }

    void matchEnded(Player& player, const std::string& data) {
        // Cleared before beginStop() can run below, which logs out just those players not in a
        // match.
        player.inMatch = false;
        // A shot or a call sent as the match ended is ignored by the server: never answered.
        const auto before = player.pending.size();
        // Only requests answered by codes from MatchSetup up are dropped; others keep waiting
        // across the match's end. If 3 were pending and 1 is kept, unanswered grows by 2.
        std::erase_if(player.pending,
                      [](const Pending& item) { return item.answer >= int(EventCode::MatchSetup); });
        totals_.report.unanswered += static_cast<long>(before - player.pending.size());
        player.view.end = data;
        const std::string key = player.room + "#" + std::to_string(player.matchesStarted);
        // The first seat to end a match stores its view; the second compares with it and frees it.
        // A match whose other seat never ends it counts as a round but not as compared.
        const int seen = ++totals_.ends[key];
        if (seen == 1) {
            totals_.firstViews[key] = std::move(player.view);
        } else {
            const MatchView& first = totals_.firstViews[key];
            totals_.report.compared += 1;
            if (first.taken != player.view.taken || first.points != player.view.points ||
                first.end != player.view.end) {
                totals_.report.inconsistent += 1;
                std::cerr << "inconsistent match " << key << "\n";
            }
            totals_.firstViews.erase(key);
        }
        // The last round counts as soon as one seat has ended it. The other seat is still in the
        // match then and logs out through the next line when its own end arrives.
        if (rounds() >= settings_.rounds) beginStop();
        if (stopping_) logOut(player);
    }

    void send(Player& player, std::string body) {
        const MessageDocument request = msgToJSON(body.data(), body.size());
        // The body is decoded again to learn which event will answer it. Requests without a case
        // here, and without an "o" for the login, are counted and sent but not waited for.
        const int code = request.HasMember("r") && request["r"].IsInt() ? request["r"].GetInt() : 0;
        const auto now = Clock::now();
        switch (static_cast<RequestCode>(code)) {
        case RequestCode::ShoppingDone:
            player.pending.push_back({int(EventCode::ShoppingResult), false, now});
            break;
        case RequestCode::Ready:
            player.pending.push_back({int(EventCode::PlayerReady), true, now});
            break;
        case RequestCode::Shopping:
            player.pending.push_back({int(EventCode::PlayerShopping), true, now});
            break;
        // At the default pace of 0.1 the entry is untimed, so the answer adds to untimed and not
        // to the latencies.
        case RequestCode::Shoot:
            // Sped up, a player sends its pulled before an honest hook could be back; the referee holds
            // that pulled until then, and answers the shot sent behind it only then.
            player.pending.push_back({int(EventCode::ShotMissed), true, now, settings_.pace >= 1.0});
            break;
        case RequestCode::Emotion:
            player.pending.push_back({int(EventCode::Emotion), true, now});
            break;
        case RequestCode::RequestLeftObjs:
            player.pending.push_back({int(EventCode::ObjectsLeft), false, now});
            break;
        default:
            if (request.HasMember("o")) player.pending.push_back({kLoginAnswer, false, now});
            break;
        }
        totals_.report.requests += 1;
        std::string frame;
        appendFrame(frame, body);
        player.queued.push_back(std::move(frame));
        if (!player.writing) write(player);
    }

    void write(Player& player) {
        if (player.queued.empty()) {
            player.writing = false;
            return;
        }
        player.writing = true;
        // One write at a time, from a string that stays at the front of the queue until it is
        // sent. An error ends the writing without being counted here.
        asio::async_write(player.socket, asio::buffer(player.queued.front()),
                          [this, &player](const asio::error_code& error, std::size_t) {
                              if (error) {
                                  player.writing = false;
                                  return;
                              }
                              player.queued.pop_front();
                              write(player);
                          });
    }

    // Waits for the mind's next request.
    void arm(Player& player) {
        if (player.loggingOut || !player.open) return;
        const auto due = player.mind.nextDue();
        if (!due) return;
        // Setting the expiry cancels the wait before it, whose handler gets an error and returns,
        // so repeated calls do not pile up waits.
        player.timer.expires_at(*due);
        player.timer.async_wait([this, &player](const asio::error_code& error) {
            if (error || player.loggingOut || !player.open) return;
            // Several requests may have come due together; they are sent in the order the mind
            // gives them.
            for (std::string& body : player.mind.takeDue(Clock::now()))
                send(player, std::move(body));
            arm(player);
        });
    }

    void logOut(Player& player) {
        // Makes repeated calls harmless: matchEnded() can get here twice, through beginStop() and
        // directly.
        if (player.loggingOut || !player.open) return;
        player.loggingOut = true;
        player.timer.cancel();
        // The socket stays open after this; the player is done when its read ends and closed()
        // runs.
        send(player, server::requestBody(RequestCode::LogOut));
    }

    // From the last round (or the time limit) on, each player logs out once it is not in a match.
    void beginStop() {
        if (stopping_) return;
        stopping_ = true;
        for (auto& player : players_)
            if (!player->inMatch) logOut(*player);
        // Replaces the time limit, if that is still running, by a limit on the leaving: with
        // matchSeconds 3 it is 18 s. The handler of the old wait gets an error and does nothing.
        deadline_.expires_after(std::chrono::seconds(settings_.matchSeconds) + kStopGrace);
        deadline_.async_wait([this](const asio::error_code& error) {
            if (error) return;
            for (auto& player : players_) {
                asio::error_code ignored;
                if (player->open) player->socket.close(ignored);
            }
            io_.stop();
        });
    }

    void closed(Player& player) {
        if (!player.open) return;
        player.open = false;
        player.timer.cancel();
        // Requests left at the end of the connection will get no answer any more.
        totals_.report.unanswered += static_cast<long>(player.pending.size());
        // open is already false here, so fail() only counts the error and does not close the
        // socket again.
        if (!player.loggingOut) fail(player, "closed by the server");
        // Zero open players alone is not the end: during the ramp more may still come, so the stop
        // must have begun and no connect be under way.
        if (--open_ == 0 && connecting_ == 0 && stopping_) {
            deadline_.cancel();
            io_.stop();
        }
    }

    void fail(Player& player, const std::string& what) {
        totals_.report.errors += 1;
        totals_.report.errorKinds.emplace(what, player.name);
        // Marking the player as logging out keeps the closing that follows from being counted as a
        // second error. After a failed connect open is false, so only the count changes.
        if (player.open && !player.loggingOut) {
            player.loggingOut = true;
            asio::error_code ignored;
            player.socket.close(ignored);
        }
    }

    GameLoadSettings settings_;
    // Declared before the deadline and the players, so it outlives their timers and sockets.
    asio::io_context io_;
    asio::steady_timer deadline_;
    std::vector<std::unique_ptr<Player>> players_;
    std::size_t connecting_ = 0;
    std::size_t open_ = 0;
    bool stopping_ = false;
    Totals totals_;
    Clock::time_point started_, finished_;
};

} // namespace

LoadReport playGameLoad(const GameLoadSettings& settings,
                        const std::vector<std::pair<std::string, std::string>>& accounts) {
    LoadRun run(settings);
    for (const auto& [name, token] : accounts)
        run.addPlayer(name, token);
    run.run();
    return run.report();
}

} // namespace bench
