// bench_server_load: many simulated players in one process against one oremarsh-server that it starts
// itself on 127.0.0.1. Each player is a real protocol client on a real loopback socket, framed and
// decoded by the game's own codec, and played by the server's bot mind at a quicker pace; the server's
// match clock is sped up by its options. A few players register and log in through the web API; the
// others' accounts and tokens are written into the server's database before it starts (hashing ten
// thousand passwords would measure Argon2id, not the game server).
//
// It reports rounds played, requests per second, the time from a request to its answer (median, p99),
// errors, and the server's peak memory; at every match end both seats must have seen the same objects
// taken, the same points and the same end, and at the end the database's wins and losses must agree.
// Every loop is bounded by a count and by --time-limit; it stops by itself.
//
// One thread: every socket and timer is on one Asio loop.

#include "app/LocalServer.h"
#include "common/net/Frame.h"
#include "common/net/MessageCodec.h"
#include "common/net/RecvStream.h"
#include "server/bot/BotPlayer.h"
#include "server/store/Passwords.h"
#include "server/store/SqliteStore.h"

#include <algorithm>
#include <asio.hpp>
#include <charconv>
#include <cstdio>
#include <deque>
#include <fstream>
#include <httplib.h>
#include <iostream>
#include <map>
#include <memory>
#include <rapidjson/document.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::size_t kReadBytes = 4096;
constexpr int kLoginAnswer = -1; // the state map "s" answers a login
constexpr auto kStopGrace = 15s; // beyond a match's length, for the last matches to end and everyone to leave
constexpr const char* kPassword = "load-pass";

struct Options {
    int players = 1000;
    int rounds = 500;
    int matchSeconds = 3;
    double pace = 0.1;
    int timeLimit = 120; // seconds of play
    int webPlayers = 4;  // of them, registered and logged in through the web API
    int rampSeconds = 5; // players arrive evenly spread over this time
    std::string dataParent = "/tmp"; // the server's database goes into a new folder here
    std::string server = OREMARSH_SERVER_PROGRAM;
};

// What one seat saw of one match, for the comparison with the other seat.
struct MatchView {
    std::vector<std::string> taken;  // 205 data, both seats, in order
    std::vector<std::string> points; // 206 and 207 data
    std::string end;                 // 209 data
};

struct Pending {
    int answer; // event code that answers it (kLoginAnswer: the state map)
    bool ownSeat;
    Clock::time_point sent;
    bool timed = true; // false: its answer may wait for the match's rules, not for the server's load
};

struct Player;

// Everything the run counts.
struct Totals {
    std::vector<double> latencies;                 // milliseconds
    std::map<int, std::vector<double>> byAnswer;   // the same, by the answering event's code
    long requests = 0;
    long errors = 0;
    long unanswered = 0;
    long untimed = 0; // answered, but left out of the latencies
    long inconsistent = 0;
    long comparedMatches = 0;
    std::map<std::string, MatchView> firstViews; // by match key, until the other seat's view comes
    std::map<std::string, int> ends;             // match key -> seats that saw its end
    std::map<std::string, std::string> errorKinds;
};

std::optional<int> number(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        const auto read = number(value);
        if (name == "--server") options.server = value;
        else if (name == "--pace") options.pace = std::stod(value);
        else if (name == "--data") options.dataParent = value;
        else if (!read || *read < 0) return std::nullopt;
        else if (name == "--players") options.players = *read;
        else if (name == "--rounds") options.rounds = *read;
        else if (name == "--match-seconds") options.matchSeconds = *read;
        else if (name == "--time-limit") options.timeLimit = *read;
        else if (name == "--web-players") options.webPlayers = *read;
        else if (name == "--ramp-seconds") options.rampSeconds = *read;
        else return std::nullopt;
    }
    if (argc % 2 == 0 || options.players < 2 || options.players % 2 != 0) return std::nullopt;
    options.webPlayers = std::min(options.webPlayers, options.players);
    return options;
}

// One simulated player: a socket, its frame splitter, its write queue, and the bot mind.
struct Player {
    Player(asio::io_context& io, int index, std::string playerName, std::string playerToken, double pace)
        : socket(io), timer(io), name(std::move(playerName)), token(std::move(playerToken)),
          mind(name, index % 2 ? server::BotLevel::Hard : server::BotLevel::Easy, 1000u + index, pace) {}

    asio::ip::tcp::socket socket;
    asio::steady_timer timer;
    std::string name, token;
    server::BotPlayer mind;
    RecvStream stream;
    std::array<char, kReadBytes> readBuffer{};
    std::deque<std::string> queued;
    bool writing = false;
    bool open = false;
    bool loggingOut = false;
    bool inMatch = false;
    std::string room;
    int matchesStarted = 0;
    MatchView view;
    std::deque<Pending> pending;
};

class LoadRun {
public:
    LoadRun(const Options& options, int gamePort) : options_(options), port_(gamePort), deadline_(io_) {}

    void addPlayer(std::string name, std::string token) {
        const int index = static_cast<int>(players_.size());
        players_.push_back(std::make_unique<Player>(io_, index, std::move(name), std::move(token), options_.pace));
    }

    void run() {
        started_ = Clock::now();
        const auto spacing = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(options_.rampSeconds)) /
                             static_cast<long>(players_.size());
        for (std::size_t i = 0; i < players_.size(); ++i) {
            Player& player = *players_[i];
            player.timer.expires_at(started_ + spacing * static_cast<long>(i));
            player.timer.async_wait([this, &player](const asio::error_code& error) {
                if (!error) connect(player);
            });
        }
        deadline_.expires_after(std::chrono::seconds(options_.timeLimit));
        deadline_.async_wait([this](const asio::error_code& error) {
            if (!error) beginStop();
        });
        io_.run();
        finished_ = Clock::now();
    }

    Totals& totals() { return totals_; }
    double seconds() const { return std::chrono::duration<double>(finished_ - started_).count(); }
    long rounds() const { return static_cast<long>(totals_.ends.size()); }

private:
    void connect(Player& player) {
        if (stopping_) return;
        ++connecting_;
        const asio::ip::tcp::endpoint endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port_));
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
        player.socket.async_read_some(asio::buffer(player.readBuffer), [this, &player](const asio::error_code& error,
                                                                                      std::size_t count) {
            if (error) return closed(player);
            player.stream.append(player.readBuffer.data(), count);
            player.stream.onRecvData([&](std::string_view body) {
                onBody(player, body);
                return true;
            });
            arm(player);
            read(player);
        });
    }

    void onBody(Player& player, std::string_view body) {
        const auto now = Clock::now();
        const MessageDocument event = msgToJSON(body.data(), body.size());
        if (event.parseFailed()) return fail(player, "undecodable event");
        if (event.HasMember("c")) return fail(player, "error " + serializeJson(event));
        answer(player, event, now);
        observe(player, event);
        if (!player.loggingOut) player.mind.onEvent(event, now);
        if (player.mind.gone() && !player.loggingOut) logOut(player); // the competitor left
    }

    // The oldest pending request this event answers.
    void answer(Player& player, const rapidjson::Value& event, Clock::time_point now) {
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
            const bool codeFits = it->answer == code || (it->answer == int(EventCode::ShotMissed) &&
                                                         code == int(EventCode::ShotCatch));
            if (!codeFits || (it->ownSeat && seat != player.mind.seat())) continue;
            const double milliseconds = std::chrono::duration<double, std::milli>(now - it->sent).count();
            if (it->timed) {
                totals_.latencies.push_back(milliseconds);
                totals_.byAnswer[it->answer].push_back(milliseconds);
            } else {
                totals_.untimed += 1;
            }
            player.pending.erase(it);
            return;
        }
    }

    // Keeps what the seat saw of the match, and compares it with the other seat's at the end.
    void observe(Player& player, const rapidjson::Value& event) {
        if (!event.HasMember("r") || !event["r"].IsInt()) return;
        const auto code = static_cast<EventCode>(event["r"].GetInt());
        const std::string data = event.HasMember("d") ? serializeJson(event["d"]) : "";
        switch (code) {
        case EventCode::RoomNumber:
            player.room = data;
            player.matchesStarted = 0;
            return;
        case EventCode::MatchStart:
            player.inMatch = true;
            player.matchesStarted += 1;
            player.view = {};
            return;
        case EventCode::ShotCatch: player.view.taken.push_back(data); return;
        case EventCode::Points:
        case EventCode::BagItem: player.view.points.push_back(data); return;
        case EventCode::MatchEnd: return matchEnded(player, data);
        default: return;
        }
    }

    void matchEnded(Player& player, const std::string& data) {
        player.inMatch = false;
        // A shot or a call sent as the match ended is ignored by the server: never answered.
        const auto before = player.pending.size();
        std::erase_if(player.pending, [](const Pending& item) { return item.answer >= int(EventCode::MatchSetup); });
        totals_.unanswered += static_cast<long>(before - player.pending.size());
        player.view.end = data;
        const std::string key = player.room + "#" + std::to_string(player.matchesStarted);
        const int seen = ++totals_.ends[key];
        if (seen == 1) {
            totals_.firstViews[key] = std::move(player.view);
        } else {
            const MatchView& first = totals_.firstViews[key];
            totals_.comparedMatches += 1;
            if (first.taken != player.view.taken || first.points != player.view.points || first.end != player.view.end) {
                totals_.inconsistent += 1;
                std::cerr << "inconsistent match " << key << "\n";
            }
            totals_.firstViews.erase(key);
        }
        if (rounds() >= options_.rounds) beginStop();
        if (stopping_) logOut(player);
    }

    void send(Player& player, std::string body) {
        const MessageDocument request = msgToJSON(body.data(), body.size());
        const int code = request.HasMember("r") && request["r"].IsInt() ? request["r"].GetInt() : 0;
        const auto now = Clock::now();
        switch (static_cast<RequestCode>(code)) {
        case RequestCode::ShoppingDone: player.pending.push_back({int(EventCode::ShoppingResult), false, now}); break;
        case RequestCode::Ready: player.pending.push_back({int(EventCode::PlayerReady), true, now}); break;
        case RequestCode::Shopping: player.pending.push_back({int(EventCode::PlayerShopping), true, now}); break;
        case RequestCode::Shoot:
            // Sped up, a player sends its pulled before an honest hook could be back; the referee holds
            // that pulled until then, and answers the shot sent behind it only then.
            player.pending.push_back({int(EventCode::ShotMissed), true, now, options_.pace >= 1.0});
            break;
        case RequestCode::Emotion: player.pending.push_back({int(EventCode::Emotion), true, now}); break;
        case RequestCode::RequestLeftObjs: player.pending.push_back({int(EventCode::ObjectsLeft), false, now}); break;
        default:
            if (request.HasMember("o")) player.pending.push_back({kLoginAnswer, false, now});
            break;
        }
        totals_.requests += 1;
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
        player.timer.expires_at(*due);
        player.timer.async_wait([this, &player](const asio::error_code& error) {
            if (error || player.loggingOut || !player.open) return;
            for (std::string& body : player.mind.takeDue(Clock::now())) send(player, std::move(body));
            arm(player);
        });
    }

    void logOut(Player& player) {
        if (player.loggingOut || !player.open) return;
        player.loggingOut = true;
        player.timer.cancel();
        send(player, server::requestBody(RequestCode::LogOut));
    }

    // From the last round (or the time limit) on, each player logs out once it is not in a match.
    void beginStop() {
        if (stopping_) return;
        stopping_ = true;
        for (auto& player : players_)
            if (!player->inMatch) logOut(*player);
        deadline_.expires_after(std::chrono::seconds(options_.matchSeconds) + kStopGrace);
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
        totals_.unanswered += static_cast<long>(player.pending.size());
        if (!player.loggingOut) fail(player, "closed by the server");
        if (--open_ == 0 && connecting_ == 0 && stopping_) {
            deadline_.cancel();
            io_.stop();
        }
    }

    void fail(Player& player, const std::string& what) {
        totals_.errors += 1;
        totals_.errorKinds.emplace(what, player.name);
        if (player.open && !player.loggingOut) {
            player.loggingOut = true;
            asio::error_code ignored;
            player.socket.close(ignored);
        }
    }

    Options options_;
    int port_;
    asio::io_context io_;
    asio::steady_timer deadline_;
    std::vector<std::unique_ptr<Player>> players_;
    std::size_t connecting_ = 0;
    std::size_t open_ = 0;
    bool stopping_ = false;
    Totals totals_;
    Clock::time_point started_, finished_;
};

// Raises the soft limit of open files to the hard one: each player holds a socket here and one in
// the server (which inherits the limit).
rlim_t raiseFileLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_cur;
}

// A field of /proc/PID/status in kB ("VmHWM", "VmRSS"); 0 when it cannot be read.
long statusKb(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field + ":")) return std::atol(line.c_str() + field.size() + 1);
    return 0;
}

std::string tokenOfWebLogin(httplib::Client& web, const std::string& name) {
    const std::string body = "{acc:" + name + ",pass:" + kPassword + "}";
    const auto registered = web.Post("/v1/id/reg/", body, "text/plain");
    const auto answer = web.Post("/v1/id/login/", body, "text/plain");
    if (!registered || !answer) return "";
    rapidjson::Document json;
    json.Parse(answer->body.c_str());
    return json.IsObject() && json.HasMember("signature") && json["signature"].IsString() ? json["signature"].GetString()
                                                                                          : "";
}

// Sums of wins, draws and losses over every account.
std::array<long, 3> recordSums(const std::filesystem::path& database) {
    std::array<long, 3> sums{-1, -1, -1};
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT total(win), total(draw), total(lose) FROM accounts", -1, &statement,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            for (int i = 0; i < 3; ++i) sums[std::size_t(i)] = static_cast<long>(sqlite3_column_double(statement, i));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return sums;
}

double percentile(std::vector<double>& values, double share) {
    if (values.empty()) return 0.0;
    const auto at = values.begin() + static_cast<long>(share * double(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

} // namespace

int main(int argc, char** argv) {
    const auto options = parseOptions(argc, argv);
    if (!options) {
        std::cerr << "usage: bench_server_load [--server PATH] [--players N (even)] [--rounds N] [--match-seconds N]\n"
                     "                         [--pace F] [--time-limit S] [--web-players N] [--ramp-seconds S] [--data DIR]\n";
        return 2;
    }
    const rlim_t files = raiseFileLimit();
    if (files < rlim_t(options->players) + 64) {
        std::cerr << "open-file limit " << files << " is too low for " << options->players << " players\n";
        return 1;
    }
    std::string folderTemplate = options->dataParent + "/oremarsh-load-XXXXXX";
    if (!mkdtemp(folderTemplate.data())) {
        std::cerr << "cannot make a folder in " << options->dataParent << "\n";
        return 1;
    }
    const std::filesystem::path folder = folderTemplate;
    const auto database = folder / "oremarsh.db";

    // Accounts and tokens of the players that skip the web API.
    std::vector<std::pair<std::string, std::string>> accounts;
    {
        server::SqliteStore store(database);
        const std::string hash = server::hashPassword(kPassword).value_or("");
        for (int i = options->webPlayers; i < options->players; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "load%05d", i);
            store.createAccount(name, hash);
            accounts.emplace_back(name, store.issueToken(name, server::Store::Clock::now() + std::chrono::hours(1)));
        }
    }
    std::string error;
    // Every player comes from 127.0.0.1, all within the ramp: the address limits must allow them all.
    const std::string connections = std::to_string(options->players + 64);
    auto serverProcess = oremarsh::LocalServer::start(
        options->server, folder, error,
        {"--match-seconds", std::to_string(options->matchSeconds), "--countdown-seconds", "0", "--no-bots",
         "--max-connections", connections, "--connections-per-address", connections, "--logins-per-minute",
         connections, "--idle-seconds", "600",
         // every web player registers from this one address
         "--registrations-per-hour", "0"});
    if (!serverProcess) {
        std::cerr << "cannot start the server: " << error << "\n";
        return 1;
    }
    httplib::Client web("127.0.0.1", serverProcess->webPort());
    for (int i = 0; i < options->webPlayers; ++i) {
        const std::string name = "web" + std::to_string(i);
        accounts.emplace(accounts.begin() + i, name, tokenOfWebLogin(web, name));
    }

    LoadRun run(*options, serverProcess->gamePort());
    for (auto& [name, token] : accounts) run.addPlayer(name, token);
    run.run();
    const long peakKb = statusKb(serverProcess->pid(), "VmHWM");
    const long endKb = statusKb(serverProcess->pid(), "VmRSS");
    const int stopped = serverProcess->stop();
    const auto sums = recordSums(database);

    Totals& totals = run.totals();
    // Every match the database counts ended in front of at least one of its seats.
    const bool sumsAgree = sums[0] == sums[2] && sums[1] % 2 == 0 && sums[0] + sums[1] / 2 == run.rounds();
    const long errors = totals.errors + totals.inconsistent + (sumsAgree ? 0 : 1) + (stopped == 0 ? 0 : 1);
    std::printf("players %d (%d through the web API), fd limit %llu\n", options->players, options->webPlayers,
                static_cast<unsigned long long>(files));
    std::printf("rounds %ld in %.1f s (match %d s, pace %.2f), compared at both seats %ld, inconsistent %ld\n",
                run.rounds(), run.seconds(), options->matchSeconds, options->pace, totals.comparedMatches,
                totals.inconsistent);
    std::printf("requests %ld, %.0f/s; answered %zu: median %.2f ms, p99 %.2f ms, max %.2f ms; unanswered at the end %ld\n",
                totals.requests, double(totals.requests) / run.seconds(), totals.latencies.size(),
                percentile(totals.latencies, 0.5), percentile(totals.latencies, 0.99),
                percentile(totals.latencies, 1.0), totals.unanswered);
    if (totals.untimed > 0)
        std::printf("  shots answered but not timed (pace below 1: they wait behind a held pulled): %ld\n",
                    totals.untimed);
    for (auto& [code, values] : totals.byAnswer)
        std::printf("  answered by %d: %zu, median %.2f ms, p99 %.2f ms\n", code, values.size(),
                    percentile(values, 0.5), percentile(values, 0.99));
    std::printf("database: wins %ld, draws %ld, losses %ld (%s)\n", sums[0], sums[1], sums[2],
                sumsAgree ? "agree" : "DISAGREE");
    std::printf("server peak RSS %.1f MiB (%.1f MiB at the end), exit %d\n", double(peakKb) / 1024.0,
                double(endKb) / 1024.0, stopped);
    std::printf("errors %ld\n", errors);
    for (const auto& [what, who] : totals.errorKinds) std::printf("  %s (first: %s)\n", what.c_str(), who.c_str());
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return errors == 0 ? 0 : 1;
}
