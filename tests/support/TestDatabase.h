#pragma once

#include "store/ConnectionSettings.h"

#include <QTemporaryDir>
#include <optional>
#include <string>
#include <vector>

// The backends store tests run against: a temporary SQLite file always, and PostgreSQL
// whenever QUORVANE_TEST_PGHOST names a test server.
std::vector<Backend> testBackends();
std::string backendName(Backend backend);
bool postgresConfigured();
// Whether a primary with its standby is named for the failover tests: QUORVANE_TEST_CLUSTER_SERVER
// (both addresses), _USER and _SSLROOTCERT, as scripts/pg-throwaway-cluster.sh exports them.
bool clusterConfigured();
// Makes the PostgreSQL test server of this process the cluster, for all that follows
// (child processes included): QUORVANE_TEST_PGSERVER names the list of both addresses.
void aimAtCluster();

// A fresh, empty database of one backend for one test, removed afterwards. It does not
// create the schema: tests that need the tables call createSchema().
class TestDatabase {
public:
    explicit TestDatabase(Backend backend);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const ConnectionSettings& settings() const { return m_settings; }
    // Makes this database the one every CShuJuKu of the process opens.
    void makeCurrent() const;
    // Creates the tables; fails the test when that does not work.
    void createSchema() const;
    // Creates the tables; answers what went wrong, if anything.
    std::optional<QString> makeSchema() const;

    // Settings for the test server itself, with the given database name.
    static ConnectionSettings postgresSettings(const QString& catalog);

private:
    Backend m_backend;
    QTemporaryDir m_dir;
    ConnectionSettings m_settings;
};
