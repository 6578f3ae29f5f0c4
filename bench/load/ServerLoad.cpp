// bench_server_load: simulated players against oremarsh-servers it starts itself on 127.0.0.1, each
// figure read beside an echo floor measured in the same run.
//
// A game figure: `--servers` servers on one database (SQLite in a new folder for one server, or a
// database in a PostgreSQL cluster of the benchmark's own, which several servers share), each with
// `--players` players driven by a load client process of its own (GameLoad.h), which reaches it
// directly by its game port. A few players of the first server register and log in through its web
// API; the others' accounts and tokens are written into the database before the servers start
// (hashing ten thousand passwords would measure Argon2id, not the game server).
//
// Its floor: as many bench_echo_floor processes, each with as many connections at the request rate its
// server met (EchoLoad.h). For both: the time from a request to its answer (median, p99), the CPU of the
// measured processes per request (from /proc), and their memory per connection (the growth of their
// resident set from before the clients came to its largest sample during the run). After a game
// figure the database's sums are checked by SQL, server by server: wins = losses, and wins + draws/2
// = the matches its client saw end (each counted once).
//
// One thread in this process; each load client is a forked process with one Asio loop.

#include "bench/load/EchoLoad.h"
#include "bench/load/GameLoad.h"
#include "bench/load/LoadReport.h"
#include "bench/load/Processes.h"
#include "server/store/Passwords.h"
#include "server/store/Store.h"
#include "tests/server/PostgresCluster.h"

#include <charconv>
#include <cstdio>
#include <httplib.h>
#include <iostream>
#include <libpq-fe.h>
#include <poll.h>
#include <rapidjson/document.h>
#include <sqlite3.h>
#include <sstream>
#include <sys/wait.h>

namespace {

using bench::LoadReport;
using bench::TargetProcess;
using Accounts = std::vector<std::pair<std::string, std::string>>; // name, token

constexpr const char* kPassword = "load-pass";
constexpr int kMaxServers = 9; // a server's players are found in the database by a one-digit prefix
constexpr int kSampleMs = 200; // between samples of the measured processes' memory

struct Options {
    int players = 1000; // a server
    int servers = 1;
    std::vector<std::string> stores{"sqlite"};
    int rounds = 500; // a server
    int matchSeconds = 3;
    double pace = 0.1;
    int timeLimit = 120;   // seconds of play
    int webPlayers = 4;    // of the first server's players, registered and logged in through the web API
    int rampSeconds = 5;   // players arrive evenly spread over this time
    int floorSeconds = 30; // of sending to the echo floor, after its ramp
    std::string dataParent = "/tmp"; // a SQLite database goes into a new folder here
    std::string server = OREMARSH_SERVER_PROGRAM;
    std::string echoFloor = OREMARSH_ECHO_FLOOR_PROGRAM;
};

std::optional<int> number(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> positive(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !(value > 0)) return std::nullopt;
    return value;
}

std::vector<std::string> listOf(const std::string& text) {
    std::vector<std::string> items;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        items.push_back(item);
    return items;
}

bool storesKnown(const Options& options) {
    for (const std::string& store : options.stores) {
        if (store != "sqlite" && store != "postgres") return false;
        if (store == "sqlite" && options.servers > 1) return false; // a SQLite file is one server's
    }
    return !options.stores.empty();
}

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        const auto read = number(value);
        if (name == "--server")
            options.server = value;
        else if (name == "--echo-floor")
            options.echoFloor = value;
        else if (name == "--pace")
            options.pace = positive(value).value_or(0.0);
        else if (name == "--data")
            options.dataParent = value;
        else if (name == "--stores")
            options.stores = listOf(value);
        else if (!read || *read < 0)
            return std::nullopt;
        else if (name == "--players")
            options.players = *read;
        else if (name == "--servers")
            options.servers = *read;
        else if (name == "--rounds")
            options.rounds = *read;
        else if (name == "--match-seconds")
            options.matchSeconds = *read;
        else if (name == "--time-limit")
            options.timeLimit = *read;
        else if (name == "--web-players")
            options.webPlayers = *read;
        else if (name == "--ramp-seconds")
            options.rampSeconds = *read;
        else if (name == "--floor-seconds")
            options.floorSeconds = *read;
        else
            return std::nullopt;
    }
    if (argc % 2 == 0 || options.pace <= 0 || options.players < 2 || options.players % 2 != 0 ||
        options.servers < 1 || options.servers > kMaxServers || !storesKnown(options))
        return std::nullopt;
    options.webPlayers = std::min(options.webPlayers, options.players);
    return options;
}

// The account names of server `server`'s players: by the web API "s0w3", else "s0p00042".
std::string playerName(int server, int index, bool throughWeb) {
    char name[32];
    std::snprintf(name, sizeof name, throughWeb ? "s%dw%d" : "s%dp%05d", server, index);
    return name;
}

// One figure: the load clients' reports (one a measured process) and what /proc said of those processes.
struct Figure {
    std::string label;
    int connections = 0; // a process
    std::vector<LoadReport> clients;
    LoadReport total;
    double cpuSeconds = 0; // of the measured processes over the run
    long rssGrowthKb = 0;  // summed over them
    long peakKb = 0;       // the largest VmHWM among them
    long errors = 0;       // besides the clients' own: a store whose sums disagree, a bad exit
    bool floor = false;    // of echo floors: no matches

    int processes() const { return int(clients.size()); }
};

// Runs play(i) in one forked client process for each of `targets`, sampling their memory until every
// client has ended; the figure's reports, CPU and memory.
Figure measure(const std::vector<std::unique_ptr<TargetProcess>>& targets,
               const std::function<LoadReport(std::size_t)>& play, const std::filesystem::path& folder) {
    Figure figure;
    std::vector<double> cpuBefore;
    std::vector<long> rssBefore, rssMost;
    std::vector<pid_t> clients;
    for (const auto& target : targets) {
        cpuBefore.push_back(bench::cpuSeconds(target->pid()));
        rssBefore.push_back(bench::statusKb(target->pid(), "VmRSS"));
    }
    rssMost = rssBefore;
    for (std::size_t i = 0; i < targets.size(); ++i)
        clients.push_back(bench::forkClient([&, i] {
            return bench::writeReport(play(i), folder / ("client-" + std::to_string(i))) ? 0 : 1;
        }));
    for (std::size_t running = clients.size(); running > 0;) {
        ::poll(nullptr, 0, kSampleMs);
        for (std::size_t i = 0; i < targets.size(); ++i)
            rssMost[i] = std::max(rssMost[i], bench::statusKb(targets[i]->pid(), "VmRSS"));
        for (pid_t& client : clients)
            if (client > 0 && ::waitpid(client, nullptr, WNOHANG) == client) {
                client = 0;
                --running;
            }
    }
    for (std::size_t i = 0; i < targets.size(); ++i) {
        figure.cpuSeconds += bench::cpuSeconds(targets[i]->pid()) - cpuBefore[i];
        figure.rssGrowthKb += rssMost[i] - rssBefore[i];
        figure.peakKb = std::max(figure.peakKb, bench::statusKb(targets[i]->pid(), "VmHWM"));
        auto report = bench::readReport(folder / ("client-" + std::to_string(i)));
        if (!report) {
            report.emplace();
            report->errors = 1;
            report->errorKinds.emplace("a load client ended without its report", std::to_string(i));
        }
        figure.total.add(*report);
        figure.clients.push_back(std::move(*report));
    }
    return figure;
}

std::string tokenOfWebLogin(httplib::Client& web, const std::string& name) {
    const std::string body = "{acc:" + name + ",pass:" + kPassword + "}";
    const auto registered = web.Post("/v1/id/reg/", body, "text/plain");
    const auto answer = web.Post("/v1/id/login/", body, "text/plain");
    if (!registered || !answer) return "";
    rapidjson::Document json;
    json.Parse(answer->body.c_str());
    return json.IsObject() && json.HasMember("signature") && json["signature"].IsString()
               ? json["signature"].GetString()
               : "";
}

// Wins, draws and losses summed over the accounts whose names match either pattern (SQL LIKE).
using Sums = std::array<long, 3>;
constexpr const char* kSqliteSums = "SELECT total(win), total(draw), total(lose) FROM accounts "
                                    "WHERE name LIKE ?1 OR name LIKE ?2";
constexpr const char* kPostgresSums =
    "SELECT coalesce(sum(win), 0), coalesce(sum(draw), 0), coalesce(sum(lose), 0) "
    "FROM accounts WHERE name LIKE $1 OR name LIKE $2";

Sums sqliteSums(const std::filesystem::path& file, const std::string& first, const std::string& second) {
    Sums sums{-1, -1, -1};
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, kSqliteSums, -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, first.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, second.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(statement) == SQLITE_ROW)
            for (int i = 0; i < 3; ++i)
                sums[std::size_t(i)] = static_cast<long>(sqlite3_column_double(statement, i));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return sums;
}

Sums postgresSums(const std::string& connection, const std::string& first, const std::string& second) {
    Sums sums{-1, -1, -1};
    PGconn* db = PQconnectdb(connection.c_str());
    const char* values[] = {first.c_str(), second.c_str()};
    PGresult* result = PQexecParams(db, kPostgresSums, 2, nullptr, values, nullptr, nullptr, 0);
    if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1)
        for (int i = 0; i < 3; ++i)
            sums[std::size_t(i)] = std::atol(PQgetvalue(result, 0, i));
    PQclear(result);
    PQfinish(db);
    return sums;
}

// The sums of server `server`'s accounts (-1: of every account).
Sums sumsOf(const server::StoreAddress& address, int server) {
    const std::string first = server < 0 ? "%" : "s" + std::to_string(server) + "p%";
    const std::string second = server < 0 ? "%" : "s" + std::to_string(server) + "w%";
    return address.isPostgres() ? postgresSums(address.connection, first, second)
                                : sqliteSums(address.file, first, second);
}

// Prints the sums and whether they agree with the matches seen to end; false when they do not.
bool sumsAgree(const std::string& whose, const Sums& sums, long rounds) {
    const bool agree = sums[0] == sums[2] && sums[1] % 2 == 0 && sums[0] + sums[1] / 2 == rounds;
    std::printf("  SQL sums of %s: wins %ld, draws %ld, losses %ld; matches seen to end %ld (%s)\n",
                whose.c_str(), sums[0], sums[1], sums[2], rounds, agree ? "agree" : "DISAGREE");
    return agree;
}

// The address of a fresh database for one game figure: a SQLite file in `folder`, or a new database in
// the benchmark's PostgreSQL cluster.
server::StoreAddress freshDatabase(const std::string& store, const std::filesystem::path& folder,
                                   int figure) {
    if (store == "sqlite") return folder / "oremarsh.db";
    const std::string name = "load_" + std::to_string(figure);
    servertest::PostgresCluster::shared().administer("CREATE DATABASE " + name + " TEMPLATE template0");
    return server::StoreAddress::postgres(servertest::PostgresCluster::shared().connectionTo(name));
}

// Writes every player's account and token but the web players'; the accounts, server by server.
std::vector<Accounts> seedAccounts(const server::StoreAddress& address, const Options& options) {
    // Only the seeding session waits for no flush of each commit; the servers' own commits do.
    server::StoreAddress seeding = address;
    if (seeding.isPostgres()) seeding.connection += " options='-c synchronous_commit=off'";
    const auto store = server::openStore(seeding);
    const std::string hash = server::hashPassword(kPassword).value_or("");
    std::vector<Accounts> accounts(std::size_t(options.servers));
    for (int server = 0; server < options.servers; ++server) {
        const int web = server == 0 ? options.webPlayers : 0;
        for (int i = web; i < options.players; ++i) {
            const std::string name = playerName(server, i, false);
            store->createAccount(name, hash);
            accounts[std::size_t(server)].emplace_back(
                name, store->issueToken(name, server::Store::Clock::now() + std::chrono::hours(2)));
        }
    }
    return accounts;
}

std::vector<std::string> serverCommand(const Options& options, const server::StoreAddress& address) {
    // Every player comes from 127.0.0.1, all within the ramp: the address limits must allow them all.
    const std::string connections = std::to_string(options.players + 64);
    std::vector<std::string> command{
        options.server, "--exit-with-parent", "--log-level", "error",       "--host",
        "127.0.0.1",    "--web-port",         "0",           "--game-port", "0"};
    if (address.isPostgres())
        command.insert(command.end(), {"--database", address.connection});
    else
        command.insert(command.end(), {"--data", address.file.parent_path().string()});
    command.insert(command.end(),
                   {"--match-seconds", std::to_string(options.matchSeconds), "--countdown-seconds", "0",
                    "--no-bots", "--max-connections", connections, "--connections-per-address", connections,
                    "--logins-per-minute", connections, "--idle-seconds", "600",
                    // every web player registers from this one address
                    "--registrations-per-hour", "0"});
    return command;
}

// Starts one process per command; empty, with the reason printed, when one cannot start.
std::vector<std::unique_ptr<TargetProcess>> startAll(const std::vector<std::vector<std::string>>& commands) {
    std::vector<std::unique_ptr<TargetProcess>> processes;
    for (const auto& command : commands) {
        std::string error;
        auto process = TargetProcess::start(command, error);
        if (!process) {
            std::cerr << "cannot start " << command.front() << ": " << error << "\n";
            return {};
        }
        processes.push_back(std::move(process));
    }
    return processes;
}

// Stops the figure's processes; one that does not end well is an error of the figure.
void stopAll(std::vector<std::unique_ptr<TargetProcess>>& processes, Figure& figure) {
    for (auto& process : processes)
        if (const int status = process->stop(); status != 0) {
            figure.errors += 1;
            std::printf("  process %d ended with status %d\n", int(process->pid()), status);
        }
}

std::optional<Figure> gameFigure(const Options& options, const std::string& store, int figureNumber,
                                 const std::filesystem::path& folder) {
    const auto address = freshDatabase(store, folder, figureNumber);
    auto accounts = seedAccounts(address, options);
    auto servers = startAll(std::vector(std::size_t(options.servers), serverCommand(options, address)));
    if (servers.empty()) return std::nullopt;
    httplib::Client web("127.0.0.1", servers.front()->webPort());
    for (int i = 0; i < options.webPlayers; ++i) {
        const std::string name = playerName(0, i, true);
        accounts.front().emplace(accounts.front().begin() + i, name, tokenOfWebLogin(web, name));
    }
    Figure figure = measure(
        servers,
        [&](std::size_t i) {
            bench::GameLoadSettings settings{
                servers[i]->gamePort(), options.rounds,      options.matchSeconds,    options.pace,
                options.timeLimit,      options.rampSeconds, int(i) * options.players};
            return bench::playGameLoad(settings, accounts[i]);
        },
        folder);
    figure.label =
        store + ", " + std::to_string(options.servers) + (options.servers == 1 ? " server" : " servers");
    figure.connections = options.players;
    stopAll(servers, figure);
    // Every write is in once the servers have ended.
    std::printf("%s:\n", figure.label.c_str());
    for (int i = 0; i < options.servers; ++i)
        if (!sumsAgree("server " + std::to_string(i), sumsOf(address, i),
                       figure.clients[std::size_t(i)].rounds))
            figure.errors += 1;
    if (options.servers > 1 && !sumsAgree("every account", sumsOf(address, -1), figure.total.rounds))
        figure.errors += 1;
    return figure;
}

// The echo floor of a game figure: as many processes and connections, each at its server's request rate.
std::optional<Figure> floorFigure(const Options& options, const Figure& game,
                                  const std::filesystem::path& folder) {
    auto floors =
        startAll(std::vector(std::size_t(game.processes()), std::vector<std::string>{options.echoFloor}));
    if (floors.empty()) return std::nullopt;
    Figure figure = measure(
        floors,
        [&](std::size_t i) {
            const LoadReport& client = game.clients[i];
            const double rate = client.seconds > 0 ? double(client.requests) / client.seconds : 0.0;
            return bench::playEchoLoad(
                {floors[i]->gamePort(), game.connections, rate, options.rampSeconds, options.floorSeconds});
        },
        folder);
    figure.label = "  its echo floor";
    figure.floor = true;
    figure.connections = game.connections;
    // The floor answers every frame it is sent.
    figure.errors += figure.total.unanswered;
    stopAll(floors, figure);
    return figure;
}

long errorsOf(const Figure& figure) {
    return figure.total.errors + figure.total.inconsistent + figure.errors;
}

void printDetails(const Figure& figure) {
    const LoadReport& total = figure.total;
    if (figure.floor)
        std::printf("%s: requests %ld in %.1f s, unanswered %ld\n", figure.label.c_str(), total.requests,
                    total.seconds, total.unanswered);
    else
        std::printf("  rounds %ld in %.1f s, compared at both seats %ld, inconsistent %ld; requests %ld, "
                    "unanswered at "
                    "the end %ld, answered but not timed %ld\n",
                    total.rounds, total.seconds, total.compared, total.inconsistent, total.requests,
                    total.unanswered, total.untimed);
    for (auto values : total.latencies)
        if (!figure.floor)
            std::printf("  answered by %d: %zu, median %.2f ms, p99 %.2f ms\n", values.first,
                        values.second.size(), bench::percentile(values.second, 0.5),
                        bench::percentile(values.second, 0.99));
    for (const auto& [what, who] : total.errorKinds)
        std::printf("  error: %s (first: %s)\n", what.c_str(), who.c_str());
}

void printRow(const Figure& figure) {
    std::vector<double> all = figure.total.allLatencies();
    const double requests = double(std::max(figure.total.requests, 1L));
    const int players = figure.processes() * figure.connections;
    std::printf("%-24s %8d %10.0f %7.2f %7.2f %8.1f %10.1f %10.2f %9.1f %6ld\n", figure.label.c_str(),
                players, double(figure.total.requests) / figure.total.seconds, bench::percentile(all, 0.5),
                bench::percentile(all, 0.99), bench::percentile(all, 1.0), figure.cpuSeconds * 1e6 / requests,
                double(figure.rssGrowthKb) / double(std::max(players, 1)), double(figure.peakKb) / 1024.0,
                errorsOf(figure));
}

// Each store's game figure and its floor, in turn; fewer when a figure's processes could not start.
std::vector<Figure> measureAll(const Options& options, const std::filesystem::path& folder) {
    std::vector<Figure> figures;
    for (std::size_t i = 0; i < options.stores.size(); ++i) {
        const auto figureFolder = folder / std::to_string(i);
        std::filesystem::create_directory(figureFolder);
        auto game = gameFigure(options, options.stores[i], int(i), figureFolder);
        if (!game) break;
        printDetails(*game);
        auto floor = floorFigure(options, *game, figureFolder);
        if (!floor) break;
        printDetails(*floor);
        figures.push_back(std::move(*game));
        figures.push_back(std::move(*floor));
    }
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    // A line at a time, so a long run's output can be followed; nothing is left buffered at a fork.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const auto options = parseOptions(argc, argv);
    if (!options) {
        std::cerr << "usage: bench_server_load [--players N (even, a server)] [--servers N (1 to 9)]\n"
                     "         [--stores sqlite,postgres (sqlite: one server only)] [--rounds N (a server)]\n"
                     "         [--match-seconds N] [--pace F] [--time-limit S] [--web-players N] "
                     "[--ramp-seconds S]\n"
                     "         [--floor-seconds S] [--data DIR] [--server PATH] [--echo-floor PATH]\n";
        return 2;
    }
    const rlim_t files = bench::raiseFileLimit();
    if (files < rlim_t(options->players) + 64) {
        std::cerr << "open-file limit " << files << " is too low for " << options->players
                  << " players a process\n";
        return 1;
    }
    std::string folderTemplate = options->dataParent + "/oremarsh-load-XXXXXX";
    if (!mkdtemp(folderTemplate.data())) {
        std::cerr << "cannot make a folder in " << options->dataParent << "\n";
        return 1;
    }
    const std::filesystem::path folder = folderTemplate;
    std::printf(
        "players %d a server (%d of the first through the web API), fd limit %llu a process, match %d s, "
        "pace %.2f\n",
        options->players, options->webPlayers, static_cast<unsigned long long>(files), options->matchSeconds,
        options->pace);
    std::vector<Figure> figures;
    try {
        figures = measureAll(*options, folder);
    } catch (const std::exception& error) {
        std::cerr << "cannot measure: " << error.what() << "\n"; // a cluster or a store that cannot start
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (figures.size() != 2 * options->stores.size()) return 1;
    // CPU and memory are of the measured processes: KiB a player is their resident growth from before
    // the clients came to its largest sample, summed and divided by the players; peak is the largest
    // one's high-water mark, whole.
    std::printf("\n%-24s %8s %10s %7s %7s %8s %10s %10s %9s %6s\n", "figure", "players", "requests/s",
                "median", "p99 ms", "max ms", "CPU us/req", "KiB/player", "peak MiB", "errors");
    long errors = 0;
    for (const Figure& figure : figures) {
        printRow(figure);
        errors += errorsOf(figure);
    }
    std::printf("errors %ld\n", errors);
    return errors == 0 ? 0 : 1;
}
