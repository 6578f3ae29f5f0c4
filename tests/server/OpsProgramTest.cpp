// oremarsh-server's operator's port run as a program: the metrics of a whole round, the health and
// readiness answers, the JSON log, and the console in a real headless browser.

#include "tests/server/OpsRig.h"
#include "tests/support/TempDirectory.h"

#include <fstream>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <regex>
#include <sqlite3.h>
#include <sstream>

namespace {

using servertest::GameClient;
using servertest::OpsServerProcess;

// Alice and bob share it, and the log test searches the whole log for it, so it must be text that
// no log line would hold by chance.
constexpr const char* kPassword = "correct-horse-battery-staple";
// The apostrophe and spaces exercise form encoding. It must hold no double quote, because the
// browser test writes it into an HTML attribute enclosed in double quotes.
constexpr const char* kConsolePassword = "the operator's own console password";

// Opens a second connection to the database file while the server is using it. A failed ASSERT
// here returns from this helper alone, and the calling test goes on.
void execute(const std::filesystem::path& database, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // SQLite leaves the error pointer null on success, so it is replaced by an empty text before
    // streaming. Freeing a null pointer does nothing.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// Joins status and body so that one comparison checks both: a 200 with body "ok\n" becomes "200
// ok\n". Callers drop the first four characters to get the body alone. A request that got no reply
// gives "no answer", which matches no expected status.
std::string page(int port, const std::string& path, const httplib::Headers& headers = {}) {
    httplib::Client client("127.0.0.1", port);
    const auto answer = client.Get(path, headers);
    return answer ? std::to_string(answer->status) + " " + answer->body : "no answer";
}

// Two players logged in on the game port, seated in one room, each with its token.
struct TwoPlayers {
    // Each player registers and logs in over the web first, because the game login needs the token
    // that comes back. Google Test's ASSERT macros cannot be used in a constructor, so a failed
    // step is recorded and the remaining steps still run.
    TwoPlayers(OpsServerProcess& server)
        : web("127.0.0.1", server.webPort()), alice(server.gamePort()), bob(server.gamePort()) {
        aliceToken = servertest::registerAndLogIn(web, "alice", kPassword);
        bobToken = servertest::registerAndLogIn(web, "bob", kPassword);
        EXPECT_TRUE(alice.send(servertest::gameLogin("alice", aliceToken)));
        EXPECT_TRUE(alice.waitFor(R"({"h":2})"));
        EXPECT_TRUE(bob.send(servertest::gameLogin("bob", bobToken)));
        EXPECT_TRUE(bob.waitFor(R"({"h":2})"));
    }
    // Both ready messages go out before either wait: a match needs the two of them, so waiting for
    // alice's start message before bob has sent his would only run into the time limit.
    void startMatch() {
        EXPECT_TRUE(alice.send(R"({"r":100})"));
        EXPECT_TRUE(bob.send(R"({"r":100})"));
        EXPECT_TRUE(alice.waitFor(R"({"r":203})"));
        EXPECT_TRUE(bob.waitFor(R"({"r":203})"));
    }

    httplib::Client web;
    GameClient alice, bob;
    std::string aliceToken, bobToken;
};

// The stream is a temporary, so the file is flushed and closed before the path is returned and the
// server can read it at start. The file ends in a newline that signIn() does not send, so the
// server has to accept the password without it.
std::filesystem::path passwordFile(const std::filesystem::path& folder) {
    const auto file = folder / "console-password";
    std::ofstream(file) << kConsolePassword << "\n";
    return file;
}

// A signed-in console: its cookie, and the page's token for the actions.
struct ConsoleSession {
    // Holds just the name=value pair, ready to be sent back as a Cookie header.
    std::string cookie;
    std::string token;
};

// Takes two requests: the login gives the cookie, and the console's state, fetched with that
// cookie, gives the token. A failed step leaves the token empty, which is why callers assert on it
// before they use the session.
ConsoleSession signIn(int port) {
    httplib::Client client("127.0.0.1", port);
    httplib::Params form{{"password", kConsolePassword}};
    const auto answer = client.Post("/console/login", form);
    ConsoleSession session;
    if (!answer || answer->status != 200) return session;
    const std::string setCookie = answer->get_header_value("Set-Cookie");
    // Cuts off the attributes: "a=b; Path=/" becomes "a=b". Without a semicolon, find() returns
    // npos and the whole header is kept.
    session.cookie = setCookie.substr(0, setCookie.find(';'));
    const auto state = client.Get("/console/state", {{"Cookie", session.cookie}});
    rapidjson::Document json;
    // A missing answer is parsed as empty text, which is no JSON object, so it ends in the same
    // way as a malformed one: with an empty token.
    json.Parse(state ? state->body.c_str() : "");
    if (json.IsObject() && json.HasMember("token")) session.token = json["token"].GetString();
    return session;
}

// Returns the status alone, or 0 without an answer, which equals none of the statuses the tests
// expect. Clearing withToken omits the header altogether, a different case from sending a wrong
// token.
int consolePost(int port, const std::string& path, const ConsoleSession& session, const std::string& body,
                bool withToken = true) {
    httplib::Client client("127.0.0.1", port);
    httplib::Headers headers{{"Cookie", session.cookie}};
    if (withToken) headers.emplace("X-Console-Token", session.token);
    const auto answer = client.Post(path, headers, body, "application/x-www-form-urlencoded");
    return answer ? answer->status : 0;
}

// The metrics are read while the server still runs and the log after it has stopped, so the
// players, the page and the log are handled in that order.
TEST(OpsProgramTest, AScriptedRoundShowsInTheMetricsAndEveryLogLineIsAJsonEvent) {
    testsupport::TempDirectory dir;
    // A one-second match without a countdown ends by the clock with no further input, and without
    // bots the exact counts below come from alice and bob alone.
    OpsServerProcess server(dir.path(), {"--no-bots", "--match-seconds", "1", "--countdown-seconds", "0",
                                         "--log-format", "json"});
    ASSERT_EQ(server.failure(), "");
    // Kept outside the block because the search for secrets in the log comes after the players
    // have gone.
    std::string aliceToken, bobToken;
    {
        TwoPlayers players(server);
        aliceToken = players.aliceToken;
        bobToken = players.bobToken;
        // The shop visit comes before the match and happens once, which the request count of 1
        // below relies on. The awaited text is left unclosed so that it matches whatever data
        // follows the code.
        ASSERT_TRUE(players.alice.send(R"({"r":102,"d":"1`false`false`false"})"));
        ASSERT_TRUE(players.alice.waitFor(R"({"r":104)"));
        players.startMatch();
        // The counters for ended matches are read next, so the test first waits until both players
        // have been told that the round is over.
        EXPECT_TRUE(players.alice.waitFor(R"({"r":209)"));
        EXPECT_TRUE(players.bob.waitFor(R"({"r":209)"));
        // A wrong password and an unknown name are refused, each under its own reason.
        httplib::Client web("127.0.0.1", server.webPort());
        web.Post("/v1/id/login/", "{acc:alice,pass:not-her-password-42,}alice}", "text/plain");
        web.Post("/v1/id/login/", "{acc:nobody,pass:not-her-password-42,}nobody}", "text/plain");
    }
    const std::string metrics = page(server.metricsPort(), "/metrics");
    // Asserted first, since everything after the fourth character is then taken to be the metrics
    // page.
    ASSERT_EQ(metrics.substr(0, 4), "200 ");
    const std::string text = metrics.substr(4);
    // The test does not fix who wins, so both results are added up: a draw gives 1 + 0 and a win 0
    // + 1. A series that is not on the page counts as 0.
    EXPECT_EQ(servertest::sampleOf(text, R"(oremarsh_matches_ended_total{how="clock",result="draw"})").value_or(0) +
                  servertest::sampleOf(text, R"(oremarsh_matches_ended_total{how="clock",result="win"})").value_or(0),
              1)
        << text;
    // The optional is compared directly with a number, so a series that is missing fails the check
    // just as a wrong count does.
    EXPECT_EQ(servertest::sampleOf(text, "oremarsh_matches_started_total"), 1);
    EXPECT_EQ(servertest::sampleOf(text, "oremarsh_game_logins_total"), 2) << "two players seen";
    EXPECT_EQ(servertest::sampleOf(text, R"(oremarsh_game_request_seconds_count{code="shopping_done"})"), 1)
        << "the shop's answer";
    EXPECT_EQ(servertest::sampleOf(text, R"(oremarsh_web_logins_refused_total{reason="wrong_password"})"), 1);
    EXPECT_EQ(servertest::sampleOf(text, R"(oremarsh_web_logins_refused_total{reason="unknown_name"})"), 1);
    // Lower bounds are used here because the script does not fix how many commits or frames the
    // server makes.
    EXPECT_GE(servertest::sampleOf(text, "oremarsh_store_commit_seconds_count").value_or(0), 2);
    EXPECT_GT(servertest::sampleOf(text, "oremarsh_game_frames_sent_total").value_or(0), 0);
    // Unix time in seconds lies above 1.6e9 on a correctly set clock, while an uptime or a
    // monotonic reading would be far below it.
    EXPECT_GT(servertest::sampleOf(text, "process_start_time_seconds").value_or(0), 1.6e9);
    // No label carries a name, nor anything else a client chose.
    for (const char* chosen : {"alice", "bob", "nobody"}) EXPECT_EQ(text.find(chosen), std::string::npos) << chosen;

    // promtool reads the page from standard input and exits with 0 when it accepts the format. If
    // the tool cannot be started, the status is -1 and the check fails as well.
    const auto checked = servertest::runTool({"promtool", "check", "metrics"}, text);
    EXPECT_EQ(checked.status, 0) << checked.output;

    // Stopping first means that the log is complete, shutdown lines included, and that no line is
    // still being written while it is parsed.
    ASSERT_EQ(server.stop(), 0);
    const std::string log = server.log();
    std::istringstream lines(log);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        rapidjson::Document json;
        // Each line is parsed by itself, so an object spread over several lines or a stray
        // plain-text line fails the test.
        json.Parse(line.c_str());
        ASSERT_TRUE(json.IsObject()) << line;
        ASSERT_TRUE(json.HasMember("event") && json["event"].IsString()) << line;
        ASSERT_TRUE(json.HasMember("time") && json["time"].IsString()) << line;
        // regex_match must cover the whole text, so a time without exactly three decimals, or with
        // an offset instead of the closing Z, is rejected.
        EXPECT_TRUE(std::regex_match(json["time"].GetString(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")))
            << line;
    }
    // An empty log would pass the loop without a single check, so a minimum number of lines is
    // required too.
    EXPECT_GT(count, 10) << log;
    EXPECT_NE(log.find(R"("event":"game.match_over")"), std::string::npos) << log;
    for (const std::string& secret : {std::string(kPassword), aliceToken, bobToken, std::string("not-her-password-42")}) {
        // An empty text is found in every log, so a login that gave no token would otherwise be
        // reported as a leaked secret.
        ASSERT_FALSE(secret.empty());
        EXPECT_EQ(log.find(secret), std::string::npos) << "a secret in the log";
    }
}

TEST(OpsProgramTest, ConnectionsTheServerEndsAreCountedByReason) {
    testsupport::TempDirectory dir;
    OpsServerProcess server(dir.path(), {"--connections-per-address", "1"});
    ASSERT_EQ(server.failure(), "");
    // With one connection allowed per address, this client has to be closed by the server before
    // the next one connects, or it would still hold the only place and the counts by reason would
    // change.
    GameClient unreadable(server.gamePort());
    ASSERT_TRUE(unreadable.send(R"({"x":1})"));
    EXPECT_TRUE(unreadable.waitClosed());
    GameClient first(server.gamePort());
    GameClient beyondTheAddressLimit(server.gamePort());
    EXPECT_TRUE(beyondTheAddressLimit.waitClosed());
    const std::string metrics = page(server.metricsPort(), "/metrics").substr(4);
    EXPECT_EQ(servertest::sampleOf(metrics, R"(oremarsh_game_connections_dropped_total{reason="bad_frame"})"), 1) << metrics;
    EXPECT_EQ(servertest::sampleOf(metrics, R"(oremarsh_game_connections_dropped_total{reason="address_limit"})"), 1);
    // Either code is accepted, but the two together must come to exactly one error.
    EXPECT_EQ(servertest::sampleOf(metrics, R"(oremarsh_game_errors_total{code="100"})").value_or(0) +
                  servertest::sampleOf(metrics, R"(oremarsh_game_errors_total{code="101"})").value_or(0),
              1);
}

TEST(OpsProgramTest, ReadinessFollowsTheDatabaseAndTheDrainWhileHealthStays) {
    testsupport::TempDirectory dir;
    OpsServerProcess server(dir.path(), {"--no-bots", "--console-password-file", passwordFile(dir.path()).string()});
    ASSERT_EQ(server.failure(), "");
    EXPECT_EQ(page(server.metricsPort(), "/healthz"), "200 ok\n");
    EXPECT_EQ(page(server.metricsPort(), "/readyz"), "200 ready\n");

    // The trigger makes inserts into this table fail with the text of a full disk, without filling
    // one. The 503 below repeats that text, which shows that readiness really tries a write.
    execute(server.database(), "CREATE TRIGGER refuse BEFORE INSERT ON failed_tries "
                               "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    EXPECT_EQ(page(server.metricsPort(), "/readyz"), "503 the database takes no write: store: database or disk is full\n");
    EXPECT_EQ(page(server.metricsPort(), "/healthz"), "200 ok\n") << "the process and its loop are fine";
    // With the trigger gone the next answer must be ready again, so one failure may not be
    // remembered.
    execute(server.database(), "DROP TRIGGER refuse");
    EXPECT_EQ(page(server.metricsPort(), "/readyz"), "200 ready\n");

    const ConsoleSession session = signIn(server.metricsPort());
    ASSERT_FALSE(session.token.empty());
    EXPECT_EQ(consolePost(server.metricsPort(), "/console/drain", session, "", false), 403);
    EXPECT_EQ(page(server.metricsPort(), "/readyz"), "200 ready\n") << "a refused drain drains nothing";
    EXPECT_EQ(consolePost(server.metricsPort(), "/console/drain", session, ""), 200);
    EXPECT_EQ(page(server.metricsPort(), "/readyz"), "503 draining: no new matches\n");

    // Drained, two players who are both ready start no match; a SIGTERM still stops the server.
    TwoPlayers players(server);
    ASSERT_TRUE(players.alice.send(R"({"r":100})"));
    ASSERT_TRUE(players.bob.send(R"({"r":100})"));
    EXPECT_TRUE(players.alice.waitFor(R"({"r":101,"d":[1]})"));
    // A countdown would have gone out with bob's ready, before the answer to a later shop visit.
    ASSERT_TRUE(players.alice.send(R"({"r":102,"d":"0`false`false`false"})"));
    EXPECT_TRUE(players.alice.waitFor(R"({"r":104)"));
    for (const std::string& event : players.alice.events()) EXPECT_FALSE(event.starts_with(R"({"r":107)")) << event;
    const std::string metrics = page(server.metricsPort(), "/metrics");
    // Compared without a default, so the series must be on the page with the value 0. Its absence
    // would not pass as "no match started".
    EXPECT_EQ(servertest::sampleOf(metrics.substr(4), "oremarsh_matches_started_total"), 0);
    EXPECT_EQ(servertest::sampleOf(metrics.substr(4), "oremarsh_draining"), 1);
    EXPECT_EQ(server.stop(), 0);
}

// The signed-out page is loaded before anyone signs in, and the match must still be running when
// the signed-in page is dumped. The refused requests come before the accepted one, because that
// one ends the match they are aimed at.
TEST(OpsProgramTest, TheConsoleInABrowserShowsTheMatchAndEndsIt) {
    testsupport::TempDirectory dir;
    OpsServerProcess server(dir.path(), {"--no-bots", "--countdown-seconds", "0", "--console-password-file",
                                         passwordFile(dir.path()).string()});
    ASSERT_EQ(server.failure(), "");
    const int port = server.metricsPort();
    const std::string console = "http://127.0.0.1:" + std::to_string(port) + "/console";

    // The two browser runs get separate profile folders, so no cookie can pass from one to the
    // other.
    const auto signedOut = servertest::chromiumDom(console, dir.path() / "profile-out");
    ASSERT_EQ(signedOut.status, 0);
    EXPECT_NE(signedOut.output.find(R"(<form id="login")"), std::string::npos) << signedOut.output;
    EXPECT_EQ(signedOut.output.find(R"(id="rooms")"), std::string::npos) << "only the form without the password";
    EXPECT_EQ(page(port, "/console/state"), "401 sign in first\n");

    TwoPlayers players(server);
    players.startMatch();
    // The form is sent as a person would send it; the page it leads to is the console.
    const auto form = dir.path() / "sign-in.html";
    // The local page submits itself on loading, so the browser gets its cookie from the server's
    // own answer and the DOM dumped afterwards is that of the page it was led to.
    std::ofstream(form) << "<!doctype html><form method=post action='" << console
                        << "/login'><input name=password value=\"" << kConsolePassword
                        << "\"></form><script>document.forms[0].submit()</script>";
    const auto signedIn = servertest::chromiumDom("file://" + form.string(), dir.path() / "profile-in");
    ASSERT_EQ(signedIn.status, 0);
    EXPECT_NE(signedIn.output.find(R"(<td class="room">1</td><td>alice vs bob</td><td>playing</td>)"),
              std::string::npos)
        << signedIn.output;
    const auto online = servertest::sampleOf(page(port, "/metrics").substr(4), "oremarsh_players_online");
    // Asserted because the optional is dereferenced from here on.
    ASSERT_TRUE(online);
    // The cast matters: std::to_string of the double 2 gives "2.000000", while the page shows "2".
    EXPECT_NE(signedIn.output.find(R"(<b id="players-online">)" + std::to_string(int(*online)) + "</b>"),
              std::string::npos);
    EXPECT_EQ(*online, 2);
    EXPECT_NE(signedIn.output.find("<td>this server</td><td>2</td>"), std::string::npos) << "the game servers' list";

    // This is a second session, separate from the browser's, whose cookie stays in its profile.
    const ConsoleSession session = signIn(port);
    ASSERT_FALSE(session.token.empty());
    EXPECT_EQ(consolePost(port, "/console/end-match", session, "room=1", false), 403) << "no token from the page";
    EXPECT_EQ(consolePost(port, "/console/end-match", {session.cookie, "forged"}, "room=1"), 403);
    // A real token does not make up for a wrong cookie: this gives 401, not signed in, whereas a
    // real cookie with a wrong token gives 403.
    EXPECT_EQ(consolePost(port, "/console/end-match", {"oremarsh_console=guessed", session.token}, "room=1"), 401);
    EXPECT_EQ(consolePost(port, "/console/end-match", session, "room=x"), 400);
    EXPECT_EQ(consolePost(port, "/console/end-match", session, "room=2"), 404);
    EXPECT_EQ(consolePost(port, "/console/end-match", session, "room=1"), 200);
    EXPECT_TRUE(players.alice.waitFor(R"({"r":209)"));
    EXPECT_TRUE(players.bob.waitFor(R"({"r":209)"));
    const std::string metrics = page(port, "/metrics").substr(4);
    EXPECT_EQ(servertest::sampleOf(metrics, R"(oremarsh_matches_ended_total{how="operator",result="draw"})"), 1);
    EXPECT_EQ(consolePost(port, "/console/end-match", session, "room=1"), 404) << "ended once";
}

TEST(OpsProgramTest, WrongConsolePasswordsAreRefusedThenLimited) {
    testsupport::TempDirectory dir;
    OpsServerProcess server(dir.path(), {"--console-password-file", passwordFile(dir.path()).string()});
    ASSERT_EQ(server.failure(), "");
    httplib::Client client("127.0.0.1", server.metricsPort());
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The wrong password is the beginning of the right one, so a comparison that stopped at
        // the shorter text would be caught. Five tries are refused with 403, and the sixth request
        // meets the limit.
        const auto refused = client.Post("/console/login", httplib::Params{{"password", "the operator's own"}});
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 403);
        EXPECT_FALSE(refused->has_header("Set-Cookie"));
    }
    const auto limited = client.Post("/console/login", httplib::Params{{"password", kConsolePassword}});
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->status, 429) << "even the right password waits once the tries are spent";
    EXPECT_EQ(server.stop(), 0);
}

TEST(OpsProgramTest, WithoutAPasswordFileThereIsNoConsole) {
    testsupport::TempDirectory dir;
    OpsServerProcess server(dir.path(), {});
    ASSERT_EQ(server.failure(), "");
    // Just the status is compared, as the body does not matter here. "no answer" would be cut to
    // "no a" and fail, so a dead port is not taken for a 404.
    EXPECT_EQ(page(server.metricsPort(), "/console").substr(0, 4), "404 ");
    EXPECT_EQ(page(server.webPort(), "/metrics").substr(0, 4), "404 ") << "the web API's port keeps its own routes";
}

} // namespace
