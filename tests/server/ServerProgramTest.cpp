// oremarsh-server run as a program: its options, its ports line, two players through a real round
// over HTTP and the game port, SIGTERM in the middle of a match, and the totals after a restart.

#include "app/LocalServer.h"
#include "server/store/PostgresStore.h"
#include "tests/server/PostgresCluster.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/ServerRig.h"
#include "tests/server/StoreSigning.h"
#include "tests/support/TempDirectory.h"

#include <arpa/inet.h>
#include <csignal>
#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <httplib.h>
#include <iostream>
#include <libpq-fe.h>
#include <linux/fs.h>
#include <netinet/in.h>
#include <poll.h>
#include <rapidjson/document.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawn in peakKilobytesWhile, so that the server starts with the environment of
// the tests.
extern char** environ;

namespace {

using servertest::GameClient;
using servertest::ServerProcess;
using servertest::WriteLock;

struct ProgramRun {
    // Stays -1 in meaning too: waitForEnd gives -1 for a server that a signal ended or that still
    // ran at the limit, so no exit status the tests expect can be mistaken for it.
    int status = -1;
    std::string output; // stdout and stderr together
};

// Runs the server to its end with `arguments`, everything it writes kept.
ProgramRun runServer(const std::vector<std::string>& arguments, std::vector<std::string> prefix = {}) {
    ServerProcess process(arguments, std::move(prefix));
    // Called before output(): it reads the pipe to its end, so the text below is complete. A
    // server still running at the limit gives -1 and is killed when `process` goes.
    const int status = process.waitForEnd();
    return {status, process.output()};
}

// Three exit statuses are told apart: 0 for the help, 2 for a mistake in the arguments, and 1 for
// well-formed arguments whose data folder cannot be used.
TEST(ServerProgramTest, HelpAndMistakes) {
    const auto help = runServer({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--web-port N",
                               "--game-port N",
                               "--host ADDR",
                               "--data DIR",
                               "--database CONN",
                               "--match-seconds N",
                               "--first-level N",
                               "--idle-seconds N",
                               "--broadcast TEXT",
                               "--gift URL",
                               "--log-level L",
                               "--exit-with-parent",
                               "--countdown-seconds N",
                               "--bot-wait N",
                               "--no-bots",
                               "--bot-level L",
                               "--max-connections N",
                               "--store-secret FILE",
                               "--sandbox-store",
                               "--login-tries N",
                               "--address-login-tries N",
                               "--registrations-per-hour N",
                               "--connections-per-address N",
                               "--logins-per-minute N",
                               "--log-format F",
                               "--metrics-port N",
                               "--metrics-host ADDR",
                               "--console-password-file FILE",
                               "--role R",
                               "--public-host ADDR",
                               "--public-port N",
                               "--capacity N",
                               "--drain-seconds N"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    // Each message is searched for anywhere in the output, so a row may hold just its beginning,
    // as --game-port's does without the range. Many numbers lie just outside their range: 0 where
    // it begins at 1, 65536 where it ends at 65535, -1 where it begins at 0.
    const std::pair<std::vector<std::string>, const char*> mistakes[] = {
        {{"--web-port", "x"}, "--web-port takes a number from 0 to 65535"},
        {{"--game-port", "70000"}, "--game-port takes a number"},
        {{"--match-seconds", "0"}, "--match-seconds takes a number from 1"},
        {{"--log-level", "loud"}, "--log-level takes error, info or debug"},
        {{"--bot-level", "clever"}, "--bot-level takes easy or hard"},
        {{"--bot-wait", "-1"}, "--bot-wait takes a number from 0 to 3600"},
        {{"--max-connections", "0"}, "--max-connections takes a number from 1"},
        {{"--connections-per-address", "0"}, "--connections-per-address takes a number from 1"},
        {{"--logins-per-minute", "many"}, "--logins-per-minute takes a number from 1 to 1000000"},
        {{"--data"}, "--data needs a value"},
        {{"--database", ""}, "--database takes a PostgreSQL connection string"},
        {{"--data", "d", "--database", "dbname=x"}, "--data and --database exclude each other"},
        {{"--login-tries", "0"}, "--login-tries takes a number from 1 to 1000"},
        {{"--address-login-tries", "-1"}, "--address-login-tries takes a number from 0 to 100000"},
        {{"--registrations-per-hour", "x"}, "--registrations-per-hour takes a number from 0 to 100000"},
        {{"--store-secret"}, "--store-secret needs a value"},
        {{"--sandbox-store", "--store-secret", "s"}, "--sandbox-store and --store-secret exclude each other"},
        {{"--log-format", "xml"}, "--log-format takes text or json"},
        {{"--metrics-port", "65536"}, "--metrics-port takes a number from 0 to 65535"},
        {{"--console-password-file", "pw"}, "--console-password-file needs --metrics-port"},
        {{"--role", "cloud"}, "--role takes both, web or game"},
        {{"--role", "web"}, "--role web needs --database or --data"},
        {{"--role", "web", "--data", "d", "--game-port", "1"}, "--game-port needs the game role"},
        {{"--role", "web", "--data", "d", "--drain-seconds", "5"}, "--drain-seconds needs the game role"},
        {{"--role", "web", "--data", "d", "--metrics-port", "0"}, "--metrics-port needs the game role"},
        {{"--role", "game", "--web-port", "1"}, "--web-port needs the web role"},
        {{"--capacity", "0"}, "--capacity takes a number from 1 to 1000000"},
        {{"--drain-seconds", "-1"}, "--drain-seconds takes a number from 0 to 86400"},
        {{"--public-port", "0"}, "--public-port takes a number from 1 to 65535"},
        {{"--public-host", ""}, "--public-host takes a host name or address"},
        {{"--heartbeat-stale-ms", "50"}, "--heartbeat-stale-ms takes a number from 100 to 60000"},
        {{"--fly", "1"}, "unknown option --fly"},
    };
    for (const auto& [arguments, message] : mistakes) {
        const auto run = runServer(arguments);
        // A server that took the arguments would run on instead of ending, and runServer would
        // give -1 at the limit.
        EXPECT_EQ(run.status, 2) << message;
        EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
    }
    testsupport::TempDirectory dir;
    // A plain file where the folder should be: the command line itself is right, so the status is
    // 1 and not 2.
    const auto notAFolder = dir.path() / "file";
    std::ofstream(notAFolder) << "x";
    const auto run = runServer({"--data", notAFolder.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("oremarsh-server:"), std::string::npos) << run.output;
}

// Each case has one thing wrong with the secret file. The start must end with status 1 and a
// message that holds the file's path and the reason, and no ports line may appear.
TEST(ServerProgramTest, AStoreSecretThatCannotBeUsedStopsTheStart) {
    testsupport::TempDirectory dir;
    namespace fs = std::filesystem;
    struct Case {
        const char* file;
        const char* content; // nullptr: no file
        fs::perms mode;
        // What follows the path directly in the message, so it begins with a space or a colon.
        const char* reason;
    };
    // Mode 600, which the server accepts for the secret. The "open" case adds reading by others,
    // which makes the 604 its message names.
    const auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    const Case cases[] = {
        {"missing", nullptr, ownerOnly, ": No such file or directory"},
        {"empty", "", ownerOnly, " is empty"},
        {"blank-line", "\n", ownerOnly, " is empty"},
        {"short", "only 31 bytes of secret text!!\n", ownerOnly, " is shorter than 32 bytes"},
        {"open", "a secret of 32 bytes or more, at least", ownerOnly | fs::perms::others_read,
         ": open to others (mode 604): chmod 600 it"},
        {"folder", nullptr, ownerOnly, ": not a plain file"},
    };
    // Made here because the loop writes a file only for a row with content. "missing" has none
    // either, and nothing is made for it.
    fs::create_directory(dir.path() / "folder");
    for (const Case& c : cases) {
        const auto file = dir.path() / c.file;
        // Tested as a pointer: the "empty" row's content is not null, so its file is made with
        // nothing in it.
        if (c.content) {
            std::ofstream(file) << c.content;
            // Set explicitly for each file written, since the umask decides what mode a new file
            // gets. Otherwise a file meant to be empty or short could be refused for its mode
            // instead.
            fs::permissions(file, c.mode);
        }
        const auto run =
            runServer({"--data", (dir.path() / "data").string(), "--store-secret", file.string()});
        EXPECT_EQ(run.status, 1) << c.file;
        EXPECT_NE(
            run.output.find("oremarsh-server: --store-secret: the store secret " + file.string() + c.reason),
            std::string::npos)
            << run.output;
        // The ports line begins with {"web" when the web role is served, so its absence shows that
        // the server stopped before it announced a port.
        EXPECT_EQ(run.output.find("{\"web\""), std::string::npos) << "nothing was opened";
    }
}

// A registered account's session token, through the web API.
std::string registerAndLogIn(httplib::Client& web, const std::string& name) {
    // For alice the body is {acc:alice,pass:pw,}alice}, and the registration and the login send
    // the same text.
    const std::string body = "{acc:" + name + ",pass:pw,}" + name + "}";
    // Checks that an answer came, not what it says. The purchase test calls this again for an
    // alice who has her account already, and there the login alone decides.
    EXPECT_TRUE(web.Post("/v1/id/reg/", body, "text/plain"));
    const auto answer = web.Post("/v1/id/login/", body, "text/plain");
    rapidjson::Document json;
    json.Parse(answer ? answer->body.c_str() : "");
    // Without an answer the parsed text is empty and `json` is no object, so the caller gets an
    // empty token, just as for an answer that has no "signature".
    return json.IsObject() && json.HasMember("signature") ? json["signature"].GetString() : "";
}

// The name and the token go into the JSON as they are, without escaping, so neither may hold a
// quote or a backslash. For alice and token T it gives {"o":"1","u":"alice","s":"T"}.
std::string loginRequest(const std::string& name, const std::string& token) {
    return R"({"o":"1","u":")" + name + R"(","s":")" + token + R"("})";
}

// Alice's 206 request ends the first match, which bob wins. SIGTERM cuts off the second, which
// counts as a draw. A second server on the same folder must then show both in its board.
TEST(ServerProgramTest, TotalsOfFinishedAndInterruptedMatchesOutliveARestart) {
    testsupport::TempDirectory dir;
    std::string error;
    auto server = oremarsh::LocalServer::start(OREMARSH_SERVER_PROGRAM, dir.path(), error, {"--no-bots"});
    ASSERT_TRUE(server) << error;
    httplib::Client web("127.0.0.1", server->webPort());
    const std::string aliceToken = registerAndLogIn(web, "alice");
    const std::string bobToken = registerAndLogIn(web, "bob");
    {
        GameClient alice(server->gamePort()), bob(server->gamePort());
        ASSERT_TRUE(alice.send(loginRequest("alice", aliceToken)));
        // Awaited before bob sends his login, so that alice is in first on every run and the seat
        // numbers in the messages below hold.
        ASSERT_TRUE(alice.waitFor(R"({"h":2})"));
        ASSERT_TRUE(bob.send(loginRequest("bob", bobToken)));
        ASSERT_TRUE(bob.waitFor(R"({"h":2})"));
        for (int match = 0; match < 2; ++match) {
            ASSERT_TRUE(alice.send(R"({"r":100})"));
            ASSERT_TRUE(bob.send(R"({"r":100})"));
            // Both players must have heard 203 before the test goes on, so the match is running
            // for both when it is ended or interrupted.
            ASSERT_TRUE(alice.waitFor(R"({"r":203})"));
            ASSERT_TRUE(bob.waitFor(R"({"r":203})"));
            // Just the first match is finished here; the second is left running when the loop
            // ends, for the stop below to interrupt.
            if (match == 0) {
                ASSERT_TRUE(alice.send(R"({"r":206,"d":1})"));
                ASSERT_TRUE(bob.waitFor(R"({"r":212,"d":[1000,0,1,0,0]})"));
            }
        }
        EXPECT_EQ(server->stop(), 0) << "SIGTERM with a match in progress";
        EXPECT_TRUE(bob.waitFor(R"({"r":209,"d":[0,2,0,0]})")) << "the interrupted match ends by its scores";
        EXPECT_TRUE(alice.waitClosed());
    }
    // The same data folder again, but a new process whose ports may differ, hence a new web client
    // from the new server's port.
    server = oremarsh::LocalServer::start(OREMARSH_SERVER_PROGRAM, dir.path(), error);
    ASSERT_TRUE(server) << error;
    httplib::Client again("127.0.0.1", server->webPort());
    const auto board = again.Get("/v1/client/?command=14&module=oremarsh&acc=alice");
    ASSERT_TRUE(board);
    // Bob has one win and one draw, alice one draw and one loss, two matches each. The last number
    // in "me" agrees with alice's second place in the list.
    EXPECT_EQ(board->body, R"({"code":1,"data":[["bob",1,1,0],["alice",0,1,1]],"me":["alice",0,1,1,2]})");
    EXPECT_EQ(server->stop(), 0);
}

// The answer body of a purchase request or confirmation, or "status N" for any status but 200.
std::string purchasePost(httplib::Client& web, const char* path, const std::string& body,
                         const std::string& token) {
    // The session token travels in the `signature` header, under the same name the login's answer
    // gives it.
    const auto answer = web.Post(path, {{"signature", token}}, body, "text/plain");
    if (!answer) return "no answer";
    return answer->status == 200 ? answer->body : "status " + std::to_string(answer->status);
}

// The player's confirmation alone pays nothing: it is answered with code 3 until the store's
// signed report has come, and the very same request then brings the 3000.
TEST(ServerProgramTest, APurchaseIsPaidOnlyByTheStoresSignedReport) {
    testsupport::TempDirectory dir;
    const std::string secret = "the store's secret, read from its file once";
    const auto secretFile = dir.path() / "store-secret";
    // The newline is not part of the secret: the report below is signed with `secret` without it
    // and must be accepted.
    std::ofstream(secretFile) << secret << "\n";
    // Owner only, because the server refuses to start with a secret file that others can read.
    std::filesystem::permissions(secretFile,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::string error;
    auto server = oremarsh::LocalServer::start(OREMARSH_SERVER_PROGRAM, dir.path() / "data", error,
                                               {"--store-secret", secretFile.string()});
    ASSERT_TRUE(server) << error;
    httplib::Client web("127.0.0.1", server->webPort());
    const std::string token = registerAndLogIn(web, "alice");
    rapidjson::Document opened;
    // Parse copies the strings into `opened`, so the answer's temporary text may go at the end of
    // this line.
    opened.Parse(purchasePost(web, "/v1/purchase/reqs/", "{module:oremarsh,acc:alice}", token).c_str());
    ASSERT_TRUE(opened.IsObject() && opened.HasMember("id"));
    const std::string id = opened["id"].GetString();
    // Sent twice unchanged, before and after the store's report, so the different answers can come
    // only from the report.
    const std::string confirm = "{acc:alice,id:" + id + ",pack:2}";
    EXPECT_EQ(purchasePost(web, "/v1/purchase/conf/", confirm, token), R"({"code":3})");
    // Built once and used both for the signature and as the body: the signature covers the exact
    // bytes, so the two must not differ.
    const std::string report = servertest::storeReportBody(id, 2, "from-the-store-001");
    const auto paid =
        web.Post("/v1/store/paid", {{"store-signature", servertest::storeSignature(secret, report)}}, report,
                 "application/x-www-form-urlencoded");
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->body, R"({"code":1})");
    EXPECT_EQ(purchasePost(web, "/v1/purchase/conf/", confirm, token), R"({"code":1,"money":3000})");
    EXPECT_EQ(server->stop(), 0);

    // Neither a store secret nor the sandbox: no purchase opens.
    server = oremarsh::LocalServer::start(OREMARSH_SERVER_PROGRAM, dir.path() / "data", error);
    ASSERT_TRUE(server) << error;
    httplib::Client again("127.0.0.1", server->webPort());
    // The account is in the data folder from the first run; the login gives alice a token from
    // this server.
    const std::string second = registerAndLogIn(again, "alice");
    EXPECT_EQ(purchasePost(again, "/v1/purchase/reqs/", "{module:oremarsh,acc:alice}", second),
              R"({"code":2})");
    EXPECT_EQ(server->stop(), 0);
}

// The server's peak memory in kilobytes over a run of it in which `act` is done with its web port.
long peakKilobytesWhile(const std::vector<std::string>& arguments,
                        const std::function<void(int webPort)>& act) {
    // Port 0 lets the system choose free ports; the web port chosen is read from the ports line
    // below.
    std::vector<std::string> all{OREMARSH_SERVER_PROGRAM, "--web-port", "0", "--game-port", "0", "--no-bots"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // `argv` points into the strings of `all`, which must therefore stay unchanged until the
    // server is spawned.
    for (auto& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only stdout goes to the pipe, so that nothing written to stderr can get into the line parsed
    // below.
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    std::string line;
    char byte = 0;
    pollfd poller{ends[0], POLLIN, 0};
    // Read byte by byte up to the first newline, so `line` holds one line and no more. The limit
    // applies to the wait for each byte; a timeout or the end of the output leaves the line as it
    // is.
    while (spawned == 0 && line.find('\n') == std::string::npos &&
           ::poll(&poller, 1, static_cast<int>(servertest::kWaitLimit.count())) > 0 &&
           ::read(ends[0], &byte, 1) == 1)
        line += byte;
    ::close(ends[0]);
    if (spawned != 0) return -1;
    rapidjson::Document ports;
    ports.Parse(line.c_str());
    // Without a usable ports line `act` is not called, but the server is still ended and reaped
    // below.
    if (ports.IsObject() && ports.HasMember("web") && ports["web"].IsInt()) act(ports["web"].GetInt());
    ::kill(pid, SIGTERM);
    int status = 0;
    // wait4 gives the usage of this one child. getrusage with RUSAGE_CHILDREN would give the
    // largest peak of all the children reaped so far, among them servers of other tests.
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return -1;
    // Linux counts ru_maxrss in kilobytes.
    return usage.ru_maxrss;
}

// An unknown name is checked against a dummy hash, so its answer costs what a known name's does. That
// cost shows, without a clock, in the memory Argon2id fills (64 MiB with the limits the server uses).
TEST(ServerProgramTest, ALoginOfAnUnknownNameRunsThePasswordHash) {
    testsupport::TempDirectory dir;
    // The ASSERT in here leaves only the lambda, so the server is still ended and measured after a
    // failure.
    const long peak = peakKilobytesWhile({"--data", dir.path().string()}, [](int webPort) {
        httplib::Client web("127.0.0.1", webPort);
        const auto answer = web.Post("/v1/id/login/", "{acc:nobody,pass:guess}", "text/plain");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->body, R"({"code":2})");
    });
    // 64 MiB is 65536 kilobytes. The -1 of a run that could not be measured fails here as well.
    EXPECT_GE(peak, 64 * 1024);
}

// True once nothing listens on the loopback port any more (the server stopped accepting), checked
// until the limit.
bool portCloses(int port, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // Each probe needs a socket of its own. A connection that succeeds shows that the port
        // still listens; it is closed at once and the loop tries again.
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool refused = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0;
        ::close(probe);
        if (refused) return true;
        std::this_thread::yield();
    }
    return false;
}

// A lock on the database holds alice's save back while the server is told to stop. Once the lock
// is released the save must be committed, the answer sent, the connection closed and the exit
// status 0, in spite of the stop.
TEST(ServerProgramTest, ASaveQueuedAtSigtermIsCommittedAndAnsweredBeforeTheServerEnds) {
    testsupport::TempDirectory dir;
    std::string error;
    auto server = oremarsh::LocalServer::start(OREMARSH_SERVER_PROGRAM, dir.path(), error, {"--no-bots"});
    ASSERT_TRUE(server) << error;
    httplib::Client web("127.0.0.1", server->webPort());
    const std::string token = registerAndLogIn(web, "alice");
    GameClient alice(server->gamePort());
    ASSERT_TRUE(alice.send(loginRequest("alice", token)));
    ASSERT_TRUE(alice.waitFor(R"({"h":2})"));
    {
        // Held to the end of this block, so the save cannot be committed before the server has
        // begun to stop.
        WriteLock lock(dir.path() / "oremarsh.db");
        ASSERT_TRUE(alice.send(R"({"r":102,"d":"2`false`false`false"})"));
        // A chat line needs no save, so its 108 comes in spite of the lock, and it shows that the
        // shop request sent before it has been taken up.
        ASSERT_TRUE(alice.send(R"({"r":105,"d":"ping"})"));
        ASSERT_TRUE(alice.waitFor(R"({"r":108)")); // the shop visit's save is queued behind the lock
        ASSERT_EQ(::kill(server->pid(), SIGTERM), 0);
        // The lock must not go before this: released earlier, it could let the save through before
        // the stop and the test would show nothing.
        ASSERT_TRUE(portCloses(server->gamePort(), servertest::kWaitLimit)) << "the server is stopping";
    }
    // Two bombs cost 100 of the 1000 coins a new player has, which leaves 900.
    EXPECT_TRUE(alice.waitFor(R"({"r":104,"d":[true,900,2,false,false,false]})"));
    EXPECT_TRUE(alice.waitClosed());
    EXPECT_EQ(server->stop(), 0);
    // Read from the file itself after the server has ended, so the values are the committed ones
    // and not what the server held in memory.
    const auto stored = server::SqliteStore(dir.path() / "oremarsh.db").loadRecord("alice");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->coin, 900);
    EXPECT_EQ(stored->bomb, 2);
}

// The immutable flag on a file or folder (even root cannot write it then), cleared again at the end;
// the tests run as root, which file modes do not stop.
class Immutable {
public:
    explicit Immutable(std::filesystem::path path) : path_(std::move(path)) { set(true); }
    // Clears the flag only if this object set it. Left on, it would keep the temporary folder from
    // being removed.
    ~Immutable() {
        if (applied_) set(false);
    }
    // A copy would clear the flag when it goes, while the original still counts on it.
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    // False where the file system or the user's rights do not allow the flag; the start failure
    // cases are then skipped.
    bool applied() const { return applied_; }

private:
    void set(bool on) {
        // Read-only is enough for the flag's ioctl. It also works for a folder, and for a file
        // that is already immutable and can no longer be opened for writing.
        const int file = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        if (file >= 0 && ::ioctl(file, FS_IOC_GETFLAGS, &flags) == 0) {
            // The flags read before are written back with this one bit changed, so the file's
            // other flags stay as they were.
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            // `&& on` makes this false after clearing, whether or not the ioctl succeeded.
            applied_ = ::ioctl(file, FS_IOC_SETFLAGS, &flags) == 0 && on;
        }
        if (file >= 0) ::close(file);
    }
    std::filesystem::path path_;
    bool applied_ = false;
};

// A loopback port something else listens on.
class TakenPort {
public:
    TakenPort() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        // The port is left at 0, so bind takes a free one, which getsockname then writes into
        // `address`.
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // Each step runs only if the one before it succeeded; otherwise port_ stays 0. The socket
        // listens and never accepts, which is enough to keep a server off the port.
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(socket_, 1) == 0 &&
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~TakenPort() { ::close(socket_); }
    // A copy would close the same descriptor a second time.
    TakenPort(const TakenPort&) = delete;
    TakenPort& operator=(const TakenPort&) = delete;
    int port() const { return port_; }

private:
    int socket_;
    int port_ = 0;
};

// For a missing path status() does not throw but gives permissions equal to none of the modes the
// tests compare with, so the comparison fails there.
std::filesystem::perms modeOf(const std::filesystem::path& path) {
    return std::filesystem::status(path).permissions();
}

// Every byte of a file, empty when it cannot be read.
std::string contentsOf(const std::filesystem::path& path) {
    // The iterators copy zero bytes like any other, so a search in a database file covers all of
    // it and does not stop at the first zero.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// True when the web API answers discovery. Asked before a stop too: cpp-httplib's stop in the moment
// after its start can miss its accept loop and hang.
bool answersDiscovery(int webPort) {
    httplib::Client web("127.0.0.1", webPort);
    const auto answer = web.Get("/v1/client/?command=9");
    return answer && answer->status == 200;
}

TEST(ServerProgramTest, ASecondServerOnTheSameDataFolderStopsAndNamesTheFirst) {
    testsupport::TempDirectory dir;
    ServerProcess first({"--data", dir.path().string(), "--no-bots"});
    ASSERT_TRUE(first.waitForPorts()) << first.output();
    ASSERT_TRUE(answersDiscovery(first.webPort()));
    // Needs no stop: it must end by itself, because the first server holds the folder.
    const auto second = runServer({"--data", dir.path().string()});
    EXPECT_EQ(second.status, 1);
    // The whole output is compared, so there may be no ports line or second message. The pid is
    // the first server's own, since it was started without a prefix command.
    EXPECT_EQ(second.output, "oremarsh-server: the data folder " + dir.path().string() +
                                 " is in use by another server (pid " + std::to_string(first.pid()) + ")\n");
    EXPECT_EQ(first.stop(), 0);
    ServerProcess third({"--data", dir.path().string(), "--no-bots"});
    ASSERT_TRUE(third.waitForPorts()) << "the lock goes with the server that held it: " << third.output();
    EXPECT_TRUE(answersDiscovery(third.webPort()));
    EXPECT_EQ(third.stop(), 0);
}

// Runs the server once in a folder that exists with mode 755 and once in one it must make itself.
// The files have mode 600 in both; the first folder keeps its 755 and the new one gets 700.
TEST(ServerProgramTest, TheDataIsPrivateAndAFolderThatExistsKeepsItsMode) {
    testsupport::TempDirectory dir;
    using std::filesystem::perms;
    const perms shared = perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec;
    std::filesystem::permissions(dir.path(), shared);
    // Neither `made` nor `here` exists yet, so the server has to create more than one level.
    const auto made = dir.path() / "made" / "here";
    std::string token;
    for (const auto& folder : {dir.path(), made}) {
        ServerProcess server({"--data", folder.string(), "--no-bots"});
        ASSERT_TRUE(server.waitForPorts()) << server.output();
        httplib::Client web("127.0.0.1", server.webPort());
        token = registerAndLogIn(web, "alice");
        ASSERT_FALSE(token.empty());
        // Checked while the server runs, because SQLite normally removes the -wal and -shm files
        // when the last connection closes.
        for (const char* name : {"oremarsh.db", "oremarsh.db-wal", "oremarsh.db-shm", "oremarsh.lock"})
            EXPECT_EQ(modeOf(folder / name), perms::owner_read | perms::owner_write) << folder / name;
        std::string everything;
        // In WAL mode a fresh write may be in the -wal file alone until a checkpoint moves it, so
        // the main file by itself would not prove the token absent.
        for (const char* name : {"oremarsh.db", "oremarsh.db-wal"}) everything += contentsOf(folder / name);
        EXPECT_EQ(everything.find(token), std::string::npos) << "a session token is stored in clear";
        EXPECT_EQ(server.stop(), 0);
    }
    EXPECT_EQ(modeOf(dir.path()), shared);
    EXPECT_EQ(modeOf(made), perms::owner_all);
}

// A valid database of the current schema at `file`, then `sql` run on it.
void makeDatabase(const std::filesystem::path& file, const char* sql = "") {
    { server::SqliteStore store(file); }
    // The store above has made the tables and is closed again; `sql` runs over a plain connection
    // that checks no schema version.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The command that runs a program as the user nobody (the tests run as root, whom modes do not stop).
std::vector<std::string> asNobody() {
    // setpriv replaces itself with the program, so the pid and the exit status are the server's.
    // Clearing the supplementary groups matters because root's would otherwise stay and could
    // still give access. Changing the user needs root.
    return {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
}

// Each fault at start: exit 1 and one line that names the file or port and the system's reason.
TEST(ServerProgramTest, StartFailuresNameTheFileOrPortAndTheReason) {
    struct Case {
        const char* name;
        // Prepares `folder` (which exists and is empty); returns the arguments beyond --data and the
        // parts the line must hold, or nothing when this machine cannot set the case up.
        std::function<std::optional<std::pair<std::vector<std::string>, std::vector<std::string>>>(
            const std::filesystem::path& folder, std::vector<std::unique_ptr<Immutable>>& flags, TakenPort& port)>
            prepare;
    };
    using Setup = std::optional<std::pair<std::vector<std::string>, std::vector<std::string>>>;
    const Case cases[] = {
        {"database that cannot be written",
         [](const auto& folder, auto& flags, auto&) -> Setup {
             // Made before the flag is set, and valid, so being unable to write it is the only
             // fault the server can meet.
             makeDatabase(folder / "oremarsh.db");
             flags.push_back(std::make_unique<Immutable>(folder / "oremarsh.db"));
             // Without the flag the server would start normally and run to the limit, so the case
             // is given up instead.
             if (!flags.back()->applied()) return std::nullopt;
             // An immutable file gives "Operation not permitted", even to root; the case with
             // another owner gets "Permission denied" from the folder's mode.
             return std::pair{std::vector<std::string>{}, std::vector<std::string>{(folder / "oremarsh.db").string(),
                                                                                   "Operation not permitted"}};
         }},
        {"folder that cannot be written",
         [](const auto& folder, auto& flags, auto&) -> Setup {
             flags.push_back(std::make_unique<Immutable>(folder));
             if (!flags.back()->applied()) return std::nullopt;
             return std::pair{std::vector<std::string>{}, std::vector<std::string>{folder.string() + " cannot be written",
                                                                                   "Operation not permitted"}};
         }},
        {"folder that cannot be written, its files there",
         [](const auto& folder, auto& flags, auto&) -> Setup {
             // With the database and the lock file already there, the server has no need to create
             // them; it must still notice that the folder takes no new files.
             makeDatabase(folder / "oremarsh.db");
             std::ofstream(folder / "oremarsh.lock") << "";
             flags.push_back(std::make_unique<Immutable>(folder));
             if (!flags.back()->applied()) return std::nullopt;
             return std::pair{std::vector<std::string>{}, std::vector<std::string>{folder.string() + " cannot be written",
                                                                                   "Operation not permitted"}};
         }},
        {"folder another user owns",
         [](const auto& folder, auto&, auto&) -> Setup {
             // Needs root to change the user, and a trial run shows whether setpriv is there and
             // nobody may execute the server at all.
             if (::geteuid() != 0 || runServer({"--help"}, asNobody()).status != 0) return std::nullopt;
             // Mode 711: nobody can pass through the folder but not create files in it, so it is
             // the writing that fails.
             std::filesystem::permissions(folder, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                                      std::filesystem::perms::others_exec);
             // "as nobody" is no server option: the loop below turns it into the setpriv prefix.
             return std::pair{std::vector<std::string>{"as nobody"},
                              std::vector<std::string>{folder.string() + " cannot be written", "Permission denied"}};
         }},
        {"database of a newer schema",
         [](const auto& folder, auto&, auto&) -> Setup {
             // 9 stands for a schema later than kSchemaVersion. The line must name both numbers
             // and the file.
             makeDatabase(folder / "oremarsh.db", "PRAGMA user_version = 9");
             return std::pair{std::vector<std::string>{},
                              std::vector<std::string>{(folder / "oremarsh.db").string(), "schema version is 9",
                                                       "this server's " + std::to_string(server::SqliteStore::kSchemaVersion)}};
         }},
        {"game port in use",
         [](const auto&, auto&, TakenPort& port) -> Setup {
             // `port` goes on listening until the server has ended, so the server's own bind must
             // fail.
             const std::string taken = std::to_string(port.port());
             return std::pair{std::vector<std::string>{"--game-port", taken},
                              std::vector<std::string>{"cannot listen on 127.0.0.1:" + taken + ": in use"}};
         }},
        {"web port in use",
         [](const auto&, auto&, TakenPort& port) -> Setup {
             const std::string taken = std::to_string(port.port());
             return std::pair{std::vector<std::string>{"--web-port", taken},
                              std::vector<std::string>{"cannot listen on 127.0.0.1:" + taken + ": in use"}};
         }},
    };
    for (const Case& fault : cases) {
        SCOPED_TRACE(fault.name);
        testsupport::TempDirectory dir;
        // Declared after `dir` and so destroyed before it: the immutable flags are cleared before
        // the folder is removed.
        std::vector<std::unique_ptr<Immutable>> flags;
        TakenPort port;
        const auto setup = fault.prepare(dir.path(), flags, port);
        // Skipped with a note rather than failed, since the machine and not the server is the
        // reason.
        if (!setup) {
            std::cout << "skipped on this machine: " << fault.name << "\n";
            continue;
        }
        std::vector<std::string> arguments{"--data", dir.path().string(), "--no-bots"};
        std::vector<std::string> prefix;
        for (const std::string& argument : setup->first) {
            if (argument == "as nobody") {
                prefix = asNobody();
            } else {
                arguments.push_back(argument);
            }
        }
        const auto run = runServer(arguments, prefix);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_TRUE(run.output.starts_with("oremarsh-server: ")) << run.output;
        // One newline in stdout and stderr together: the fault is told in one line, with no ports
        // line before it.
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        for (const std::string& part : setup->second) EXPECT_NE(run.output.find(part), std::string::npos) << run.output;
    }
}

// The database deleted, or another put in its place, while the server runs: nothing is answered as
// saved any more, the server says why and ends with status 1.
TEST(ServerProgramTest, ADatabaseDeletedOrReplacedWhileRunningStopsTheServer) {
    const auto remove = [](const std::filesystem::path& database) { std::filesystem::remove(database); };
    const auto replace = [](const std::filesystem::path& database) {
        const auto other = database.parent_path() / "other.db";
        // The new file is valid and has the current schema, so the server can tell only by the
        // file itself that it is another one.
        makeDatabase(other);
        // A rename within one folder puts the new file at the path in one step, so there is no
        // moment without a database.
        std::filesystem::rename(other, database);
    };
    struct Loss {
        const char* name;
        std::function<void(const std::filesystem::path&)> lose;
        bool visitShop; // else nothing is written after it: the server notices by itself
    };
    const Loss losses[] = {{"deleted", remove, true}, {"replaced", replace, true}, {"deleted while idle", remove, false}};
    for (const auto& [name, lose, visitShop] : losses) {
        SCOPED_TRACE(name);
        testsupport::TempDirectory dir;
        ServerProcess server({"--data", dir.path().string(), "--no-bots", "--log-level", "error"});
        ASSERT_TRUE(server.waitForPorts()) << server.output();
        httplib::Client web("127.0.0.1", server.webPort());
        const std::string token = registerAndLogIn(web, "alice");
        GameClient alice(server.gamePort());
        ASSERT_TRUE(alice.send(loginRequest("alice", token)));
        ASSERT_TRUE(alice.waitFor(R"({"h":2})"));
        // On Linux a process can go on writing to an open file whose name is gone. A save could
        // thus seem to succeed and yet be lost, which is why the server has to watch for it.
        lose(dir.path() / "oremarsh.db");
        // The result is not checked: the server may have noticed the loss and closed the
        // connection already.
        if (visitShop) alice.send(R"({"r":102,"d":"2`false`false`false"})");
        EXPECT_TRUE(alice.waitClosed());
        // Looked at after the connection has closed, when no further answer can come.
        for (const std::string& event : alice.events())
            EXPECT_FALSE(event.starts_with(R"({"r":104,"d":[true)")) << "answered as saved: " << event;
        // No signal is sent: the server must end on its own, and with status 1 rather than the 0
        // of an ordered stop.
        EXPECT_EQ(server.waitForEnd(), 1);
        EXPECT_NE(server.output().find("oremarsh.db was deleted or replaced while the server ran"), std::string::npos)
            << server.output();
    }
}

// The server over a PostgreSQL database: accounts and tokens from its web API, a login, a shop visit
// and a match on its game port, and the match's totals in the database once SIGTERM has ended it.
TEST(ServerProgramTest, OverPostgresAPlayersLoginShopVisitAndMatchAreKept) {
    servertest::PostgresDatabase database;
    ServerProcess server({"--database", database.connection(), "--no-bots"});
    ASSERT_TRUE(server.waitForPorts()) << server.output();
    httplib::Client web("127.0.0.1", server.webPort());
    const std::string aliceToken = registerAndLogIn(web, "alice");
    const std::string bobToken = registerAndLogIn(web, "bob");
    {
        GameClient alice(server.gamePort()), bob(server.gamePort());
        ASSERT_TRUE(alice.send(loginRequest("alice", aliceToken)));
        ASSERT_TRUE(alice.waitFor(R"({"h":2})"));
        ASSERT_TRUE(bob.send(loginRequest("bob", bobToken)));
        ASSERT_TRUE(bob.waitFor(R"({"h":2})"));
        // The shop visit comes before either player is ready, so the purchase is answered before
        // the match begins.
        ASSERT_TRUE(alice.send(R"({"r":102,"d":"2`false`false`false"})"));
        EXPECT_TRUE(alice.waitFor(R"({"r":104,"d":[true,900,2,)")) << "two bombs bought and saved";
        ASSERT_TRUE(alice.send(R"({"r":100})"));
        ASSERT_TRUE(bob.send(R"({"r":100})"));
        ASSERT_TRUE(alice.waitFor(R"({"r":203})"));
        ASSERT_TRUE(bob.waitFor(R"({"r":203})"));
        EXPECT_EQ(server.stop(), 0) << server.output();
        EXPECT_TRUE(bob.waitFor(R"({"r":209)")) << "the interrupted match ends by its scores";
    }
    // Opened after the server has ended, so it sees what was committed and nothing the server
    // merely held.
    server::PostgresStore store(database.connection());
    for (const char* name : {"alice", "bob"}) {
        const auto record = store.loadRecord(name);
        ASSERT_TRUE(record) << name;
        // The sum is 1 whichever way the match went, so the check asks only that it was counted
        // once for each player.
        EXPECT_EQ(record->win + record->draw + record->lose, 1) << name;
    }
    EXPECT_EQ(store.loadRecord("alice")->coin, 900);
}

// Two servers on one database: a purchase confirmed once is credited by the first server alice logs in
// on, and not again by the second.
TEST(ServerProgramTest, TwoServersOnOneDatabaseCreditAConfirmedPurchaseOnce) {
    servertest::PostgresDatabase database;
    ServerProcess first({"--database", database.connection(), "--no-bots"});
    // Both run at the same time: the servers share the database and no data folder, so no folder
    // lock stands between them.
    ServerProcess second({"--database", database.connection(), "--no-bots"});
    ASSERT_TRUE(first.waitForPorts()) << first.output();
    ASSERT_TRUE(second.waitForPorts()) << second.output();
    server::PostgresStore store(database.connection());
    // No password will match this text; alice logs in with the token alone, which both servers
    // find in the database.
    ASSERT_TRUE(store.createAccount("alice", "not a real hash"));
    const std::string token = store.issueToken("alice", server::Store::Clock::now() + std::chrono::hours(1));
    const std::string id = store.openPurchase("alice");
    // Confirmed while alice is on neither server, so the 3000 wait in the database for her next
    // login.
    ASSERT_EQ(store.confirmPurchase("alice", id, 2, 3000), server::ConfirmResult::Confirmed);
    {
        GameClient alice(first.gamePort());
        ASSERT_TRUE(alice.send(loginRequest("alice", token)));
        // The 1000 coins of a new player and the 3000 of the purchase.
        EXPECT_TRUE(alice.waitFor(R"({"s":[4000,)")) << "credited at the login";
        // Stopped before alice logs in on the second server, which must load the saved 4000 and
        // not an older amount.
        EXPECT_EQ(first.stop(), 0) << "its save committed before it ends";
    }
    GameClient alice(second.gamePort());
    ASSERT_TRUE(alice.send(loginRequest("alice", token)));
    // A second credit would show 7000 here.
    EXPECT_TRUE(alice.waitFor(R"({"s":[4000,)")) << "not credited again";
    EXPECT_EQ(second.stop(), 0);
    EXPECT_EQ(store.loadRecord("alice")->coin, 4000);
    // Nothing confirmed is left to credit, so a later login cannot bring the 3000 again.
    EXPECT_TRUE(store.confirmedPurchases("alice").empty());
}

// A PostgreSQL database whose schema is newer than this server's: exit 1, naming both versions.
TEST(ServerProgramTest, OverPostgresANewerSchemaStopsTheStart) {
    servertest::PostgresDatabase database;
    { server::PostgresStore made(database.connection()); }
    // The store above has made the schema and is closed. This connection only raises the version
    // number; the tables stay those of the current schema.
    PGconn* connection = PQconnectdb(database.connection().c_str());
    // PQclear frees the result. Should the update fail, the server would find its own version,
    // start and run to the limit, and the status below would be -1.
    PQclear(PQexec(connection, "UPDATE schema_version SET version = 7"));
    PQfinish(connection);
    const auto run = runServer({"--database", database.connection(), "--no-bots"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("schema version is 7"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("this server's " + std::to_string(server::PostgresStore::kSchemaVersion)),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("{\"web\""), std::string::npos) << "nothing was opened";
}

} // namespace
