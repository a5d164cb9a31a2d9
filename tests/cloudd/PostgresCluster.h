// A throwaway PostgreSQL server for one test process: initdb into a temporary folder,
// started with pg_ctl listening only on a unix socket inside that folder, stopped and
// deleted at destruction. PostgreSQL refuses to run as root, so under root the server
// runs as "nobody" (setpriv). IsAvailable is false, with the reason in Problem, only
// when no server binaries are installed or the server does not start.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "TemporaryFolder.h"

namespace sf::cloudd::test {

class PostgresCluster {
public:
    PostgresCluster();
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    bool IsAvailable() const { return isRunning; }
    const std::string& Problem() const { return problem; }
    // Creates an empty database and answers its postgresql:// address.
    std::string NewDatabase();

private:
    int Run(const std::string& tool, std::vector<std::string> arguments, bool isAsServerUser);

    sf::test::TemporaryFolder folder{"cloudd-pg"};
    std::filesystem::path binaries;
    std::filesystem::path data, socket;
    bool isRunning = false;
    std::string problem;
    int databaseCount = 0;
};

// The cluster of this test process, started on first use.
PostgresCluster& SharedPostgresCluster();

}  // namespace sf::cloudd::test
