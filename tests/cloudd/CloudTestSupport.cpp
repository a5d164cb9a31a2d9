#include "CloudTestSupport.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace sf::cloudd::test {

std::string DefaultRulesFile() { return std::string(SQUADFALL_DATA_DIR) + "/Cloud/rules.json"; }

AccessRules DefaultRules() {
    std::optional<AccessRules> rules = AccessRules::Load(DefaultRulesFile());
    EXPECT_TRUE(rules.has_value());
    return rules ? std::move(*rules) : AccessRules();
}

AccessRules OpenRules(const std::string& extraEntries) {
    const std::string text = "{\"rules\": {\".read\": true, \".write\": true" +
                             (extraEntries.empty() ? "" : ", " + extraEntries) + "}}";
    std::string error;
    std::optional<AccessRules> rules = AccessRules::Parse(text, error);
    EXPECT_TRUE(rules.has_value()) << error;
    return rules ? std::move(*rules) : AccessRules();
}

std::unique_ptr<CloudService> OpenService(const std::filesystem::path& directory, AccessRules rules,
                                          int64_t* nowMilliseconds) {
    CloudSettings settings;
    settings.dataDirectory = directory.string();
    settings.rules = std::move(rules);
    settings.operatorToken = kOperatorToken;
    settings.keySeed = 7;
    if (nowMilliseconds != nullptr) {
        settings.nowMilliseconds = [nowMilliseconds] { return *nowMilliseconds; };
    }
    return CloudService::Open(std::move(settings));
}

CloudRequest MakeRequest(std::string method, std::string_view target, std::string body) {
    CloudRequest request;
    request.method = std::move(method);
    ParseRequestTarget(target, request.path, request.parameters);
    request.body = std::move(body);
    return request;
}

CloudRequest MakeAuthRequest(std::string method, std::string_view target, const std::string& token,
                             std::string body) {
    CloudRequest request = MakeRequest(std::move(method), target, std::move(body));
    request.parameters.emplace("auth", token);
    return request;
}

ServerProcess::ServerProcess(const std::filesystem::path& dataDirectory) {
    const std::filesystem::path tokenFile = dataDirectory / "operator-token";
    std::ofstream(tokenFile) << kOperatorToken << "\n";
    int output[2];
    if (pipe(output) != 0) return;
    pid = fork();
    if (pid == 0) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        close(output[1]);
        const std::string data = (dataDirectory / "db").string(), tokens = tokenFile.string(),
                          rules = DefaultRulesFile();
        execl(CLOUDD_BINARY, CLOUDD_BINARY, "--port", "0", "--data", data.c_str(), "--rules", rules.c_str(),
              "--operator-token-file", tokens.c_str(), "--threads", "16", "--quiet",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(output[1]);
    if (pid < 0) {
        close(output[0]);
        return;
    }
    // The server prints its address once it accepts connections.
    FILE* stream = fdopen(output[0], "r");
    char line[256] = {};
    if (stream != nullptr && std::fgets(line, sizeof line, stream) != nullptr) {
        const std::string text = line;
        const size_t colon = text.rfind(':');
        if (text.rfind("cloudd listening on ", 0) == 0 && colon != std::string::npos) {
            port = std::stoi(text.substr(colon + 1));
        }
    }
    if (stream != nullptr)
        std::fclose(stream);
    else
        close(output[0]);
}

int ServerProcess::StopWith(int signalNumber) {
    if (pid <= 0) return -1;
    kill(pid, signalNumber);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    port = -1;
    return status;
}

ServerProcess::~ServerProcess() { StopWith(SIGTERM); }

}  // namespace sf::cloudd::test
