/*
 * Runs a test's SQL on either backend over raw connections that bypass the store, and holds write
 * locks that make a store wait. Queries branch on whether a PostgreSQL database was made, then
 * open, use and close a connection within the call. A write lock instead keeps its connection
 * until release, because the lock lives in that connection's open transaction.
 */
#include "tests/server/StoreBackends.h"

#include <libpq-fe.h>
#include <sqlite3.h>

namespace servertest {

namespace {
std::string sqliteQuery(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string first;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    } else {
        const int stepped = sqlite3_step(statement);
        // A NULL in the first column comes back as a null pointer, which a std::string can't be
        // assigned, so it reads as "".
        if (stepped == SQLITE_ROW && sqlite3_column_text(statement, 0))
            first = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        else if (stepped != SQLITE_ROW && stepped != SQLITE_DONE)
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    }
    // Finalize comes before close, which refuses while a statement is open; after a failed prepare
    // the statement is null and this does nothing.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return first;
}

// Runs `sql` on `connection`; the first column of its first row.
std::string postgresQuery(pg_conn* connection, const std::string& sql) {
    PGresult* result = PQexec(connection, sql.c_str());
    std::string first;
    if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0) first = PQgetvalue(result, 0, 0);
    else if (PQresultStatus(result) != PGRES_COMMAND_OK && PQresultStatus(result) != PGRES_TUPLES_OK)
        ADD_FAILURE() << sql << ": " << PQerrorMessage(connection);
    PQclear(result);
    return first;
}
} // namespace

std::string backendName(const testing::TestParamInfo<StoreBackend>& info) {
    return info.param == StoreBackend::Sqlite ? "Sqlite" : "Postgres";
}

std::string BackendDatabase::query(const std::string& sql) const {
    if (!postgres_) return sqliteQuery(address().file, sql);
    PGconn* connection = PQconnectdb(postgres_->connection().c_str());
    std::string first = postgresQuery(connection, sql);
    PQfinish(connection);
    return first;
}

void BackendDatabase::remove() const {
    // FORCE ends the sessions still connected, which would otherwise make PostgreSQL refuse the
    // drop.
    if (postgres_) PostgresCluster::shared().administer("DROP DATABASE " + postgres_->name() + " WITH (FORCE)");
    else std::filesystem::remove(address().file);
}

BackendWriteLock::BackendWriteLock(const BackendDatabase& database) {
    const server::StoreAddress address = database.address();
    if (!address.isPostgres()) {
        sqlite_.emplace(address.file);
        return;
    }
    postgres_ = PQconnectdb(address.connection.c_str());
    postgresQuery(postgres_, "BEGIN");
    // EXCLUSIVE conflicts with the lock a write takes but not with a plain SELECT's, and it lasts
    // until the transaction begun above ends.
    postgresQuery(postgres_, "LOCK TABLE accounts, tokens, purchases IN EXCLUSIVE MODE");
}

BackendWriteLock::~BackendWriteLock() {
    release();
}

// A second call finds both members empty and does nothing, so the destructor may follow an
// explicit release.
void BackendWriteLock::release() {
    sqlite_.reset();
    if (!postgres_) return;
    postgresQuery(postgres_, "ROLLBACK");
    PQfinish(postgres_);
    postgres_ = nullptr;
}

} // namespace servertest
