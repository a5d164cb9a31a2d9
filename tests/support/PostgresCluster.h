// A throwaway PostgreSQL server for one test or bench process: initdb into a temporary folder,
// started with pg_ctl listening only on a unix socket inside that folder, stopped and
// deleted at destruction. PostgreSQL refuses to run as root, so under root the server
// runs as "nobody" (setpriv). IsAvailable is false, with the reason in Problem, only
// when no server binaries are installed or the server does not start.
#pragma once

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TemporaryFolder.h"

extern char** environ;

namespace sf::test {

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
    // Stops the server (every connection goes) and starts it again; false when that failed.
    bool Stop();
    bool Start();

private:
    int Run(const std::string& tool, std::vector<std::string> arguments, bool isAsServerUser);

    TemporaryFolder folder{"cloudd-pg"};
    std::filesystem::path binaries;
    std::filesystem::path data, socket;
    bool isRunning = false;
    std::string problem;
    int databaseCount = 0;
};

// The cluster of this process, started on first use.
PostgresCluster& SharedPostgresCluster();

namespace postgres_cluster {

inline constexpr const char* kServerUser = "nobody";
inline constexpr const char* kRole = "cloud";
inline constexpr int kPort = 5432;  // the socket lives in our own folder, so no other server shares it

inline std::filesystem::path NewestServerBinaries() {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
        if (std::filesystem::exists(entry.path() / "bin" / "initdb")) found.push_back(entry.path() / "bin");
    }
    if (found.empty()) return {};
    std::sort(found.begin(), found.end(), [](const auto& left, const auto& right) {
        return std::stoi(left.parent_path().filename().string()) < std::stoi(right.parent_path().filename().string());
    });
    return found.back();
}

}  // namespace postgres_cluster

inline PostgresCluster::PostgresCluster() {
    binaries = postgres_cluster::NewestServerBinaries();
    if (binaries.empty()) {
        problem = "no PostgreSQL server binaries in /usr/lib/postgresql/*/bin (install the postgresql package)";
        return;
    }
    data = folder.Path() / "data";
    socket = folder.Path() / "socket";
    std::filesystem::create_directories(socket);
    if (::geteuid() == 0) {
        const passwd* user = ::getpwnam(postgres_cluster::kServerUser);
        if (user == nullptr) {
            problem = std::string("running as root and there is no user ") + postgres_cluster::kServerUser + " to run PostgreSQL as";
            return;
        }
        for (const auto& path : {folder.Path(), socket}) {
            if (::chown(path.c_str(), user->pw_uid, user->pw_gid) != 0) {
                problem = "cannot hand " + path.string() + " to " + postgres_cluster::kServerUser;
                return;
            }
        }
    }
    if (Run("initdb", {"-D", data.string(), "-U", postgres_cluster::kRole, "--auth=trust", "-E", "UTF8", "--locale=C", "--no-sync"},
            true) != 0) {
        problem = "initdb failed; see " + (folder.Path() / "tool.log").string();
        return;
    }
    if (!Start()) problem = "the PostgreSQL server did not start; see " + (folder.Path() / "server.log").string();
}

inline bool PostgresCluster::Start() {
    if (isRunning) return true;
    const std::string options = "-c listen_addresses='' -c unix_socket_directories='" + socket.string() +
                                "' -p " + std::to_string(postgres_cluster::kPort) + " -c max_connections=200";
    isRunning = Run("pg_ctl", {"-D", data.string(), "-o", options, "-l", (folder.Path() / "server.log").string(),
                               "-w", "-t", "60", "start"},
                    true) == 0;
    return isRunning;
}

inline bool PostgresCluster::Stop() {
    if (!isRunning || Run("pg_ctl", {"-D", data.string(), "-m", "fast", "-w", "stop"}, true) != 0) return false;
    isRunning = false;
    return true;
}

inline PostgresCluster::~PostgresCluster() {
    if (isRunning) Run("pg_ctl", {"-D", data.string(), "-m", "immediate", "-w", "stop"}, true);
}

inline std::string PostgresCluster::NewDatabase() {
    const std::string name = "cloud" + std::to_string(++databaseCount);
    if (Run("createdb", {"-h", socket.string(), "-p", std::to_string(postgres_cluster::kPort), "-U", postgres_cluster::kRole, name}, false) != 0)
        return "";
    return "postgresql://" + std::string(postgres_cluster::kRole) + "@/" + name + "?host=" + socket.string() +
           "&port=" + std::to_string(postgres_cluster::kPort);
}

inline int PostgresCluster::Run(const std::string& tool, std::vector<std::string> arguments, bool isAsServerUser) {
    std::vector<std::string> command;
    if (isAsServerUser && ::geteuid() == 0) {
        command = {"setpriv", "--reuid=" + std::string(postgres_cluster::kServerUser), "--regid=nogroup", "--clear-groups", "--"};
    }
    command.push_back((binaries / tool).string());
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& part : command) argv.push_back(part.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (folder.Path() / "tool.log").string();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // The server user must be able to open its working folder.
    posix_spawn_file_actions_addchdir_np(&actions, folder.Path().c_str());
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline PostgresCluster& SharedPostgresCluster() {
    static PostgresCluster cluster;
    return cluster;
}

}  // namespace sf::test
