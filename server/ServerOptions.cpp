/*
 * Turns the program's arguments into a ServerOptions, or into an error text that names the option
 * at fault. parseServerOptions reads from left to right into a struct already filled with defaults
 * and stops at the first mistake, so a caller sees one message at a time. Rules that join several
 * options (store, sandbox, console, role) are checked only after the loop, which makes the order
 * of the arguments irrelevant to them. Beside the values it keeps the set of names given, because
 * a value equal to its default does not show whether anyone asked for it.
 */
#include "server/ServerOptions.h"

#include <charconv>
#include <cstdlib>
#include <set>

namespace server {

namespace {
// The upper bounds below are inclusive and go to readNumber as they are. A port is a 16-bit
// number, hence 65535.
constexpr int kMaxPort = 65535;
// One day, 86400 seconds; it bounds the match length, the idle time and the drain time alike.
constexpr int kMaxSeconds = 24 * 60 * 60;
constexpr int kMaxCountdown = 10;
constexpr int kMaxSeatHold = 600;
constexpr int kMaxBotWait = 60 * 60;
// Bounds both the total and the share of one address, so a single address may be allowed the whole
// total.
constexpr int kMaxConnections = 100000;
constexpr int kMaxLoginTries = 1000;
// Shared by the two limits per address, failed logins and registrations; both accept 0 as "no
// limit".
constexpr int kMaxAddressLimit = 100000;
constexpr int kMaxLoginsPerMinute = 1000000;
constexpr int kMaxCapacity = 1000000;
// Range of --heartbeat-stale-ms; the default of 3000 in ServerOptions lies inside it.
constexpr int kLeastStaleMs = 100;
constexpr int kMostStaleMs = 60000;

// Options that mean nothing to a process without that port.
constexpr const char* kGameOnly[] = {"--game-port", "--public-host", "--public-port", "--capacity",
                                     "--drain-seconds", "--metrics-port"};
// An array even for one name, so that firstGiven takes it just as it takes kGameOnly.
constexpr const char* kWebOnly[] = {"--web-port"};

// Matches exactly, case included: "Web" gives nothing, and the caller words the error.
std::optional<ServerRole> readRole(const std::string& text) {
    if (text == "both") return ServerRole::Both;
    if (text == "web") return ServerRole::Web;
    if (text == "game") return ServerRole::Game;
    return std::nullopt;
}

// The first of `names` given, or nothing.
template <std::size_t N>
std::optional<std::string> firstGiven(const char* const (&names)[N], const std::set<std::string>& given) {
    // The order of `names` decides, not that of the command line: with `--role web --capacity 10
    // --game-port 7` the message names --game-port, which stands first in kGameOnly.
    for (const char* name : names)
        if (given.contains(name)) return std::string(name);
    return std::nullopt;
}

// A role that cannot be served as asked, or nothing: "" when all is well.
std::string roleMistake(const ServerOptions& options, const std::set<std::string>& given) {
    // At most one of the two role blocks applies, since Both serves web and game. The test looks
    // at names and not at values: `--role web --capacity 5000` is refused although 5000 is the
    // default.
    if (!options.servesGame()) {
        if (const auto option = firstGiven(kGameOnly, given)) return *option + " needs the game role";
        // A process with both roles can fall back to the default data folder; a web-only one must
        // be told where the shared store is.
        if (options.database.empty() && options.dataDir.empty())
            return "--role web needs --database or --data: the store it shares with the game servers";
    }
    if (!options.servesWeb())
        if (const auto option = firstGiven(kWebOnly, given)) return *option + " needs the web role";
    return "";
}

// Accepts the text only when all of it is a number in range. from_chars skips no blanks and takes
// no plus sign; it reports an error for empty text and for a value too large for int. The check of
// `end` refuses "80x", where the parse itself succeeds with 80 and stops at the x.
std::optional<int> readNumber(const std::string& text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// Exact match like readRole; nothing means an unknown word, and the caller sets the error.
std::optional<LogLevel> readLevel(const std::string& text) {
    if (text == "error") return LogLevel::Error;
    if (text == "info") return LogLevel::Info;
    if (text == "debug") return LogLevel::Debug;
    return std::nullopt;
}
} // namespace

// One literal, joined by the language from adjacent pieces. Its ranges and defaults are typed by
// hand, so a change to a bound above or to a default in ServerOptions has to be repeated here.
std::string serverUsage() {
    return "usage: oremarsh-server [options]\n"
           "  --web-port N       port of the web API (0, the default: chosen by the system)\n"
           "  --game-port N      port of the game server (0, the default: chosen by the system)\n"
           "  --host ADDR        address both listen on and discovery announces (default 127.0.0.1)\n"
           "  --data DIR         folder of the database (default: the user's data directory)\n"
           "  --database CONN    a PostgreSQL database instead, by its libpq connection string\n"
           "                     (\"host=... dbname=...\"); several servers may share it\n"
           "  --match-seconds N  length of a match, 1 to 86400 (default: each level's own time)\n"
           "  --first-level N    built-in level of the first match, 0 to 25 (default 0)\n"
           "  --idle-seconds N   a player who sends nothing this long is dropped (default 300)\n"
           "  --countdown-seconds N  from both players ready to the match, 0 to 10 (default 3)\n"
           "  --seat-hold-seconds N  a dropped player's seat waits this long for it, 0 (never) to 600 (default 30)\n"
           "  --bot-wait N       seconds a player waits alone before a bot joins, 0 to 3600 (default 10)\n"
           "  --no-bots          no bot ever joins\n"
           "  --bot-level L      easy (default) or hard\n"
           "  --max-connections N  game connections at once, 1 to 100000 (default 512)\n"
           "  --connections-per-address N  of them from one address, 1 to 100000 (default 16)\n"
           "  --logins-per-minute N  new game connections from one address, 1 to 1000000 (default 60)\n"
           "  --broadcast TEXT   banner text announced by discovery\n"
           "  --gift URL         address of the gift page announced by discovery\n"
           "  --log-level L      error, info (default) or debug\n"
           "  --log-format F     text (default) or json: one JSON object a line\n"
           "  --metrics-port N   the operator's port: /metrics, /healthz, /readyz, /console (0: chosen by the system)\n"
           "  --metrics-host ADDR  address the operator's port listens on (default 127.0.0.1)\n"
           "  --console-password-file FILE  the console's password; without it there is no console\n"
           "  --exit-with-parent stop when the program that started it ends, even by a crash\n"
           "  --store-secret FILE  the secret the store signs its reports of paid purchases with\n"
           "  --sandbox-store    every purchase counts as paid at once (a server for one machine)\n"
           "  --login-tries N    failed logins of a name before each try waits, 1 to 1000 (default 5)\n"
           "  --address-login-tries N  the same from one address, 0 (no limit) to 100000 (default 20)\n"
           "  --registrations-per-hour N  from one address, 0 (no limit) to 100000 (default 10)\n"
           "  --role R           both (default), web (the web API only) or game (the game server only)\n"
           "  --public-host ADDR  where players reach the game port, announced by discovery (default --host)\n"
           "  --public-port N    the game port as players reach it (default the one listened on)\n"
           "  --capacity N       players before discovery offers another game server, 1 to 1000000 (default 5000)\n"
           "  --drain-seconds N  SIGTERM first drains: no new match, running ones end by themselves for up to\n"
           "                     N seconds, 0 to 86400; then it stops (default: SIGTERM stops at once)\n"
           "  --help             this text\n"
           "On start it prints one line with its ports: {\"web\":P,\"game\":Q} (only the ports its role\n"
           "serves). SIGTERM stops it cleanly.\n";
}

std::optional<ServerOptions> parseServerOptions(const std::vector<std::string>& arguments,
                                                std::string& error) {
    ServerOptions options;
    std::set<std::string> given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        // Only option names land in the set: the loop steps over a value when it reads it, so a
        // value that looks like an option is not counted as given.
        given.insert(name);
        // Returns before the checks that follow the loop, so `--role web --help` shows the help
        // without asking for a store. A mistake to the left of --help still wins, and `error` is
        // left as the caller passed it.
        if (name == "--help") {
            options.help = true;
            return options;
        }
        if (name == "--exit-with-parent") {
            options.exitWithParent = true;
            continue;
        }
        // Shares its field with --bot-wait, so the later of the two wins: `--no-bots --bot-wait 5`
        // ends with 5. The range of --bot-wait starts at 0, which leaves -1 to this flag alone.
        if (name == "--no-bots") {
            options.botWaitSeconds = -1;
            continue;
        }
        if (name == "--sandbox-store") {
            options.sandboxStore = true;
            continue;
        }
        // From here on each option takes a value, so the flags have to be handled above. An
        // unknown option in last place is reported as lacking a value; followed by another
        // argument it reaches the final else and is called unknown.
        if (i + 1 >= arguments.size()) {
            error = name.starts_with("--") ? name + " needs a value" : "unknown argument " + name;
            return std::nullopt;
        }
        // Moves the index on to the value, so the loop's own ++i then lands on the next name. The
        // value is taken as it stands, even when it starts with dashes.
        const std::string& value = arguments[++i];
        // Writes `into` only on success; on failure it sets the error with the bounds of that
        // option, such as "--first-level takes a number from 0 to 25".
        auto number = [&](int low, int high, int& into) {
            const auto read = readNumber(value, low, high);
            if (!read)
                error = name + " takes a number from " + std::to_string(low) + " to " + std::to_string(high);
            if (read) into = *read;
            return read.has_value();
        };
        bool ok = true;
        if (name == "--web-port") {
            ok = number(0, kMaxPort, options.webPort);
        } else if (name == "--game-port") {
            ok = number(0, kMaxPort, options.gamePort);
        } else if (name == "--match-seconds") {
            ok = number(1, kMaxSeconds, options.matchSeconds);
        } else if (name == "--first-level") {
            ok = number(0, 25, options.firstLevel);
        } else if (name == "--idle-seconds") {
            ok = number(1, kMaxSeconds, options.idleSeconds);
        } else if (name == "--seat-hold-seconds") {
            ok = number(0, kMaxSeatHold, options.seatHoldSeconds);
        } else if (name == "--countdown-seconds") {
            ok = number(0, kMaxCountdown, options.countdownSeconds);
        } else if (name == "--bot-wait") {
            ok = number(0, kMaxBotWait, options.botWaitSeconds);
        } else if (name == "--max-connections") {
            ok = number(1, kMaxConnections, options.maxConnections);
        } else if (name == "--login-tries") {
            ok = number(1, kMaxLoginTries, options.accountLimits.accountFailures);
        } else if (name == "--address-login-tries") {
            ok = number(0, kMaxAddressLimit, options.accountLimits.addressFailures);
        } else if (name == "--registrations-per-hour") {
            ok = number(0, kMaxAddressLimit, options.accountLimits.registrationsPerHour);
        } else if (name == "--store-secret") {
            options.storeSecretFile = value;
        } else if (name == "--connections-per-address") {
            ok = number(1, kMaxConnections, options.connectionsPerAddress);
        } else if (name == "--logins-per-minute") {
            ok = number(1, kMaxLoginsPerMinute, options.loginsPerMinute);
        } else if (name == "--bot-level") {
            // The field is assigned even for a bad word; that has no effect, as a false `ok`
            // discards the whole struct after the chain.
            ok = value == "easy" || value == "hard";
            if (!ok) error = "--bot-level takes easy or hard";
            options.hardBots = value == "hard";
        } else if (name == "--host") {
            options.host = value;
        } else if (name == "--data") {
            options.dataDir = value;
        } else if (name == "--database") {
            ok = !value.empty();
            if (!ok) error = "--database takes a PostgreSQL connection string";
            options.database = value;
        } else if (name == "--broadcast") {
            options.broadcast = value;
        } else if (name == "--gift") {
            options.gift = value;
        } else if (name == "--log-format") {
            ok = value == "text" || value == "json";
            if (!ok) error = "--log-format takes text or json";
            options.logFormat = value == "json" ? LogFormat::Json : LogFormat::Text;
        } else if (name == "--metrics-port") {
            // The range starts at 0, so -1 can only mean that the option was not given. The
            // console check after the loop relies on that.
            ok = number(0, kMaxPort, options.metricsPort);
        } else if (name == "--metrics-host") {
            options.metricsHost = value;
        } else if (name == "--console-password-file") {
            options.consolePasswordFile = value;
        } else if (name == "--role") {
            const auto role = readRole(value);
            if (!role) error = "--role takes both, web or game";
            ok = role.has_value();
            if (role) options.role = *role;
        } else if (name == "--public-host") {
            ok = !value.empty();
            if (!ok) error = "--public-host takes a host name or address";
            options.publicHost = value;
        } else if (name == "--public-port") {
            // Starts at 1, unlike the listening ports: 0 is the field's mark for "the game port
            // bound", and no system chooses a port that players are told to use.
            ok = number(1, kMaxPort, options.publicPort);
        } else if (name == "--capacity") {
            ok = number(1, kMaxCapacity, options.capacity);
        } else if (name == "--drain-seconds") {
            // 0 is accepted and stays distinct from the default of -1, which stands for no drain
            // at all.
            ok = number(0, kMaxSeconds, options.drainSeconds);
        } else if (name == "--heartbeat-stale-ms") { // for tests: not in the usage text
            ok = number(kLeastStaleMs, kMostStaleMs, options.heartbeatStaleMs);
        } else if (name == "--log-level") {
            const auto level = readLevel(value);
            if (!level) error = "--log-level takes error, info or debug";
            ok = level.has_value();
            if (level) options.logLevel = *level;
        } else {
            error = "unknown option " + name;
            ok = false;
        }
        if (!ok) return std::nullopt;
    }
    // The defaults of both fields are empty, so two filled ones mean that both were asked for.
    if (!options.dataDir.empty() && !options.database.empty()) {
        error = "--data and --database exclude each other";
        return std::nullopt;
    }
    if (options.sandboxStore && !options.storeSecretFile.empty()) {
        error = "--sandbox-store and --store-secret exclude each other";
        return std::nullopt;
    }
    // The console lives on the operator's port, and a negative port means there is none to serve
    // it.
    if (options.metricsPort < 0 && !options.consolePasswordFile.empty()) {
        error = "--console-password-file needs --metrics-port";
        return std::nullopt;
    }
    // Overwrites whatever the caller had in `error`, so a successful parse ends with it empty.
    error = roleMistake(options, given);
    if (!error.empty()) return std::nullopt;
    return options;
}

// A variable that is set but empty counts as unset; otherwise an empty XDG_DATA_HOME would yield a
// path relative to the working directory. Only the last fallback is relative, for a process that
// has neither variable.
std::filesystem::path defaultDataDir() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::filesystem::path(data) / "oremarsh-server";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "oremarsh-server";
    return "oremarsh-server-data";
}

} // namespace server
