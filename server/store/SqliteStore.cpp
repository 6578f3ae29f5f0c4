/*
 * Keeps accounts, tokens, records, purchases, server beats and session rows in one SQLite file
 * over a single connection. Opening checks the file can be written, connects, brings the schema up
 * to date in one transaction and remembers which file it opened. After that a public call takes
 * storeMutex, calls that write also check that the path still leads to that file, and the SQL runs
 * through cached prepared statements wrapped in Statement. Many results rest on sqlite3_changes,
 * read right after the conditional statement it counts. Failures leave as exceptions, and the
 * transactions of set-up, write and beat roll back first.
 */
#include "server/store/SqliteStore.h"

#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace server {

namespace {
// NOCASE on the name columns makes "Bob" and "bob" one account, the same ASCII folding as
// nameKey(). A purchase moves from requested to confirmed to credited. The partial index
// accounts_by_rank has the filter and sort order of the ranking queries, so a change to either
// must be made in both.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
    name TEXT PRIMARY KEY COLLATE NOCASE,
    hash TEXT NOT NULL,
    coin INTEGER NOT NULL, bomb INTEGER NOT NULL DEFAULT 0,
    clover INTEGER NOT NULL DEFAULT 0, strength INTEGER NOT NULL DEFAULT 0,
    solution INTEGER NOT NULL DEFAULT 0,
    win INTEGER NOT NULL DEFAULT 0, draw INTEGER NOT NULL DEFAULT 0, lose INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS tokens (
    digest TEXT PRIMARY KEY, name TEXT NOT NULL COLLATE NOCASE, expires INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS tokens_by_expiry ON tokens (expires);
CREATE INDEX IF NOT EXISTS accounts_by_rank ON accounts (win DESC, lose, name) WHERE win + draw + lose > 0;
CREATE TABLE IF NOT EXISTS purchases (
    id TEXT PRIMARY KEY, name TEXT NOT NULL COLLATE NOCASE, pack INTEGER NOT NULL DEFAULT 0,
    coins INTEGER NOT NULL DEFAULT 0,
    state TEXT NOT NULL CHECK (state IN ('requested', 'confirmed', 'credited')));
)sql";

// The store's reports and the web API's counted tries; times in milliseconds since the epoch.
constexpr const char* kReportsAndLimitsSchema = R"sql(
CREATE TABLE IF NOT EXISTS store_reports (
    id TEXT PRIMARY KEY, pack INTEGER NOT NULL, reported INTEGER NOT NULL DEFAULT (unixepoch()));
CREATE TABLE IF NOT EXISTS store_nonces (nonce TEXT PRIMARY KEY, seen INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS store_nonces_by_time ON store_nonces (seen);
CREATE TABLE IF NOT EXISTS failed_tries (key TEXT PRIMARY KEY, failures INTEGER NOT NULL, last INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS failed_tries_by_time ON failed_tries (last);
CREATE TABLE IF NOT EXISTS registrations (address TEXT NOT NULL, at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS registrations_by_address ON registrations (address, at);
CREATE INDEX IF NOT EXISTS registrations_by_time ON registrations (at);
)sql";

// Added by schema version 2: one row a game server, its beat in milliseconds since the epoch (one
// machine's clock: a SQLite file is never shared across machines).
constexpr const char* kServersSchema = R"sql(
CREATE TABLE IF NOT EXISTS servers (
    id TEXT PRIMARY KEY, host TEXT NOT NULL, port INTEGER NOT NULL, players INTEGER NOT NULL,
    capacity INTEGER NOT NULL, draining INTEGER NOT NULL, beat INTEGER NOT NULL);
)sql";
// A server's first beat inserts its row, and later ones overwrite it under the same id, so a
// server that restarts with its old id leaves no second row.
constexpr const char* kBeat =
    "INSERT INTO servers (id, host, port, players, capacity, draining, beat) VALUES (?, ?, ?, ?, ?, ?, ?) "
    "ON CONFLICT (id) DO UPDATE SET host = excluded.host, port = excluded.port, players = excluded.players, "
    "capacity = excluded.capacity, draining = excluded.draining, beat = excluded.beat";
constexpr const char* kForgetServers = "DELETE FROM servers WHERE beat < ?";
constexpr const char* kRemoveServer = "DELETE FROM servers WHERE id = ?";
// Picks the fullest server that still has room, and the id settles ties so the answer is stable.
// With servers at 10 of 10, 7 of 10 and 3 of 10 players, the one with 7 is chosen.
constexpr const char* kFullestLiveServer =
    "SELECT host, port FROM servers WHERE draining = 0 AND players < capacity AND beat > ? "
    "ORDER BY players DESC, id LIMIT 1";
// Which server each logged-in account is on (Store::claimSession); the lease in milliseconds since the
// epoch. One server uses a file, so it holds every row, but the rules are PostgreSQL's.
constexpr const char* kSessionsSchema = R"sql(
CREATE TABLE IF NOT EXISTS sessions (
    name TEXT PRIMARY KEY COLLATE NOCASE, server TEXT NOT NULL, claim TEXT NOT NULL,
    lease INTEGER NOT NULL, wanted_by TEXT);
CREATE INDEX IF NOT EXISTS sessions_by_server ON sessions (server);
)sql";
// Inserts the row, or takes it over when this server already holds it or its lease has run out by
// ?5, the present time. Otherwise the WHERE turns the conflict into no change, which
// claimSession() reads as refused. Taking it over also clears wanted_by, since that wish was
// addressed to the earlier claim.
constexpr const char* kClaimSession =
    "INSERT INTO sessions (name, server, claim, lease) VALUES (?1, ?2, ?3, ?4) ON CONFLICT (name) DO UPDATE SET "
    "server = excluded.server, claim = excluded.claim, lease = excluded.lease, wanted_by = NULL "
    "WHERE sessions.server = excluded.server OR sessions.lease <= ?5";
// Leaves the asking server's id on the row for the holder to find at its next renewal, and returns
// the holder. A later asker overwrites an earlier one.
constexpr const char* kWantSession = "UPDATE sessions SET wanted_by = ? WHERE name = ? RETURNING server";
constexpr const char* kRenewSessions = "UPDATE sessions SET lease = ? WHERE server = ? RETURNING name, wanted_by";
// The two plain marks take numbers 1 and 2, so the claim is ?3 and is bound once though used
// twice. An empty claim matches whatever claim the row has.
constexpr const char* kReleaseSession = "DELETE FROM sessions WHERE name = ? AND server = ? AND (?3 = '' OR claim = ?3)";

// Beats, leases, nonces, tries and registrations are kept in this unit, while token expiry uses
// secondsOf(). Values of the two must not be compared with each other.
std::int64_t millisecondsOf(Store::Clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

constexpr const char* kUserVersion = "PRAGMA user_version";
// A brand-new file also reads as version 0, so migrate() asks for the table itself before it drops
// anything.
constexpr const char* kOldTokens = "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'tokens'";
// A name already taken, in whatever letter case, is skipped without an error and leaves the
// existing hash and coins alone.
constexpr const char* kInsertAccount = "INSERT OR IGNORE INTO accounts (name, hash, coin) VALUES (?, ?, ?)";
constexpr const char* kFindAccount = "SELECT hash, name FROM accounts WHERE name = ?";
constexpr const char* kInsertToken = "INSERT INTO tokens (digest, name, expires) VALUES (?, ?, ?)";
// The exact complement of the test in kAccountOfToken: a token expiring at second 100 is still
// good at 99, and at 100 it is both refused and purged.
constexpr const char* kPurgeTokens = "DELETE FROM tokens WHERE expires <= ?";
constexpr const char* kEndToken = "DELETE FROM tokens WHERE digest = ?";
// The join gives the name as the account spells it, and a token whose account does not exist finds
// nothing.
constexpr const char* kAccountOfToken = "SELECT accounts.name FROM tokens JOIN accounts ON accounts.name = tokens.name "
                                        "WHERE digest = ? AND expires > ?";
constexpr const char* kLoadRecord = "SELECT name, coin, bomb, clover, strength, solution, win, draw, lose "
                                    "FROM accounts WHERE name = ?";
// Accepting 'credited' as well makes a repeated id count as one changed row, because SQLite counts
// the rows an UPDATE matches even when the value stays the same. An unknown id or a purchase still
// 'requested' counts 0.
constexpr const char* kMarkCredited =
    "UPDATE purchases SET state = 'credited' WHERE id = ? AND state IN ('confirmed', 'credited')";
// Sets totals, not differences, so saving the same record twice gives the same row. The password
// hash is not touched.
constexpr const char* kSaveRecord = "UPDATE accounts SET coin = ?, bomb = ?, clover = ?, strength = ?, solution = ?, "
                                    "win = ?, draw = ?, lose = ? WHERE name = ?";
// Only accounts that have finished a match are ranked; rank 0 for one that has not: it stands in no place.
constexpr const char* kTopPlayers = "SELECT name, win, draw, lose FROM accounts WHERE win + draw + lose > 0 "
                                    "ORDER BY win DESC, lose ASC, name LIMIT ?";
// The ranked accounts ahead of one, in three ranges of accounts_by_rank: only those are counted.
constexpr const char* kRankOf =
    "SELECT me.name, me.win, me.draw, me.lose, "
    "CASE WHEN me.win + me.draw + me.lose = 0 THEN 0 ELSE 1 + "
    "(SELECT COUNT(*) FROM accounts o WHERE o.win + o.draw + o.lose > 0 AND o.win > me.win) + "
    "(SELECT COUNT(*) FROM accounts o WHERE o.win + o.draw + o.lose > 0 AND o.win = me.win AND o.lose < me.lose) + "
    "(SELECT COUNT(*) FROM accounts o WHERE o.win + o.draw + o.lose > 0 AND o.win = me.win AND o.lose = me.lose "
    " AND o.name < me.name) END "
    "FROM accounts me WHERE me.name = ?";
// The id is the primary key, so opening a purchase with an id already in use fails and throws.
constexpr const char* kOpenPurchase = "INSERT INTO purchases (id, name, state) VALUES (?, ?, 'requested')";
// Requiring 'requested' lets the pack and coins be set once; a second confirmation changes no row
// and cannot alter the amount.
constexpr const char* kConfirmPurchase = "UPDATE purchases SET state = 'confirmed', pack = ?, coins = ? "
                                         "WHERE id = ? AND name = ? AND state = 'requested'";
constexpr const char* kPurchaseExists = "SELECT 1 FROM purchases WHERE id = ? AND name = ?";
// The rowid grows as purchases are inserted, so they come back in the order they were opened.
constexpr const char* kConfirmedPurchases =
    "SELECT id, coins FROM purchases WHERE name = ? AND state = 'confirmed' ORDER BY rowid";

constexpr mode_t kFileMode = 0600; // the database holds password hashes: its owner's alone

std::int64_t secondsOf(Store::Clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
}

std::string systemReason(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// SQLite's message, and the system's reason when a system call failed under it.
std::string reasonOf(sqlite3* db) {
    // sqlite3_open_v2 leaves no handle when it cannot allocate one, so a null db is reported as
    // lack of memory.
    std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
    if (const int error = db ? sqlite3_system_errno(db) : 0; error != 0) reason += " (" + systemReason(error) + ")";
    return reason;
}
} // namespace

// One of the connection's prepared statements, for one use: reset and unbound when it goes out of
// scope. Columns and parameters count from 0 here (SQLite's parameters count from 1).
class SqliteStore::Statement {
public:
    // The map entry is taken by reference, so a first use prepares the statement straight into the
    // cache and later uses skip that work. A failed prepare leaves the entry null and the next use
    // tries again. Two live Statements with the same text would share one cursor and its bindings,
    // so the first must go out of scope before the second is made.
    Statement(SqliteStore& store, const char* sql) : db_(store.db_) {
        sqlite3_stmt*& cached = store.statements_[sql];
        if (!cached && sqlite3_prepare_v2(db_, sql, -1, &cached, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("store: ") + sqlite3_errmsg(db_));
        statement_ = cached;
    }
    // The reset ends the statement's hold on the database, which a half-read SELECT would
    // otherwise keep. Resetting does not clear bound values, so they are cleared separately and
    // cannot carry over into the next use.
    ~Statement() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    // A copy would reset the shared statement while the other object was still reading from it.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, so a temporary such as the result
        // of tokenDigest() may be bound.
        sqlite3_bind_text(statement_, index + 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int index, std::int64_t number) {
        sqlite3_bind_int64(statement_, index + 1, number);
        return *this;
    }
    // True while a row is there to read.
    bool step() {
        const int result = sqlite3_step(statement_);
        if (result == SQLITE_ROW) return true;
        if (result == SQLITE_DONE) return false;
        // Constraint violations, lock waits that ran out and interrupted calls all arrive here, so
        // callers need handle only rows and exceptions.
        throw std::runtime_error(std::string("store: ") + sqlite3_errmsg(db_));
    }
    void run() {
        while (step()) {
        }
    }
    std::string text(int column) const {
        // The text is fetched before its length, because that call may convert the value and the
        // byte count must be of the converted form. NULL reads as an empty string; use isNull()
        // where the two differ.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                     : std::string();
    }
    // Gives the low 32 bits of the stored value. Coins and millisecond times need wide().
    int number(int column) const { return sqlite3_column_int(statement_, column); }
    std::int64_t wide(int column) const { return sqlite3_column_int64(statement_, column); }
    bool isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

SqliteStore::SqliteStore(const std::filesystem::path& file, StoreAccess access, std::int64_t startCoins)
    : file_(file), startCoins_(startCoins) {
    // Stands outside the try because open() closes its own handle on failure, and closing it again
    // in the catch would be wrong.
    open(access);
    try {
        // Set before setUp(), so that its BEGIN IMMEDIATE waits for another connection's lock
        // instead of failing at once.
        sqlite3_busy_timeout(db_, kBusyTimeout);
        if (access == StoreAccess::ReadWrite) setUp();
        struct stat status {};
        if (::stat(file_.c_str(), &status) != 0) throw std::runtime_error(systemReason(errno));
        // Device and inode together identify the file behind the path; checkFile() compares them
        // later.
        opened_ = {status.st_dev, status.st_ino};
    } catch (const std::exception& error) {
        // A destructor does not run for an object whose constructor throws, so the connection is
        // closed here.
        close();
        throw std::runtime_error("store: cannot set up " + file_.string() + ": " + error.what());
    }
}

// A missing file is made (0600) by us first, and an existing one checked for writing, so that a folder
// or a file the server may not write is reported with the system's reason, not as SQLite's "unable
// to open" or as a connection that quietly opened read-only. An existing file is never opened and
// closed here: closing a descriptor drops every POSIX lock this process holds on the file, the
// locks of the connections already open on it included.
void SqliteStore::open(StoreAccess access) {
    const bool writing = access == StoreAccess::ReadWrite;
    if (writing) {
        // O_EXCL makes success mean that this call created the file. EEXIST is the ordinary case
        // of an existing database, and sends us on to the access check.
        const int descriptor = ::open(file_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
        if (descriptor >= 0) {
            ::close(descriptor); // new: no connection has it open yet
        } else if (errno != EEXIST || ::faccessat(AT_FDCWD, file_.c_str(), W_OK, AT_EACCESS) != 0) {
            // errno holds the right reason on both ways here: that of the failed creation, or that
            // of faccessat, which ran last.
            throw std::runtime_error("store: cannot write " + file_.string() + ": " + systemReason(errno));
        }
    }
    // SQLITE_OPEN_CREATE is left out, so a read-only store on a missing file fails instead of
    // making an empty one.
    const int mode = writing ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    // No mutex of SQLite's own: storeMutex serializes every use of the connection (sqlite3_interrupt,
    // the one call made beside it, is meant to come from another thread).
    if (sqlite3_open_v2(file_.c_str(), &db_, mode | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // The message belongs to the handle, so it is copied before the handle is closed. SQLite
        // usually returns a handle even when opening fails, and it must be released.
        const std::string reason = reasonOf(db_);
        sqlite3_close(db_);
        throw std::runtime_error("store: cannot open " + file_.string() + ": " + reason);
    }
}

SqliteStore::~SqliteStore() {
    close();
}

// A connection with statements left unfinalized would stay open (and its memory with it).
void SqliteStore::close() {
    // sqlite3_finalize accepts null, so entries whose prepare failed need no special case.
    for (const auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    statements_.clear();
    sqlite3_close(db_);
}

void SqliteStore::setUp() {
    execute("PRAGMA journal_mode=WAL");
    execute("PRAGMA synchronous=FULL");
    // Takes the write lock before the version is read, so two processes opening the same file
    // migrate one after the other and the second sees the version the first one set.
    execute("BEGIN IMMEDIATE");
    try {
        migrate();
        execute("COMMIT");
    } catch (...) {
        // Called directly and its result ignored: execute() could throw here and hide the error
        // that caused the rollback.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Inside the set-up's transaction: an older file is brought up to kSchemaVersion whole or not at all.
// A step that changes a table (not only adds one) raises kSchemaVersion and is taken here.
void SqliteStore::migrate() {
    int version = 0;
    {
        // The inner scope resets the statement before the tables are altered; SQLite refuses to
        // drop a table while a SELECT of the same connection is still open. The query for the old
        // table below is scoped for the same reason.
        Statement select(*this, kUserVersion);
        if (select.step()) version = select.number(0);
    }
    // Thrown before anything is changed, so a file written by a newer server stays as it was.
    if (version > kSchemaVersion)
        throw std::runtime_error("its schema version is " + std::to_string(version) + ", newer than this server's " +
                                 std::to_string(kSchemaVersion));
    if (version == 0) {
        bool oldTokens = false;
        {
            Statement select(*this, kOldTokens);
            oldTokens = select.step();
        }
        // Version 0 kept tokens in clear: they go, and their players log in again.
        if (oldTokens) execute("DROP TABLE tokens");
    }
    // Must follow the drop above: with the old tokens table still there, IF NOT EXISTS would keep
    // it and its old columns.
    execute(kSchema); // every table and index IF NOT EXISTS: what a file lacks is added
    execute(kReportsAndLimitsSchema);
    execute(kServersSchema);
    execute(kSessionsSchema);
    execute(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
}

void SqliteStore::execute(const char* sql) {
    // SQLite allocates the message and hands it over, so it is copied and freed before the throw.
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string reason = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error(reason);
    }
}

// After a delete or replace, the open connection would go on writing to the old file, and those
// saves would be gone once it closed. Comparing the path's present identity with the remembered
// one turns that into an error. It does not use the connection, so it needs no lock.
void SqliteStore::checkFile() const {
    struct stat status {};
    const bool same = ::stat(file_.c_str(), &status) == 0 && status.st_dev == opened_.device &&
                      status.st_ino == opened_.inode;
    if (!same)
        throw StoreFileLost("the database " + file_.string() + " was deleted or replaced while the server ran");
}

bool SqliteStore::ping() {
    try {
        // Checks the file first, since a query on the open connection can still succeed after its
        // file was deleted.
        checkFile();
        std::lock_guard lock(storeMutex);
        Statement select(*this, "SELECT 1");
        return select.step();
    } catch (const std::exception&) {
        return false;
    }
}

bool SqliteStore::createAccount(const std::string& name, const std::string& passwordHash) {
    std::lock_guard lock(storeMutex);
    checkFile();
    return insertAccount(name, passwordHash);
}

// Takes no lock itself: createAccount() and write(), which reaches it through apply(), already
// hold storeMutex.
bool SqliteStore::insertAccount(const std::string& name, const std::string& passwordHash) {
    Statement insert(*this, kInsertAccount);
    insert.bind(0, name).bind(1, passwordHash).bind(2, startCoins_).run();
    // The count is 1 for a new row and 0 when the name existed, which is how createAccount()
    // reports a taken name.
    return sqlite3_changes(db_) == 1;
}

std::optional<std::pair<std::string, std::string>> SqliteStore::findAccount(const std::string& name) {
    std::lock_guard lock(storeMutex);
    Statement select(*this, kFindAccount);
    select.bind(0, name);
    if (!select.step()) return std::nullopt;
    // The hash comes first, then the name as it was registered, which may differ in letter case
    // from the one asked for.
    return std::make_pair(select.text(0), select.text(1));
}

void SqliteStore::insertToken(const std::string& token, const std::string& name, Clock::time_point expires) {
    // Clearing expired tokens whenever one is added keeps the table from growing without a
    // separate clean-up task.
    Statement purge(*this, kPurgeTokens);
    purge.bind(0, secondsOf(Clock::now())).run();
    Statement insert(*this, kInsertToken);
    // The file holds a digest instead of the token, so lookup and logout must pass what the client
    // sends through the same tokenDigest().
    insert.bind(0, tokenDigest(token)).bind(1, name).bind(2, secondsOf(expires)).run();
}

std::optional<std::string> SqliteStore::accountOfToken(const std::string& token, Clock::time_point now) {
    std::lock_guard lock(storeMutex);
    Statement select(*this, kAccountOfToken);
    select.bind(0, tokenDigest(token)).bind(1, secondsOf(now));
    if (!select.step()) return std::nullopt;
    return select.text(0);
}

std::optional<PlayerRecord> SqliteStore::loadRecord(const std::string& name) {
    std::lock_guard lock(storeMutex);
    Statement select(*this, kLoadRecord);
    select.bind(0, name);
    if (!select.step()) return std::nullopt;
    PlayerRecord record;
    // Takes the stored spelling, not the caller's, so the record carries the registered name.
    record.name = select.text(0);
    record.coin = select.wide(1);
    record.bomb = select.number(2);
    record.clover = select.number(3) != 0;
    record.strength = select.number(4) != 0;
    record.solution = select.number(5) != 0;
    record.win = select.number(6);
    record.draw = select.number(7);
    record.lose = select.number(8);
    return record;
}

void SqliteStore::write(const std::vector<const StoreWrite*>& changes) {
    std::lock_guard lock(storeMutex);
    checkFile();
    // All changes share one transaction: one that fails undoes the whole batch, and the caller has
    // to treat every change in it as unsaved. Taking the write lock here puts the wait for other
    // writers before any work is done.
    execute("BEGIN IMMEDIATE");
    try {
        for (const StoreWrite* change : changes) apply(*change);
        execute("COMMIT");
    } catch (...) {
        // A failed COMMIT may have rolled back already; nothing more to undo then.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// A purchase already credited is left as it is: every save of a record carries the ids credited into it
// that are not known to be committed, so an id can come twice; its coins are in the record only once.
void SqliteStore::apply(const StoreWrite& change) {
    // An existing name is no failure here; the rest of the change still goes ahead.
    if (change.account) insertAccount(change.account->name, change.account->passwordHash);
    if (change.token) insertToken(change.token->token, change.token->name, change.token->expires);
    if (change.endedToken) {
        Statement end(*this, kEndToken);
        end.bind(0, tokenDigest(*change.endedToken)).run();
    }
    for (const std::string& id : change.credited) {
        Statement mark(*this, kMarkCredited);
        mark.bind(0, id).run();
        // Throwing undoes the transaction, so a record holding the coins is not saved while its
        // purchase stays uncredited. An id that comes again passes, as its row still matches.
        if (sqlite3_changes(db_) != 1) throw std::runtime_error("a purchase credited was never confirmed");
    }
    for (const PlayerRecord& record : change.records) {
        // If a purchase of 500 brought a record from 1000 to 1500 coins, 1500 is written, and a
        // repeated save writes 1500 again, not 2000.
        Statement update(*this, kSaveRecord);
        update.bind(0, record.coin).bind(1, std::int64_t{record.bomb});
        update.bind(2, std::int64_t{record.clover}).bind(3, std::int64_t{record.strength});
        update.bind(4, std::int64_t{record.solution}).bind(5, std::int64_t{record.win});
        update.bind(6, std::int64_t{record.draw}).bind(7, std::int64_t{record.lose}).bind(8, record.name);
        update.run();
    }
    if (change.release) {
        Statement release(*this, kReleaseSession);
        // Deletes nothing when another server or a newer claim has the row by now, and that is not
        // an error: a late release cannot end someone else's session.
        release.bind(0, change.release->name).bind(1, change.release->server).bind(2, change.release->claim).run();
    }
}

SessionClaim SqliteStore::claimSession(const std::string& name, const std::string& server, const std::string& claim,
                                       Clock::time_point now, Clock::time_point leaseUntil) {
    // The claim and the note for the holder are two statements under one lock. Say server A's
    // lease ends at 60000: B asking at 59999 changes no row, is noted in wanted_by and gets "A" as
    // owner; asking at 60000 it takes the row.
    std::lock_guard lock(storeMutex);
    checkFile();
    Statement take(*this, kClaimSession);
    take.bind(0, name).bind(1, server).bind(2, claim).bind(3, millisecondsOf(leaseUntil)).bind(4, millisecondsOf(now));
    take.run();
    if (sqlite3_changes(db_) == 1) return {true, {}};
    Statement want(*this, kWantSession);
    want.bind(0, server).bind(1, name);
    SessionClaim held;
    // The owner stays empty when another process removed the row between the two statements, which
    // tells the caller to try again.
    if (want.step()) held.owner = want.text(0);
    // Steps past the returned row so that the UPDATE finishes.
    want.run();
    return held;
}

std::vector<std::string> SqliteStore::renewSessions(const std::string& server, Clock::time_point leaseUntil) {
    std::lock_guard lock(storeMutex);
    checkFile();
    Statement renew(*this, kRenewSessions);
    renew.bind(0, millisecondsOf(leaseUntil)).bind(1, server);
    // Collects the accounts another server is waiting for. Renewing leaves wanted_by in place, so
    // a name is reported again at each renewal until its row is released or claimed anew.
    std::vector<std::string> wanted;
    while (renew.step())
        if (!renew.isNull(1)) wanted.push_back(nameKey(renew.text(0)));
    return wanted;
}

void SqliteStore::interrupt() {
    // Takes no lock, as waiting for storeMutex would mean waiting for the very call it is meant to
    // end. The interrupted statement then fails and its step() throws.
    sqlite3_interrupt(db_);
}

std::vector<RankRow> SqliteStore::topPlayers(int count) {
    std::lock_guard lock(storeMutex);
    Statement select(*this, kTopPlayers);
    // A count of 0 gives no rows; SQLite reads a negative LIMIT as no limit at all.
    select.bind(0, std::int64_t{count});
    std::vector<RankRow> rows;
    // The rank is the row's place in the list: the first is built while the list is empty, giving
    // 0 + 1.
    while (select.step())
        rows.push_back({select.text(0), select.number(1), select.number(2), select.number(3),
                        static_cast<int>(rows.size()) + 1});
    return rows;
}

std::optional<RankRow> SqliteStore::rankOf(const std::string& name) {
    std::lock_guard lock(storeMutex);
    Statement select(*this, kRankOf);
    // The rank agrees with the order of topPlayers(). For bob with 5 wins and 2 losses, two
    // accounts with more wins, one with 5 wins and 1 loss, and amy level with him give 1 + 2 + 1 +
    // 1 = 5.
    select.bind(0, name);
    if (!select.step()) return std::nullopt;
    return RankRow{select.text(0), select.number(1), select.number(2), select.number(3), select.number(4)};
}

void SqliteStore::insertPurchase(const std::string& id, const std::string& name) {
    std::lock_guard lock(storeMutex);
    checkFile();
    Statement insert(*this, kOpenPurchase);
    insert.bind(0, id).bind(1, name).run();
}

ConfirmResult SqliteStore::confirmPurchase(const std::string& name, const std::string& id, int pack, std::int64_t coins) {
    std::lock_guard lock(storeMutex);
    checkFile();
    Statement update(*this, kConfirmPurchase);
    update.bind(0, std::int64_t{pack}).bind(1, coins).bind(2, id).bind(3, name).run();
    if (sqlite3_changes(db_) == 1) return ConfirmResult::Confirmed;
    // No row changed, so either the purchase is past 'requested' or the id is not this account's.
    // An id belonging to another account gives Unknown, just like one that does not exist.
    Statement select(*this, kPurchaseExists);
    select.bind(0, id).bind(1, name);
    return select.step() ? ConfirmResult::AlreadyConfirmed : ConfirmResult::Unknown;
}

std::vector<ConfirmedPurchase> SqliteStore::confirmedPurchases(const std::string& name) {
    std::lock_guard lock(storeMutex);
    Statement select(*this, kConfirmedPurchases);
    select.bind(0, name);
    std::vector<ConfirmedPurchase> purchases;
    while (select.step()) purchases.push_back({select.text(0), select.wide(1)});
    return purchases;
}

ReportResult SqliteStore::reportPaid(const std::string& id, int pack) {
    std::lock_guard lock(storeMutex);
    checkFile();
    // The report names no account, so the purchase is looked up by id alone.
    Statement purchase(*this, "SELECT 1 FROM purchases WHERE id = ?");
    purchase.bind(0, id);
    if (!purchase.step()) return ReportResult::UnknownPurchase;
    Statement insert(*this, "INSERT OR IGNORE INTO store_reports (id, pack) VALUES (?, ?)");
    insert.bind(0, id).bind(1, std::int64_t{pack}).run();
    if (sqlite3_changes(db_) == 1) return ReportResult::Recorded;
    Statement select(*this, "SELECT pack FROM store_reports WHERE id = ?");
    select.bind(0, id).step();
    // The first report stands. After pack 3 is recorded, another report of 3 gives AlreadyRecorded
    // and one of 4 gives OtherPack, with 3 still stored.
    return select.number(0) == pack ? ReportResult::AlreadyRecorded : ReportResult::OtherPack;
}

PaymentState SqliteStore::paymentOf(const std::string& name, const std::string& id) {
    std::lock_guard lock(storeMutex);
    // The LEFT JOIN keeps a purchase that has no report, with a NULL pack. So no row means no such
    // purchase for this account, NULL means not reported paid, and a number is the pack paid for.
    Statement select(*this, "SELECT store_reports.pack FROM purchases "
                            "LEFT JOIN store_reports ON store_reports.id = purchases.id "
                            "WHERE purchases.id = ? AND purchases.name = ?");
    select.bind(0, id).bind(1, name);
    if (!select.step()) return {};
    if (select.isNull(0)) return {true, std::nullopt};
    return {true, select.number(0)};
}

bool SqliteStore::useNonce(const std::string& nonce, Clock::time_point now, Clock::time_point forgetBefore) {
    std::lock_guard lock(storeMutex);
    checkFile();
    // A repeat is caught only while the nonce's row is kept, so forgetBefore decides how long that
    // is.
    Statement forget(*this, "DELETE FROM store_nonces WHERE seen < ?");
    forget.bind(0, millisecondsOf(forgetBefore)).run();
    Statement insert(*this, "INSERT OR IGNORE INTO store_nonces (nonce, seen) VALUES (?, ?)");
    insert.bind(0, nonce).bind(1, millisecondsOf(now)).run();
    // Counts the insert, the last statement run, not the delete above: 1 for a new nonce, 0 for
    // one already seen.
    return sqlite3_changes(db_) == 1;
}

FailureCount SqliteStore::failures(const std::string& key) {
    std::lock_guard lock(storeMutex);
    Statement select(*this, "SELECT failures, last FROM failed_tries WHERE key = ?");
    select.bind(0, key);
    if (!select.step()) return {};
    return {select.number(0), Clock::time_point(std::chrono::milliseconds(select.wide(1)))};
}

void SqliteStore::addFailure(const std::string& key, Clock::time_point now, Clock::time_point forgetBefore) {
    std::lock_guard lock(storeMutex);
    checkFile();
    // Rows go by their latest failure, so each new one keeps the whole count alive. Once a key has
    // been quiet long enough to be forgotten, its next failure starts again at 1.
    Statement forget(*this, "DELETE FROM failed_tries WHERE last < ?");
    forget.bind(0, millisecondsOf(forgetBefore)).run();
    Statement add(*this, "INSERT INTO failed_tries (key, failures, last) VALUES (?, 1, ?) "
                         "ON CONFLICT (key) DO UPDATE SET failures = failures + 1, last = excluded.last");
    add.bind(0, key).bind(1, millisecondsOf(now)).run();
}

void SqliteStore::clearFailures(const std::string& key) {
    std::lock_guard lock(storeMutex);
    checkFile();
    Statement clear(*this, "DELETE FROM failed_tries WHERE key = ?");
    clear.bind(0, key).run();
}

bool SqliteStore::admitRegistration(const std::string& address, Clock::time_point now, Clock::time_point since,
                              int limit) {
    std::lock_guard lock(storeMutex);
    checkFile();
    // Drops old rows of all addresses, which is why the count below needs no time condition of its
    // own.
    Statement forget(*this, "DELETE FROM registrations WHERE at < ?");
    forget.bind(0, millisecondsOf(since)).run();
    Statement count(*this, "SELECT COUNT(*) FROM registrations WHERE address = ?");
    count.bind(0, address).step();
    // With a limit of 3, the third registration finds 2 rows and is admitted, and the fourth finds
    // 3 and is refused. A refused try is not recorded, so it does not prolong the wait.
    if (count.number(0) >= limit) return false;
    Statement insert(*this, "INSERT INTO registrations (address, at) VALUES (?, ?)");
    insert.bind(0, address).bind(1, millisecondsOf(now)).run();
    return true;
}

void SqliteStore::beat(const ServerBeat& row) {
    std::lock_guard lock(storeMutex);
    checkFile();
    // One reading of this process's clock serves both the clean-up and the new beat. If the
    // server's own row had grown old enough to be deleted, the upsert puts it back in the same
    // transaction.
    const auto now = Clock::now();
    execute("BEGIN IMMEDIATE");
    try {
        Statement forget(*this, kForgetServers);
        forget.bind(0, millisecondsOf(now - kForgetServer)).run();
        Statement upsert(*this, kBeat);
        upsert.bind(0, row.id).bind(1, row.host).bind(2, std::int64_t{row.port}).bind(3, std::int64_t{row.players});
        upsert.bind(4, std::int64_t{row.capacity}).bind(5, std::int64_t{row.draining}).bind(6, millisecondsOf(now));
        upsert.run();
        execute("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void SqliteStore::removeServer(const std::string& id) {
    std::lock_guard lock(storeMutex);
    checkFile();
    Statement remove(*this, kRemoveServer);
    remove.bind(0, id).run();
}

std::optional<GameAddress> SqliteStore::fullestLiveServer(std::chrono::milliseconds stale) {
    std::lock_guard lock(storeMutex);
    Statement select(*this, kFullestLiveServer);
    // With stale at 15000 and the time at 100000, a beat of 85001 counts as live and one of 85000
    // does not. No live server with room gives nullopt.
    select.bind(0, millisecondsOf(Clock::now() - stale));
    if (!select.step()) return std::nullopt;
    return GameAddress{select.text(0), select.number(1)};
}

} // namespace server
