#pragma once
// The store's two databases for tests that run against both (TEST_P over kStoreBackends): a SQLite
// file in a temporary folder, or a fresh database in the test program's PostgreSQL cluster.

#include "server/store/Store.h"
#include "tests/server/PostgresCluster.h"
#include "tests/server/ServerRig.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

struct pg_conn;

namespace servertest {

enum class StoreBackend { Sqlite, Postgres };

inline constexpr StoreBackend kStoreBackends[] = {StoreBackend::Sqlite, StoreBackend::Postgres};

// Names the parameterised cases "Sqlite" and "Postgres".
std::string backendName(const testing::TestParamInfo<StoreBackend>& info);

// One test's empty database on one backend, gone with the object.
class BackendDatabase {
public:
    explicit BackendDatabase(StoreBackend backend) {
        if (backend == StoreBackend::Postgres) postgres_.emplace();
    }
    server::StoreAddress address() const {
        return postgres_ ? server::StoreAddress::postgres(postgres_->connection())
                         : server::StoreAddress(folder_.path() / "oremarsh.db");
    }
    std::unique_ptr<server::Store> open() const { return server::openStore(address()); }
    // Runs `sql` on a connection of its own, outside the store: the first column of its first row
    // ("" when it has none). A failure fails the test.
    std::string query(const std::string& sql) const;
    // Takes the database away under its open connections: the file deleted, or the database dropped.
    void remove() const;

private:
    testsupport::TempDirectory folder_;
    std::optional<PostgresDatabase> postgres_;
};

// The database's tables locked for writing from a connection of its own, as another server's long
// transaction would: the store writer's changes wait, queued, until release(). Reads go on.
class BackendWriteLock {
public:
    explicit BackendWriteLock(const BackendDatabase& database);
    ~BackendWriteLock();
    BackendWriteLock(const BackendWriteLock&) = delete;
    BackendWriteLock& operator=(const BackendWriteLock&) = delete;
    void release();

private:
    std::optional<WriteLock> sqlite_;
    pg_conn* postgres_ = nullptr;
};

// A parameterised test's database on its backend.
class StoreBackendTest : public testing::TestWithParam<StoreBackend> {
protected:
    BackendDatabase database{GetParam()};
};

} // namespace servertest
