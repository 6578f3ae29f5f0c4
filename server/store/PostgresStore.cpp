/*
 * Keeps accounts, tokens, purchases, sessions and server rows in PostgreSQL over one libpq
 * connection. Calls from outside take storeMutex, reopen a broken connection and send their SQL
 * through query(), whose failures checked() turns into exceptions; statements that must hold
 * together run inside transaction(). The private helpers do not take storeMutex: they rely on the
 * caller holding it or, in the constructor, on nobody else having the object yet. interrupt() uses
 * cancelMutex alone, so that it can reach a statement while another thread holds storeMutex.
 */
#include "server/store/PostgresStore.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <string_view>
#include <type_traits>

namespace server {

namespace {
// Times: tokens' expiry in seconds since the epoch, reports' nonces and counted tries in milliseconds.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
    name_key TEXT COLLATE "C" PRIMARY KEY, name TEXT NOT NULL, hash TEXT NOT NULL,
    coin BIGINT NOT NULL, bomb INTEGER NOT NULL DEFAULT 0,
    clover INTEGER NOT NULL DEFAULT 0, strength INTEGER NOT NULL DEFAULT 0,
    solution INTEGER NOT NULL DEFAULT 0,
    win INTEGER NOT NULL DEFAULT 0, draw INTEGER NOT NULL DEFAULT 0, lose INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS tokens (
    digest TEXT PRIMARY KEY, name_key TEXT COLLATE "C" NOT NULL, expires BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS tokens_by_expiry ON tokens (expires);
CREATE INDEX IF NOT EXISTS accounts_by_rank ON accounts (win DESC, lose, name_key) WHERE win + draw + lose > 0;
CREATE TABLE IF NOT EXISTS purchases (
    id TEXT PRIMARY KEY, opened BIGINT GENERATED ALWAYS AS IDENTITY, name_key TEXT COLLATE "C" NOT NULL,
    pack INTEGER NOT NULL DEFAULT 0, coins BIGINT NOT NULL DEFAULT 0,
    state TEXT NOT NULL CHECK (state IN ('requested', 'confirmed', 'credited')), credited_by TEXT);
CREATE INDEX IF NOT EXISTS purchases_by_account ON purchases (name_key, opened);
CREATE TABLE IF NOT EXISTS store_reports (
    id TEXT PRIMARY KEY, pack INTEGER NOT NULL, reported TIMESTAMPTZ NOT NULL DEFAULT now());
CREATE TABLE IF NOT EXISTS store_nonces (nonce TEXT PRIMARY KEY, seen BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS store_nonces_by_time ON store_nonces (seen);
CREATE TABLE IF NOT EXISTS failed_tries (key TEXT PRIMARY KEY, failures INTEGER NOT NULL, last BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS failed_tries_by_time ON failed_tries (last);
CREATE TABLE IF NOT EXISTS registrations (address TEXT NOT NULL, at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS registrations_by_address ON registrations (address, at);
CREATE INDEX IF NOT EXISTS registrations_by_time ON registrations (at);
)sql";

// Added by schema version 2: one row a game server. Beats are stamped and judged by the database's
// clock, so servers on machines whose clocks differ are judged alike.
constexpr const char* kServersSchema = R"sql(
CREATE TABLE IF NOT EXISTS servers (
    id TEXT PRIMARY KEY, host TEXT NOT NULL, port INTEGER NOT NULL, players INTEGER NOT NULL,
    capacity INTEGER NOT NULL, draining BOOLEAN NOT NULL, beat TIMESTAMPTZ NOT NULL);
)sql";
// Which server each logged-in account is on (Store::claimSession); the lease in milliseconds since the
// epoch. A server that marks a row wanted, or gives up a row another wanted, wakes that server on
// kSessionsChannel.
constexpr const char* kSessionsSchema = R"sql(
CREATE TABLE IF NOT EXISTS sessions (
    name_key TEXT COLLATE "C" PRIMARY KEY, server TEXT NOT NULL, claim TEXT NOT NULL,
    lease BIGINT NOT NULL, wanted_by TEXT);
CREATE INDEX IF NOT EXISTS sessions_by_server ON sessions (server);
)sql";

// Advisory lock classes (the first of the two keys): servers starting together set the schema up one
// at a time, and an address's registrations are counted and added by one server at a time.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(1, 0)";
// hashtext makes the address an integer key. Two addresses with the same hash only wait for each
// other; their counts stay separate.
constexpr const char* kRegistrationLock = "SELECT pg_advisory_xact_lock(2, hashtext($1))";

// Parameters travel as text, so numbers are written out in decimal and the database converts them
// to the column's type.
std::string number(std::int64_t value) {
    return std::to_string(value);
}

// Fractions are cut off: 1999 ms after the epoch becomes 1. Expiry times and the times compared
// with them must both pass through here to be judged alike.
std::string secondsOf(Store::Clock::time_point at) {
    return number(std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count());
}

std::string millisecondsOf(Store::Clock::time_point at) {
    return number(std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count());
}
} // namespace

// A statement's result, cleared when it goes out of scope. Rows and columns count from 0.
class PostgresStore::Result {
public:
    // Takes ownership of the result; nothing else may clear it afterwards.
    explicit Result(PGresult* result) : result_(result) {}
    ~Result() { PQclear(result_); }
    // The moved-from object is left with null, which PQclear ignores, so the result is cleared
    // once.
    Result(Result&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    int rows() const { return PQntuples(result_); }
    // Rows the statement inserted, updated or deleted.
    int changed() const { return std::atoi(PQcmdTuples(result_)); }
    // Copies the value, so the string stays valid after the result is cleared.
    std::string text(int row, int column) const { return PQgetvalue(result_, row, column); }
    std::int64_t wide(int row, int column) const { return std::strtoll(PQgetvalue(result_, row, column), nullptr, 10); }
    int number(int row, int column) const { return static_cast<int>(wide(row, column)); }
    // A NULL reads as an empty string through text() and as 0 through wide() and number(), so a
    // column that may be NULL has to be asked here first.
    bool isNull(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }

private:
    PGresult* result_;
};

// Describes the connection for messages without its password: "host=db port=5432 password=x" gives
// "PostgreSQL (host=db port=5432)".
std::string describePostgres(const std::string& connection) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connection.c_str(), &error);
    if (!options) {
        // The parser's message is dropped because it may quote part of the connection string.
        PQfreemem(error);
        return "PostgreSQL (a connection string that cannot be read)";
    }
    std::string settings;
    // libpq ends the array with an entry whose keyword is null; options the string does not set
    // have a null val and are skipped.
    for (const PQconninfoOption* option = options; option->keyword; ++option) {
        if (!option->val || std::string_view(option->keyword) == "password") continue;
        settings += (settings.empty() ? "" : " ") + std::string(option->keyword) + "=" + option->val;
    }
    PQconninfoFree(options);
    return "PostgreSQL (" + settings + ")";
}

// Connects, sets the session up, creates or updates the tables when writing is allowed, and only
// then makes the cancel object. Any failure on the way is thrown again with the description of the
// database in front.
PostgresStore::PostgresStore(const std::string& connection, StoreAccess access, std::int64_t startCoins)
    : described_(describePostgres(connection)), readOnly_(access == StoreAccess::ReadOnly),
      connectionId_(randomToken().substr(0, 24)), startCoins_(startCoins) {
    db_ = PQconnectdb(connection.c_str());
    try {
        if (PQstatus(db_) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(db_));
        setSession();
        // Skipped for a read-only store: setSession() has made its transactions read-only, and
        // creating tables would fail.
        if (access == StoreAccess::ReadWrite) setUp();
        refreshCancel();
    } catch (const std::exception& error) {
        // The destructor does not run for an object whose constructor throws, so the connection is
        // closed here. The reason is still readable afterwards, since the exception holds its own
        // copy.
        PQfinish(db_);
        std::string reason = error.what();
        while (!reason.empty() && reason.back() == '\n') reason.pop_back();
        throw std::runtime_error("store: cannot set up " + described_ + ": " + reason);
    }
}

PostgresStore::~PostgresStore() {
    {
        // Keeps the cancel object from being freed in the middle of an interrupt() that has
        // already begun.
        std::lock_guard lock(cancelMutex);
        if (cancel_) PQfreeCancel(cancel_);
    }
    PQfinish(db_);
}

// A reset connection is a new backend: interrupt() must reach that one.
void PostgresStore::refreshCancel() {
    // interrupt() may be using the old object on another thread; the lock holds the exchange back
    // until it is done.
    std::lock_guard lock(cancelMutex);
    if (cancel_) PQfreeCancel(cancel_);
    cancel_ = PQgetCancel(db_);
}

// Runs one statement with $1, $2 and so on taken from `values` in order. PQexecParams accepts a
// single statement only, which is why the schema scripts go through runScript(). A std::string
// cannot stand for NULL here.
PostgresStore::Result PostgresStore::query(const char* sql, const std::vector<std::string>& values) {
    // These point into `values`, which outlives the call; libpq copies nothing that must be kept
    // beyond it.
    std::vector<const char*> pointers;
    pointers.reserve(values.size());
    for (const std::string& value : values) pointers.push_back(value.c_str());
    return checked(
        PQexecParams(db_, sql, static_cast<int>(values.size()), nullptr, pointers.data(), nullptr, nullptr, 0));
}

void PostgresStore::runScript(const char* sql) {
    // PQexec takes several statements separated by semicolons, but no parameters.
    checked(PQexec(db_, sql));
}

// Only the primary message: the detail may quote a row's values (a token's digest, a purchase id).
PostgresStore::Result PostgresStore::checked(PGresult* result) {
    // libpq returns null when it could not make a result at all; PQresultStatus reports that as a
    // fatal error, so it takes the failure path below.
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return Result(result);
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    // Copied before PQclear, which frees the memory `primary` points into. Without a primary
    // message, as when the connection is lost, the connection's own message is used.
    std::string reason = primary ? primary : PQerrorMessage(db_);
    PQclear(result);
    while (!reason.empty() && reason.back() == '\n') reason.pop_back();
    throw std::runtime_error(reason);
}

// Commits when `body` returns and rolls back when it throws, passing the exception on. An early
// return from the body is a normal return and commits too. Calls must not be nested: PostgreSQL
// only warns at a second BEGIN, and the inner COMMIT would end the outer transaction.
template <typename Body>
auto PostgresStore::transaction(Body&& body) {
    // Outside the try block: when BEGIN itself fails there is nothing to roll back.
    query("BEGIN");
    try {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            query("COMMIT");
        } else {
            auto result = body();
            // The result is handed back only after the commit, so a caller never gets an answer
            // whose changes were not kept.
            query("COMMIT");
            return result;
        }
    } catch (...) {
        // A failed COMMIT has ended the transaction already; a ROLLBACK then only warns.
        PQclear(PQexec(db_, "ROLLBACK"));
        throw;
    }
}

// A server restarted or a network cut ends the connection: the next call tries once to open it again.
void PostgresStore::reconnectWhenBroken() {
    // libpq's status changes only when a statement runs into the broken connection. So the call
    // that meets the break fails, and the one after it gets here and reconnects.
    if (PQstatus(db_) == CONNECTION_OK) return;
    PQreset(db_);
    if (PQstatus(db_) != CONNECTION_OK) throw std::runtime_error("store: " + described_ + " is out of reach");
    setSession();
    refreshCancel();
}

// A new session starts with the server's defaults: these are set again after every reconnect.
void PostgresStore::setSession() {
    query("SET client_min_messages = warning"); // no notice for every table that exists already
    if (readOnly_) query("SET default_transaction_read_only = on");
}

// Inside one transaction under the schema lock: an older database is brought up to kSchemaVersion
// whole or not at all, and two servers starting together do not both create the tables.
void PostgresStore::setUp() {
    // The lock belongs to the transaction and is released by its commit or rollback, so a failed
    // setup does not keep other servers waiting.
    transaction([this] {
        query(kSchemaLock);
        query("CREATE TABLE IF NOT EXISTS schema_version (only_row BOOLEAN PRIMARY KEY DEFAULT TRUE "
              "CHECK (only_row), version INTEGER NOT NULL)");
        const Result found = query("SELECT version FROM schema_version");
        // An empty table, as in a new database, counts as version 0.
        const int version = found.rows() > 0 ? found.number(0, 0) : 0;
        // A newer database is refused before any table is touched; the throw rolls the transaction
        // back and the constructor reports it.
        if (version > kSchemaVersion)
            throw std::runtime_error("its schema version is " + std::to_string(version) +
                                     ", newer than this server's " + std::to_string(kSchemaVersion));
        // The scripts use IF NOT EXISTS throughout, so they run at every start whatever the
        // version was and add only what is absent. A changed column in an existing table would
        // need a statement of its own.
        runScript(kSchema);
        runScript(kServersSchema);
        runScript(kSessionsSchema);
        query("INSERT INTO schema_version (version) VALUES ($1) "
              "ON CONFLICT (only_row) DO UPDATE SET version = excluded.version",
              {number(kSchemaVersion)});
    });
}

// Answers false instead of throwing, and as it reconnects first, it can also bring a lost
// connection back.
bool PostgresStore::ping() {
    std::lock_guard lock(storeMutex);
    try {
        reconnectWhenBroken();
        return query("SELECT 1").rows() == 1;
    } catch (const std::exception&) {
        return false;
    }
}

// False when the name's key is taken already; the stored account is then unchanged.
bool PostgresStore::createAccount(const std::string& name, const std::string& passwordHash) {
    std::lock_guard lock(storeMutex);
    reconnectWhenBroken();
    return insertAccount(name, passwordHash);
}

// Kept apart from createAccount() so that apply() can use it within its own transaction, with
// storeMutex already held. The unique key decides between two servers creating the same name: one
// insert changes 1 row, the other 0.
bool PostgresStore::insertAccount(const std::string& name, const std::string& passwordHash) {
    return query("INSERT INTO accounts (name_key, name, hash, coin) VALUES ($1, $2, $3, $4) "
                 "ON CONFLICT (name_key) DO NOTHING",
                 {nameKey(name), name, passwordHash, number(startCoins_)})
               .changed() == 1;
}

std::optional<std::pair<std::string, std::string>> PostgresStore::findAccount(const std::string& name) {
    std::lock_guard lock(storeMutex);
    reconnectWhenBroken();
    const Result found = query("SELECT hash, name FROM accounts WHERE name_key = $1", {nameKey(name)});
    if (found.rows() == 0) return std::nullopt;
    // The hash comes first, then the name as it was spelled when the account was created.
    return std::make_pair(found.text(0, 0), found.text(0, 1));
}

// Looks the token up by its digest, the only form that is stored. The expiry is exclusive: a token
// that expires at second 1000 is good during second 999 and refused from 1000 on, the same limit
// at which apply() deletes it.
std::optional<std::string> PostgresStore::accountOfToken(const std::string& token, Clock::time_point now) {
    std::lock_guard lock(storeMutex);
    reconnectWhenBroken();
    const Result found = query("SELECT accounts.name FROM tokens JOIN accounts USING (name_key) "
                               "WHERE digest = $1 AND expires > $2",
                               {tokenDigest(token), secondsOf(now)});
    if (found.rows() == 0) return std::nullopt;
    return found.text(0, 0);
}

std::optional<PlayerRecord> PostgresStore::loadRecord(const std::string& name) {
    std::lock_guard lock(storeMutex);
    reconnectWhenBroken();
    const Result found = query("SELECT name, coin, bomb, clover, strength, solution, win, draw, lose "
                               "FROM accounts WHERE name_key = $1",
                               {nameKey(name)});
    if (found.rows() == 0) return std::nullopt;
    PlayerRecord record;
    record.name = found.text(0, 0);
    record.coin = found.wide(0, 1);
    record.bomb = found.number(0, 2);
    // The three item flags are stored as 0 or 1; any other number would read as true.
    record.clover = found.number(0, 3) != 0;
    record.strength = found.number(0, 4) != 0;
    record.solution = found.number(0, 5) != 0;
    record.win = found.number(0, 6);
    record.draw = found.number(0, 7);
    record.lose = found.number(0, 8);
    return record;
}

// All changes go in together, in the order given: when one fails, none is kept, and the exception
// tells the caller that the whole batch is still to be written.
void PostgresStore::write(const std::vector<const StoreWrite*>& changes) {
    std::lock_guard lock(storeMutex);
    reconnectWhenBroken();
    transaction([&] {
        for (const StoreWrite* change : changes) apply(*change);
    });
}

// A purchase credited before by this connection is left as it is (a record's saves carry its credits
// until one commits); one credited by another connection — another server — fails the change, so its
// coins go into one record only. The row lock makes a second server's update wait for the first's
// commit and then find the row credited.
void PostgresStore::apply(const StoreWrite& change) {
    // First, so that a record for the new account later in the same change finds a row to update.
    if (change.account) insertAccount(change.account->name, change.account->passwordHash);
    if (change.token) {
        // Each login clears out expired tokens, so the table does not grow with old ones.
        query("DELETE FROM tokens WHERE expires <= $1", {secondsOf(Clock::now())});
        query("INSERT INTO tokens (digest, name_key, expires) VALUES ($1, $2, $3)",
              {tokenDigest(change.token->token), nameKey(change.token->name), secondsOf(change.token->expires)});
    }
    if (change.endedToken) query("DELETE FROM tokens WHERE digest = $1", {tokenDigest(*change.endedToken)});
    for (const std::string& id : change.credited) {
        // With the purchase confirmed, connection A's update matches and marks it with A's id. A's
        // repeat matches again through credited_by; connection B's matches no row and throws
        // below. The id is drawn once per store object, so a repeat after a reconnect still counts
        // as the same connection.
        const Result marked = query("UPDATE purchases SET state = 'credited', credited_by = $2 WHERE id = $1 AND "
                                    "(state = 'confirmed' OR (state = 'credited' AND credited_by = $2))",
                                    {id, connectionId_});
        if (marked.changed() != 1)
            throw std::runtime_error("a purchase credited was never confirmed, or another server credited it");
    }
    // In the same transaction as the credits above: coins and the credited mark are kept together
    // or not at all.
    for (const PlayerRecord& record : change.records)
        query("UPDATE accounts SET coin = $1, bomb = $2, clover = $3, strength = $4, solution = $5, "
              "win = $6, draw = $7, lose = $8 WHERE name_key = $9",
              {number(record.coin), number(record.bomb), number(record.clover), number(record.strength),
               number(record.solution), number(record.win), number(record.draw), number(record.lose),
               nameKey(record.name)});
    if (change.release) {
        const std::string key = nameKey(change.release->name);
        // The row goes only while this server still owns it, so a late release cannot remove a
        // session that another server has since taken. RETURNING tells in the same step who was
        // waiting for it.
        const Result gone = query("DELETE FROM sessions WHERE name_key = $1 AND server = $2 AND ($3 = '' OR claim = $3) "
                                  "RETURNING wanted_by",
                                  {key, change.release->server, change.release->claim});
        if (gone.rows() == 1 && !gone.isNull(0, 0)) notifySessions(gone.text(0, 0), key);
    }
}

// Delivered at the commit of the transaction it is in (at once outside one).
void PostgresStore::notifySessions(const std::string& server, const std::string& key) {
    // The payload is the server to wake, a space and the account's key, as in "s1 bob". All
    // servers share one channel, so the first word tells whom it is for.
    query("SELECT pg_notify($1, $2)", {kSessionsChannel, server + ' ' + key});
}

// Takes the account's session for `server`, or names the owner and asks it to let go. With a row
// held by s1 until 5000, a claim by s2 at 4000 is refused, marks the row wanted by s2 and wakes
// s1; at 5000 the lease has run out and s2 gets the row. A server's claim on its own row succeeds
// at any time and replaces the old claim.
SessionClaim PostgresStore::claimSession(const std::string& name, const std::string& server, const std::string& claim,
                                         Clock::time_point now, Clock::time_point leaseUntil) {
    std::lock_guard lock(storeMutex);
    reconnectWhenBroken();
    const std::string key = nameKey(name);
    return transaction([&] {
        // One statement both tests and takes the row, so two servers cannot both win it. On a
        // conflict PostgreSQL locks the row even when the WHERE clause refuses the update, so the
        // owner read next is the one that refused the claim.
        const Result taken = query(
            "INSERT INTO sessions (name_key, server, claim, lease) VALUES ($1, $2, $3, $4) ON CONFLICT (name_key) "
            "DO UPDATE SET server = excluded.server, claim = excluded.claim, lease = excluded.lease, wanted_by = NULL "
            "WHERE sessions.server = excluded.server OR sessions.lease <= $5",
            {key, server, claim, millisecondsOf(leaseUntil), millisecondsOf(now)});
        if (taken.changed() == 1) return SessionClaim{true, {}};
        const Result owner =
            query("UPDATE sessions SET wanted_by = $2 WHERE name_key = $1 RETURNING server", {key, server});
        SessionClaim held;
        if (owner.rows() == 1) {
            held.owner = owner.text(0, 0);
            notifySessions(held.owner, key);
        }
        return held;
    });
}

// Extends all of this server's sessions in one statement and returns the keys, not the display
// names, of those another server wants. This also finds requests whose notification was missed,
// since the mark stays in the row.
std::vector<std::string> PostgresStore::renewSessions(const std::string& server, Clock::time_point leaseUntil) {
    std::lock_guard lock(storeMutex);
    reconnectWhenBroken();
    const Result renewed = query("UPDATE sessions SET lease = $2 WHERE server = $1 RETURNING name_key, wanted_by",
                                 {server, millisecondsOf(leaseUntil)});
    std::vector<std::string> wanted;
    for (int row = 0; row < renewed.rows(); ++row)
        if (!renewed.isNull(row, 1)) wanted.push_back(renewed.text(row, 0));
    return wanted;
}

// libpq's cancel object is made per call from the open connection; only it is shared with the caller's thread.
void PostgresStore::interrupt() {
    // Held through PQcancel so that a reconnect cannot free the object while it is in use.
    std::lock_guard lock(cancelMutex);
    if (!cancel_) return;
    char reason[256];
    // Only asks the server to stop: the statement may finish first, and a failure to send is
    // ignored. A statement that is stopped comes back as an error, which checked() throws on the
    // thread that ran it.
    PQcancel(cancel_, reason, sizeof reason);
}

// The order is that of the accounts_by_rank index, whose WHERE clause is repeated here so that the
// index can serve it. name_key settles ties, so each row has a place of its own, counted from 1.
std::vector<RankRow> PostgresStore::topPlayers(int count) {
    std::lock_guard lock(storeMutex);
    reconnectWhenBroken();
    const Result found = query("SELECT name, win, draw, lose FROM accounts WHERE win + draw + lose > 0 "
                               "ORDER BY win DESC, lose ASC, name_key LIMIT $1",
                               {number(count)});
    std::vector<RankRow> rows;
    for (int row = 0; row < found.rows(); ++row)
        rows.push_back({found.text(row, 0), found.number(row, 1), found.number(row, 2), found.number(row, 3),
                        row + 1});
    return rows;
}

// Must rank as topPlayers() orders, or the two would disagree. With 5 wins and 2 losses, behind
// three accounts with more wins and one with 5 wins and 1 loss, the rank is 1 + 3 + 1 + 0 = 5. An
// account that has not played gets 0.
std::optional<RankRow> PostgresStore::rankOf(const std::string& name) {
    std::lock_guard lock(storeMutex);
    reconnectWhenBroken();
    const Result found = query(
        "SELECT me.name, me.win, me.draw, me.lose, "
        // The ranked accounts ahead of this one, in three ranges of accounts_by_rank: only those are counted.
        "CASE WHEN me.win + me.draw + me.lose = 0 THEN 0 ELSE 1 + "
        "(SELECT COUNT(*) FROM accounts o WHERE o.win + o.draw + o.lose > 0 AND o.win > me.win) + "
        "(SELECT COUNT(*) FROM accounts o WHERE o.win + o.draw + o.lose > 0 AND o.win = me.win AND o.lose < me.lose) + "
        "(SELECT COUNT(*) FROM accounts o WHERE o.win + o.draw + o.lose > 0 AND o.win = me.win "
        " AND o.lose = me.lose AND o.name_key < me.name_key) END "
        "FROM accounts me WHERE me.name_key = $1",
        {nameKey(name)});
    if (found.rows() == 0) return std::nullopt;
    return RankRow{found.text(0, 0), found.number(0, 1), found.number(0, 2), found.number(0, 3),
                   found.number(0, 4)};
}

// An id that exists already breaks the primary key and throws. The database numbers `opened`
// itself, which gives confirmedPurchases() its order.
void PostgresStore::insertPurchase(const std::string& id, const std::string& name) {
    std::lock_guard lock(storeMutex);
    reconnectWhenBroken();
    query("INSERT INTO purchases (id, name_key, state) VALUES ($1, $2, 'requested')", {id, nameKey(name)});
}

ConfirmResult PostgresStore::confirmPurchase(const std::string& name, const std::string& id, int pack,
                                             std::int64_t coins) {
    std::lock_guard lock(storeMutex);
    reconnectWhenBroken();
    // Only a requested purchase moves on, so a repeated confirmation cannot change the pack or the
    // coins set by the first.
    const Result confirmed = query("UPDATE purchases SET state = 'confirmed', pack = $1, coins = $2 "
                                   "WHERE id = $3 AND name_key = $4 AND state = 'requested'",
                                   {number(pack), number(coins), id, nameKey(name)});
    if (confirmed.changed() == 1) return ConfirmResult::Confirmed;
    // No row changed: either the purchase is past this step, confirmed or credited, or this
    // account has no such purchase. Another account's id is reported as unknown too.
    const Result found = query("SELECT 1 FROM purchases WHERE id = $1 AND name_key = $2", {id, nameKey(name)});
    return found.rows() > 0 ? ConfirmResult::AlreadyConfirmed : ConfirmResult::Unknown;
}

// The purchases still to be credited, oldest first; write() takes them off this list by marking
// them credited.
std::vector<ConfirmedPurchase> PostgresStore::confirmedPurchases(const std::string& name) {
    std::lock_guard lock(storeMutex);
    reconnectWhenBroken();
    const Result found = query("SELECT id, coins FROM purchases WHERE name_key = $1 AND state = 'confirmed' "
                               "ORDER BY opened",
                               {nameKey(name)});
    std::vector<ConfirmedPurchase> purchases;
    for (int row = 0; row < found.rows(); ++row) purchases.push_back({found.text(row, 0), found.wide(row, 1)});
    return purchases;
}

// The first report of a purchase stands. After a report of pack 2, another of pack 2 is
// AlreadyRecorded and one of pack 3 is OtherPack; neither changes the row.
ReportResult PostgresStore::reportPaid(const std::string& id, int pack) {
    std::lock_guard lock(storeMutex);
    reconnectWhenBroken();
    if (query("SELECT 1 FROM purchases WHERE id = $1", {id}).rows() == 0) return ReportResult::UnknownPurchase;
    // The insert itself decides which report is first, so two servers receiving it at once cannot
    // both answer Recorded.
    if (query("INSERT INTO store_reports (id, pack) VALUES ($1, $2) ON CONFLICT (id) DO NOTHING", {id, number(pack)})
            .changed() == 1)
        return ReportResult::Recorded;
    const Result first = query("SELECT pack FROM store_reports WHERE id = $1", {id});
    return first.number(0, 0) == pack ? ReportResult::AlreadyRecorded : ReportResult::OtherPack;
}

PaymentState PostgresStore::paymentOf(const std::string& name, const std::string& id) {
    std::lock_guard lock(storeMutex);
    reconnectWhenBroken();
    // The left join keeps a purchase that has no report: no row means this account has no such
    // purchase, a NULL pack means it is not reported as paid yet.
    const Result found = query("SELECT store_reports.pack FROM purchases "
                               "LEFT JOIN store_reports ON store_reports.id = purchases.id "
                               "WHERE purchases.id = $1 AND purchases.name_key = $2",
                               {id, nameKey(name)});
    if (found.rows() == 0) return {};
    if (found.isNull(0, 0)) return {true, std::nullopt};
    return {true, found.number(0, 0)};
}

// True the first time a nonce is seen. Once its row is older than `forgetBefore` it is deleted and
// the nonce would be accepted again, so that time must lie before the oldest report the caller
// still accepts.
bool PostgresStore::useNonce(const std::string& nonce, Clock::time_point now, Clock::time_point forgetBefore) {
    std::lock_guard lock(storeMutex);
    reconnectWhenBroken();
    query("DELETE FROM store_nonces WHERE seen < $1", {millisecondsOf(forgetBefore)});
    return query("INSERT INTO store_nonces (nonce, seen) VALUES ($1, $2) ON CONFLICT (nonce) DO NOTHING",
                 {nonce, millisecondsOf(now)})
               .changed() == 1;
}

FailureCount PostgresStore::failures(const std::string& key) {
    std::lock_guard lock(storeMutex);
    reconnectWhenBroken();
    const Result found = query("SELECT failures, last FROM failed_tries WHERE key = $1", {key});
    // No row means no failures are counted for the key.
    if (found.rows() == 0) return {};
    return {found.number(0, 0), Clock::time_point(std::chrono::milliseconds(found.wide(0, 1)))};
}

void PostgresStore::addFailure(const std::string& key, Clock::time_point now, Clock::time_point forgetBefore) {
    std::lock_guard lock(storeMutex);
    reconnectWhenBroken();
    // Runs before the count: a key whose last failure is older than `forgetBefore` loses its row
    // and starts again at 1. A later failure adds to the old count, 3 becoming 4.
    query("DELETE FROM failed_tries WHERE last < $1", {millisecondsOf(forgetBefore)});
    query("INSERT INTO failed_tries (key, failures, last) VALUES ($1, 1, $2) ON CONFLICT (key) "
          "DO UPDATE SET failures = failed_tries.failures + 1, last = excluded.last",
          {key, millisecondsOf(now)});
}

void PostgresStore::clearFailures(const std::string& key) {
    std::lock_guard lock(storeMutex);
    reconnectWhenBroken();
    query("DELETE FROM failed_tries WHERE key = $1", {key});
}

// Admits while fewer than `limit` registrations are stored: with a limit of 3, two rows let a
// third in and the next is refused. Refused tries are not stored, so they do not lengthen the
// wait.
bool PostgresStore::admitRegistration(const std::string& address, Clock::time_point now, Clock::time_point since,
                                      int limit) {
    std::lock_guard lock(storeMutex);
    reconnectWhenBroken();
    return transaction([&] {
        // A statement of its own, before the count: at PostgreSQL's default isolation the count
        // then sees what the previous holder of the lock committed.
        query(kRegistrationLock, {address});
        // Clears old rows of every address, so `since` has to mean the same window for all of
        // them. A refusal commits this as well.
        query("DELETE FROM registrations WHERE at < $1", {millisecondsOf(since)});
        if (query("SELECT COUNT(*) FROM registrations WHERE address = $1", {address}).number(0, 0) >= limit)
            return false;
        query("INSERT INTO registrations (address, at) VALUES ($1, $2)", {address, millisecondsOf(now)});
        return true;
    });
}

void PostgresStore::beat(const ServerBeat& row) {
    std::lock_guard lock(storeMutex);
    reconnectWhenBroken();
    transaction([&] {
        // Clears rows that servers left behind without removing them. If this server's own row was
        // that old, the insert below puts it back.
        query("DELETE FROM servers WHERE beat < clock_timestamp() - make_interval(secs => $1)",
              {number(std::chrono::seconds(kForgetServer).count())});
        // clock_timestamp() gives the time of this statement, where now() would give the start of
        // the transaction.
        query("INSERT INTO servers (id, host, port, players, capacity, draining, beat) "
              "VALUES ($1, $2, $3, $4, $5, $6, clock_timestamp()) ON CONFLICT (id) DO UPDATE SET "
              "host = excluded.host, port = excluded.port, players = excluded.players, "
              "capacity = excluded.capacity, draining = excluded.draining, beat = excluded.beat",
              {row.id, row.host, number(row.port), number(row.players), number(row.capacity),
               row.draining ? "true" : "false"});
    });
}

void PostgresStore::removeServer(const std::string& id) {
    std::lock_guard lock(storeMutex);
    reconnectWhenBroken();
    // Deleting a row that is already gone is no error.
    query("DELETE FROM servers WHERE id = $1", {id});
}

std::optional<GameAddress> PostgresStore::fullestLiveServer(std::chrono::milliseconds stale) {
    std::lock_guard lock(storeMutex);
    reconnectWhenBroken();
    // Picks the fullest server that still has room: of 7, 9 and 10 players with a capacity of 10
    // each, the one with 9. The id settles ties. The cast keeps fractions, so 2500 ms is 2.5
    // seconds; integer division would make it 2.
    const Result found = query("SELECT host, port FROM servers WHERE NOT draining AND players < capacity AND "
                               "beat > clock_timestamp() - make_interval(secs => $1::double precision / 1000) "
                               "ORDER BY players DESC, id LIMIT 1",
                               {number(stale.count())});
    if (found.rows() == 0) return std::nullopt;
    return GameAddress{found.text(0, 0), found.number(0, 1)};
}

} // namespace server
