// The cloud database: answers REST requests from any number of threads (reads in
// parallel, writes one after another) and acknowledges a write only once it is on
// disk, either by waiting (Handle) or by calling back once the group commit that
// holds it is done (HandleAsync), so an event loop never waits for the disk. The
// same object serves the HTTP front and in-process callers; the server clock
// ("getCurrTime") answers here too.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "cloudd/core/AccessRules.h"
#include "cloudd/core/CloudRequest.h"
#include "cloudd/core/JsonTree.h"
#include "cloudd/core/PushKeyGenerator.h"
#include "cloudd/core/PushRelay.h"
#include "cloudd/core/CloudStore.h"
#include "cloudd/core/RaiseLimiter.h"
#include "cloudd/core/TokenStore.h"

namespace sf::cloudd {

constexpr size_t kMaxBodyBytes = 16 * 1024 * 1024;
// The answer header that hands a device its token (README.md, section "cloudd").
inline constexpr const char* kTokenHeader = "X-Cloud-Token";
// The answer header of a counter raise that hands the writer its claim (see CloudService.cpp).
inline constexpr const char* kClaimHeader = "X-Cloud-Claim";
// How long a claim may wait for the creation it allows.
constexpr int64_t kClaimLifetimeMilliseconds = 10 * 60 * 1000;
// Live claims kept at most; past it the oldest go first.
constexpr size_t kMaxLiveClaims = 100000;

struct CloudSettings {
    std::string dataDirectory;
    // "postgresql://..." (or "postgres://..."): the shared PostgreSQL store; empty: SQLite in dataDirectory.
    std::string storeAddress;
    AccessRules rules;
    std::string operatorToken;  // empty: no operator
    // Wall clock in milliseconds since 1970; tests drive their own.
    std::function<int64_t()> nowMilliseconds;
    uint64_t keySeed = 0;  // 0: seeded from the system
    // The push relay's key (see PushRelay.h); empty: the relay is off.
    std::string relayKey;
    // Counter raises each peer address may make (see RaiseLimiter.h).
    RaiseLimit raiseLimit;
};

// The largest notification payload the relay passes on.
constexpr size_t kMaxPushPayloadBytes = 4096;

class CloudService {
public:
    // Nothing, with a logged error, when the data folder cannot be opened.
    static std::unique_ptr<CloudService> Open(CloudSettings settings);
    // Stores every write already answered or queued before anything else goes.
    ~CloudService();

    using ResponseCallback = std::function<void(CloudResponse)>;

    // Waits for the answer.
    CloudResponse Handle(const CloudRequest& request);
    // Calls done with the answer: at once for reads and refusals, and for writes once
    // they are on disk, then on the storage's committer thread (done must be quick).
    void HandleAsync(const CloudRequest& request, ResponseCallback done);

    // The relay's token check and streams, for the front's notification streams.
    PushRelay& pushRelay() { return relay; }
    // Whether other cloudd processes serve the same store.
    bool IsStoreShared() const { return storage->IsShared(); }

private:
    // An answer, or one that holds only once the writes of ticket are on disk.
    struct Outcome {
        Outcome(CloudResponse response) : response(std::move(response)) {}
        CloudResponse response;
        bool isPending = false;
        uint64_t ticket = 0;
        std::vector<StoredToken> newTokens;  // known only once they are stored
    };

    struct WriteTarget {
        NodePath path;
        Json value;
    };

    explicit CloudService(CloudSettings settings);
    Outcome DispatchSafely(const CloudRequest& request);
    Outcome Dispatch(const CloudRequest& request);
    CloudResponse Complete(Outcome outcome, WriteOutcome stored);
    void ApplyFollowed(FollowedChanges followed);
    bool LoadState();
    // Nothing when the "auth" parameter is absent, empty or known; else the 401 refusal.
    std::optional<CloudResponse> Identify(const CloudRequest& request, Requester& requester) const;
    Outcome Push(const CloudRequest& request);
    bool IsPushRelated(const std::string& type, const std::string& sender, const std::string& receiver) const;
    Outcome Read(const NodePath& path, const Query& query, const Requester& requester);
    Outcome Lookup(const NodePath& path, const Query& query);
    Outcome Write(std::vector<WriteTarget> targets, const Requester& requester, std::string answer,
                  bool isSilent, const std::string& claimText, const std::string& address);
    std::optional<Claim> FindClaim(const std::string& claimText) const;
    std::string IssueClaim(const NodePath& counter, int64_t value, std::vector<StoredClaim>& issued);
    void KeepClaim(const StoredClaim& claim);
    std::optional<CloudResponse> CheckWrite(const WriteTarget& target, const Requester& requester) const;
    std::string MintToken(const std::string& userId, std::vector<StoredToken>& tokens);
    bool IsBlocked(const std::string& userId) const;
    void ReloadAfterFailure();

    CloudSettings settings;
    const std::string operatorTokenHash;  // empty: no operator
    std::unique_ptr<CloudStore> storage;
    TokenStore tokens;
    PushKeyGenerator keys;
    PushRelay relay;
    mutable std::shared_mutex treeMutex;
    JsonTree tree;
    bool isStorageFailed = false;  // guarded by treeMutex
    // The shared store's version the tree shows; guarded by treeMutex.
    uint64_t treeVersion = 0;
    RaiseLimiter raiseLimiter;
    struct LiveClaim {
        Claim claim;
        int64_t expiresAt = 0;
    };
    // Guarded by treeMutex (held exclusively by every write): claim hash -> claim,
    // and the hashes in the order they were issued, for dropping the oldest.
    std::unordered_map<std::string, LiveClaim> claims;
    std::deque<std::string> claimOrder;
};

}  // namespace sf::cloudd
