/*
 * Sets up a throwaway PostgreSQL server for the tests and hands out a fresh database for each
 * PostgresDatabase object. The cluster starts on the first call of shared() and stops at the
 * program's end. It is reached through a Unix socket in its own temporary folder. Server programs
 * are run through runAsOwner(), while databases are created and dropped with SQL through
 * administer(). Failures are thrown as exceptions, except in the destructors, which swallow them.
 */
#include "tests/server/PostgresCluster.h"

#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <libpq-fe.h>
#include <pwd.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace servertest {

namespace {
constexpr const char* kBinaries = "/usr/lib/postgresql/15/bin/";
constexpr const char* kRole = "oremarsh"; // the cluster's superuser, as the tests connect

// A file that cannot be opened gives an empty text, so an error message can include a server log
// that does not exist yet.
std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the command with its output appended to `log`; its exit status (-1 when it could not run).
int run(std::vector<std::string> command, const std::filesystem::path& log) {
    std::vector<char*> argv;
    for (std::string& part : command) argv.push_back(part.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Appending matters because starting and stopping the cluster both write to pg_ctl.log.
    // Standard error is then made a copy of standard output, so this action has to come first.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

PostgresCluster& PostgresCluster::shared() {
    // Built on first use, and once even when several threads ask. If the constructor throws, the
    // next call tries again.
    static PostgresCluster cluster;
    return cluster;
}

PostgresCluster::PostgresCluster()
    : socketFolder_(folder_.path() / "cluster"), dataFolder_(socketFolder_ / "data") {
    std::filesystem::create_directory(socketFolder_);
    // PostgreSQL refuses to run as root, so under root the cluster's folder is given to the
    // postgres user and the programs are started as that user.
    if (::geteuid() == 0) {
        const passwd* owner = ::getpwnam("postgres");
        if (!owner) throw std::runtime_error("no postgres user: install the postgresql package (scripts/setup)");
        // The temporary folder is root's (0700): the cluster's owner must pass through it.
        std::filesystem::permissions(folder_.path(), std::filesystem::perms::others_exec,
                                     std::filesystem::perm_options::add);
        if (::chown(socketFolder_.c_str(), owner->pw_uid, owner->pw_gid) != 0)
            throw std::runtime_error("cannot give " + socketFolder_.string() + " to postgres");
    }
    // Local connections need no password, and skipping the sync saves time on data that is thrown
    // away anyway.
    runAsOwner("initdb", {"-D", dataFolder_.string(), "-A", "trust", "-U", kRole, "--no-sync"});
    // An empty listen_addresses turns TCP off, so no other server's TCP port can clash. With -w
    // the call returns once the server accepts connections, so databases can be created right
    // away.
    runAsOwner("pg_ctl", {"-D", dataFolder_.string(), "-o",
                          "-k " + socketFolder_.string() + " -c listen_addresses=''", "-l",
                          (socketFolder_ / "server.log").string(), "-w", "start"});
}

PostgresCluster::~PostgresCluster() {
    try {
        // Fast mode disconnects the remaining clients instead of waiting for them to leave.
        runAsOwner("pg_ctl", {"-D", dataFolder_.string(), "-m", "fast", "-w", "stop"});
    } catch (const std::exception&) {
        // Going away at the program's end: the folder is removed whatever became of the server.
    }
}

void PostgresCluster::runAsOwner(const std::string& program, std::vector<std::string> arguments) const {
    std::vector<std::string> command;
    if (::geteuid() == 0) command = {"runuser", "-u", "postgres", "--"};
    command.push_back(kBinaries + program);
    command.insert(command.end(), arguments.begin(), arguments.end());
    const auto log = folder_.path() / (program + ".log");
    if (run(command, log) != 0)
        throw std::runtime_error(program + " failed: " + contentsOf(log) + contentsOf(socketFolder_ / "server.log"));
}

std::string PostgresCluster::connectionTo(const std::string& database) const {
    // libpq takes a host that begins with a slash as the folder of a Unix socket. The values are
    // not quoted, so they must hold no spaces.
    return "host=" + socketFolder_.string() + " user=" + kRole + " dbname=" + database;
}

void PostgresCluster::administer(const std::string& sql) const {
    // Connects to the postgres database, because a database cannot be dropped over a connection to
    // itself.
    PGconn* connection = PQconnectdb(connectionTo("postgres").c_str());
    PQsetNoticeProcessor(connection, [](void*, const char*) {}, nullptr); // "does not exist, skipping"
    PGresult* result = PQexec(connection, sql.c_str());
    // After a failed connection PQexec returns null, which PQresultStatus reports as a fatal
    // error, so that case takes the same path. The message is copied before PQfinish frees the
    // connection that owns it.
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    const std::string reason = ok ? "" : PQerrorMessage(connection);
    PQclear(result);
    PQfinish(connection);
    if (!ok) throw std::runtime_error(sql + ": " + reason);
}

PostgresDatabase::PostgresDatabase() {
    // The counter gives test_0, test_1 and so on, without repeats even across threads.
    static std::atomic<int> made{0};
    name_ = "test_" + std::to_string(made++);
    // CREATE DATABASE fails while others are connected to its template, and template0 accepts no
    // connections.
    PostgresCluster::shared().administer("CREATE DATABASE " + name_ + " TEMPLATE template0");
    connection_ = PostgresCluster::shared().connectionTo(name_);
}

PostgresDatabase::~PostgresDatabase() {
    try {
        // FORCE ends sessions that are still open, which would otherwise make the drop fail.
        PostgresCluster::shared().administer("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (const std::exception&) {
        // The cluster goes at the program's end with everything in it.
    }
}

} // namespace servertest
