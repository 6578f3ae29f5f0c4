#pragma once
// PostgresCluster: a PostgreSQL cluster of the test program's own, made in a temporary folder on first
// use (initdb, then pg_ctl start with its Unix socket in that folder and no TCP port, so test programs
// running in parallel never meet) and stopped and removed when the program ends. As root, the
// cluster's programs run as the `postgres` user (PostgreSQL refuses root). Trust authentication: the
// socket's folder is the test's alone.
//
// PostgresDatabase: a fresh empty database in that cluster for one test (CREATE DATABASE from
// template0), dropped when it goes.
//
// Threads: made and used from the test's main thread.

#include "tests/support/TempDirectory.h"

#include <filesystem>
#include <string>
#include <vector>

namespace servertest {

// The test program's PostgreSQL cluster.
class PostgresCluster {
public:
    // Started on the first call; throws std::runtime_error with initdb's or pg_ctl's log when it cannot start.
    static PostgresCluster& shared();
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // The libpq connection string of `database` in this cluster.
    std::string connectionTo(const std::string& database) const;
    // Runs `sql` on the cluster's maintenance database; throws with the server's message on failure.
    void administer(const std::string& sql) const;

private:
    PostgresCluster();
    void runAsOwner(const std::string& program, std::vector<std::string> arguments) const;

    testsupport::TempDirectory folder_;
    std::filesystem::path socketFolder_;
    std::filesystem::path dataFolder_;
};

// One test's own database, empty when made.
class PostgresDatabase {
public:
    PostgresDatabase();
    ~PostgresDatabase();
    PostgresDatabase(const PostgresDatabase&) = delete;
    PostgresDatabase& operator=(const PostgresDatabase&) = delete;

    const std::string& name() const { return name_; }
    const std::string& connection() const { return connection_; }

private:
    std::string name_;
    std::string connection_;
};

} // namespace servertest
