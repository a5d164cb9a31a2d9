// The cloud database: answers one REST request at a time from any number of
// threads (reads in parallel, writes one after another) and acknowledges a
// write only once it is on disk. The same object serves the HTTP front and
// in-process callers; the server clock ("getCurrTime") answers here too.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>

#include "cloudd/core/AccessRules.h"
#include "cloudd/core/CloudRequest.h"
#include "cloudd/core/JsonTree.h"
#include "cloudd/core/PushKeyGenerator.h"
#include "cloudd/core/Storage.h"
#include "cloudd/core/TokenStore.h"

namespace sf::cloudd {

constexpr size_t kMaxBodyBytes = 16 * 1024 * 1024;
// The answer header that hands a device its token (README.md, section "cloudd").
inline constexpr const char* kTokenHeader = "X-Cloud-Token";

struct CloudSettings {
    std::string dataDirectory;
    AccessRules rules;
    std::string operatorToken;  // empty: no operator
    // Wall clock in milliseconds since 1970; tests drive their own.
    std::function<int64_t()> nowMilliseconds;
    uint64_t keySeed = 0;  // 0: seeded from the system
};

class CloudService {
public:
    // Nothing, with a logged error, when the data folder cannot be opened.
    static std::unique_ptr<CloudService> Open(CloudSettings settings);

    CloudResponse Handle(const CloudRequest& request);

private:
    struct WriteTarget {
        NodePath path;
        Json value;
    };

    explicit CloudService(CloudSettings settings);
    CloudResponse Dispatch(const CloudRequest& request);
    bool LoadState();
    CloudResponse Read(const NodePath& path, const Query& query, const Requester& requester);
    CloudResponse Lookup(const NodePath& path, const Query& query);
    CloudResponse Write(std::vector<WriteTarget> targets, const Requester& requester, std::string answer,
                        bool isSilent);
    std::optional<CloudResponse> CheckWrite(const WriteTarget& target, const Requester& requester) const;
    std::string MintToken(const std::string& userId, std::vector<StoredToken>& tokens);
    bool IsBlocked(const std::string& userId) const;
    void ReloadAfterFailure();

    CloudSettings settings;
    std::unique_ptr<Storage> storage;
    TokenStore tokens;
    PushKeyGenerator keys;
    mutable std::shared_mutex treeMutex;
    JsonTree tree;
    bool isStorageFailed = false;  // guarded by treeMutex
};

}  // namespace sf::cloudd
