// What the cloudd tests share: a temporary data folder, an in-process service
// over it, short request builders, and the real server binary run as a child
// process on a loopback port it picks itself.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "CloudServerProcess.h"
#include "TemporaryFolder.h"
#include "cloudd/core/CloudService.h"

namespace sf::cloudd::test {

using sf::test::TemporaryFolder;

inline constexpr const char* kOperatorToken = "operator-secret-for-tests";

// The rules file the server ships with.
std::string DefaultRulesFile();
AccessRules DefaultRules();
// Every node open to everyone, with the given extra rule entries inside "rules".
AccessRules OpenRules(const std::string& extraEntries = "");

// A service over directory with a clock fixed at nowMilliseconds (advanced by the test).
std::unique_ptr<CloudService> OpenService(const std::filesystem::path& directory, AccessRules rules,
                                          int64_t* nowMilliseconds = nullptr);

// A request for a raw target ("/users/1.json?orderBy=%22%24key%22").
CloudRequest MakeRequest(std::string method, std::string_view target, std::string body = "");
// The same with "auth" set to token.
CloudRequest MakeAuthRequest(std::string method, std::string_view target, const std::string& token,
                             std::string body = "");

using sf::test::CloudServerProcess;

// The real cloudd binary over folder with the default rules and the test operator token.
std::unique_ptr<CloudServerProcess> StartServer(const std::filesystem::path& folder);

}  // namespace sf::cloudd::test
