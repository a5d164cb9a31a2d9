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

// The claim a device gets for the user ids of one counter value (value * 100 + 0..99):
// the operator sets the counter to value, then an anonymous raise to value + 1 answers it.
std::string ClaimIds(CloudService& service, int64_t counterValue);
// The creation target for a user record at id with that claim.
std::string CreationTarget(const std::string& id, const std::string& claim);

using sf::test::CloudServerProcess;

// The real cloudd binary over folder with the default rules and the test operator token.
std::unique_ptr<CloudServerProcess> StartServer(const std::filesystem::path& folder);

}  // namespace sf::cloudd::test
