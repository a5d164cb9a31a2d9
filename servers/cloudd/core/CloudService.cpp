// Requests, as the database answers them:
//   GET    path.json[?query]  the node ("null" when absent) or the children a query keeps
//   PUT    path.json          replaces the node with the body; null deletes it
//   POST   path.json          adds the body under a new time-ordered key, answers {"name": key}
//   PATCH  path.json          merges the body's members (keys may be deeper paths "a/b")
//   POST   ...?x-http-method-override=PATCH (or the X-HTTP-Method-Override header): as PATCH
//   DELETE path.json          removes the node
//   GET    .../getCurrTime    the server time in whole seconds from year 1 (UTC), as decimal text
//   POST   /push/register     issues the device's push token and stores it in the record's
//                             "push_token"; answers {"push_token": "..."}
//   POST   /push/send         the relay: the body is a notification payload whose "to" names
//                             the receiver's user id; answers {"delivered": streams}
//   GET    /push/stream       (the HTTP front) the notification stream of ?push_token=...
// "auth" carries a device token (or the operator's); errors answer {"error": "..."} with
// 400 (bad input), 401 (no or unknown token where one is needed), 403 (refused by the
// rules or a blocked user), 409 (a counter not raised by exactly one, or a node another
// cloudd process changed at the same moment), 413 (body too big), 429 (too many counter
// raises from one address), 500 (storage failed). A write is answered only once it is on disk.
//
// Allocation of user ids: a node whose rule says ".counter" (the default rules give
// "LastUserId" one) takes a PUT only when the new number is the stored one plus one;
// anything else answers 409 and changes nothing. Two devices that read the same counter
// value and both PUT value + 1 therefore learn who won: the one answered 200 owns that
// value (and the ids value * 100 + 0..99); the other reads the counter again and retries.
// A user record's creation is refused once the record exists, so no creation replaces one.
//
// Claims: the 200 answer to a counter raise carries a claim in the X-Cloud-Claim header, a
// secret naming the counter and the value it held before the raise. A level whose
// ".claim" names that counter lets the claim's holder (rule condition "claim") create one
// node there, keyed value * 100 + 0..99, by sending the claim as the "claim" parameter;
// the claim is then spent. Claims live ten minutes, in memory only (a restart spends them),
// or with a shared store in its claims table, so any process can take them.
// So a user record can only be created at an id its creator allocated itself. Raises
// that do not come from the operator are limited per peer address (RaiseLimiter).
//
// Several processes on one shared store: each keeps the whole tree in memory and follows
// what the others commit; a write is checked against this process's tree and refused at
// commit (409) when another process committed an overlapping node after that tree was read.
//
// Tokens: a write that creates the node a rule marks ".token" (the user record) answers
// the new user's token in the X-Cloud-Token header; so does the account lookup (GET of
// users.json ordered by the ".lookup" child "uuid" with equalTo), for the first record it
// finds, since only the device holding that secret id can ask for it.
#include "cloudd/core/CloudService.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>

#include "cloudd/core/JsonBody.h"
#include "cloudd/core/PostgresStore.h"
#include "cloudd/core/Storage.h"
#include "base/Log.h"

namespace sf::cloudd {
namespace {

// Seconds between 0001-01-01 and 1970-01-01 (proleptic Gregorian), the clock scale of the game.
constexpr int64_t kUnixEpochFromYearOne = 62135596800;

CloudResponse ErrorResponse(int status, std::string_view message) {
    CloudResponse response;
    response.status = status;
    response.body = DumpJson(Json{{"error", std::string(message)}});
    return response;
}

CloudResponse JsonResponse(const Json& value, bool isPretty) {
    CloudResponse response;
    response.body = DumpJson(value, isPretty);
    return response;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string FirstParameter(const QueryParameters& parameters, const std::string& name) {
    const auto found = parameters.find(name);
    return found == parameters.end() ? "" : found->second;
}

// The user id a value names: a JSON string, or a number written as its decimal digits.
std::string UserIdText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return DumpJson(value);
    return "";
}

StoredShape ShapeOf(const Json* node) {
    if (node == nullptr) return StoredShape::Absent;
    return node->is_object() ? StoredShape::Object : StoredShape::Primitive;
}

Json ShallowOf(const Json& value) {
    if (!value.is_object()) return value;
    Json shallow = Json::object();
    for (const auto& [key, child] : value.items()) shallow[key] = true;
    return shallow;
}

}  // namespace

std::unique_ptr<CloudService> CloudService::Open(CloudSettings settings) {
    if (!settings.nowMilliseconds) {
        settings.nowMilliseconds = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    }
    if (settings.keySeed == 0)
        settings.keySeed = std::random_device()() | (uint64_t{std::random_device()()} << 32);
    std::unique_ptr<CloudService> service(new CloudService(std::move(settings)));
    if (IsPostgresAddress(service->settings.storeAddress))
        service->storage = PostgresStore::Open(service->settings.storeAddress);
    else
        service->storage = Storage::Open(service->settings.dataDirectory);
    if (!service->storage) return nullptr;
    CloudService* raw = service.get();
    service->storage->Follow([raw](FollowedChanges followed) { raw->ApplyFollowed(std::move(followed)); });
    service->storage->ListenForPushes(
        [raw](const std::string& token, const std::string& payload) { raw->relay.Deliver(token, payload); });
    if (!service->LoadState()) return nullptr;
    return service;
}

CloudService::CloudService(CloudSettings settings)
    : settings(std::move(settings)),
      operatorTokenHash(
          this->settings.operatorToken.empty() ? "" : TokenStore::HashToken(this->settings.operatorToken)),
      keys(this->settings.keySeed),
      relay(this->settings.relayKey),
      raiseLimiter(this->settings.raiseLimit) {}

CloudService::~CloudService() { storage.reset(); }

bool CloudService::LoadState() {
    // A shared store may hand over other processes' changes as soon as it is loaded.
    std::unique_lock lock(treeMutex);
    tree = JsonTree();
    for (IndexPattern& pattern : settings.rules.IndexPatterns()) tree.DeclareIndex(std::move(pattern));
    LoadedState state;
    if (!storage->Load(tree, state)) return false;
    for (const StoredToken& token : state.tokens) tokens.Add(token.hash, token.userId);
    for (const StoredClaim& claim : state.claims) KeepClaim(claim);
    treeVersion = state.version;
    StoredBatch initial;
    initial.checkedVersion = treeVersion;
    for (auto& [path, value] : settings.rules.InitialValues()) {
        if (tree.Find(path) != nullptr) continue;
        tree.Set(path, value);
        initial.changes.push_back({path, std::move(value)});
    }
    if (initial.changes.empty()) return true;
    const uint64_t ticket = storage->Enqueue(std::move(initial));
    lock.unlock();
    // A conflict means another process wrote them first; the store has then set them as stored.
    return storage->WaitDurable(ticket) != WriteOutcome::Failed;
}

CloudResponse CloudService::Handle(const CloudRequest& request) {
    Outcome outcome = DispatchSafely(request);
    if (!outcome.isPending) return std::move(outcome.response);
    const WriteOutcome stored = storage->WaitDurable(outcome.ticket);
    return Complete(std::move(outcome), stored);
}

void CloudService::HandleAsync(const CloudRequest& request, ResponseCallback done) {
    Outcome outcome = DispatchSafely(request);
    if (!outcome.isPending) {
        done(std::move(outcome.response));
        return;
    }
    const uint64_t ticket = outcome.ticket;
    auto pending = std::make_shared<Outcome>(std::move(outcome));
    storage->WhenDurable(ticket, [this, pending, done = std::move(done)](WriteOutcome stored) {
        done(Complete(std::move(*pending), stored));
    });
}

CloudService::Outcome CloudService::DispatchSafely(const CloudRequest& request) {
    try {
        return Dispatch(request);
    } catch (const std::exception& error) {
        LogError(std::string("cloudd: request failed: ") + error.what());
        return ErrorResponse(500, "internal error");
    }
}

CloudResponse CloudService::Complete(Outcome outcome, WriteOutcome stored) {
    if (stored == WriteOutcome::Conflict)
        return ErrorResponse(409, "another server changed this node at the same time; read it again");
    if (stored == WriteOutcome::Failed) {
        LogError("cloudd: a write could not be stored; reloading the tree from disk");
        ReloadAfterFailure();
        return ErrorResponse(500, "storage failed");
    }
    for (const StoredToken& stored : outcome.newTokens) tokens.Add(stored.hash, stored.userId);
    return std::move(outcome.response);
}

void CloudService::ApplyFollowed(FollowedChanges followed) {
    std::unique_lock lock(treeMutex);
    for (auto& [path, value] : followed.sets) tree.Set(path, std::move(value));
    for (const StoredToken& token : followed.tokens) tokens.Add(token.hash, token.userId);
    for (const StoredClaim& claim : followed.issuedClaims) KeepClaim(claim);
    for (const std::string& hash : followed.spentClaims) claims.erase(hash);
    treeVersion = std::max(treeVersion, followed.version);
}

CloudService::Outcome CloudService::Dispatch(const CloudRequest& request) {
    if (request.body.size() > kMaxBodyBytes) return ErrorResponse(413, "body is too large");
    if (EndsWith(request.path, "/getCurrTime") || request.path == "getCurrTime") {
        if (request.method != "GET") return ErrorResponse(400, "getCurrTime answers GET only");
        CloudResponse response;
        response.body = std::to_string(settings.nowMilliseconds() / 1000 + kUnixEpochFromYearOne);
        response.contentType = "text/plain";
        return response;
    }
    if (request.path == "/push/register" || request.path == "/push/send") return Push(request);
    if (!EndsWith(request.path, ".json")) return ErrorResponse(400, "a node address ends in .json");
    std::string error;
    const std::optional<NodePath> path =
        NodePath::Parse(std::string_view(request.path).substr(0, request.path.size() - 5), error);
    if (!path) return ErrorResponse(400, error);
    const std::optional<Query> query = Query::Parse(request.parameters, error);
    if (!query) return ErrorResponse(400, error);

    std::string method = request.method;
    std::string override = FirstParameter(request.parameters, "x-http-method-override");
    if (override.empty()) override = request.methodOverride;
    if (!override.empty()) {
        if (method != "POST") return ErrorResponse(400, "a method override needs POST");
        if (override != "PATCH" && override != "PUT" && override != "DELETE") {
            return ErrorResponse(400, "unknown method override");
        }
        method = override;
    }

    Requester requester;
    if (std::optional<CloudResponse> refusal = Identify(request, requester)) return std::move(*refusal);

    if (method == "GET") return Read(*path, *query, requester);
    const std::string claimText = FirstParameter(request.parameters, "claim");
    const std::string& address = request.remoteAddress;
    if (method == "DELETE")
        return Write({{*path, nullptr}}, requester, "null", query->isSilent, claimText, address);
    if (method != "PUT" && method != "POST" && method != "PATCH") return ErrorResponse(400, "unknown method");

    if (method == "PATCH") {
        std::optional<Json> body = ParseJson(request.body, error);
        if (!body) return ErrorResponse(400, error);
        if (!body->is_object()) return ErrorResponse(400, "a partial update takes a JSON object");
        // The answer echoes the body as sent; its members then move into the writes.
        std::string answer = DumpJson(*body);
        std::vector<WriteTarget> targets;
        for (auto member : body->items()) {
            const std::optional<NodePath> relative = NodePath::Parse(member.key(), error);
            if (!relative || relative->IsRoot()) return ErrorResponse(400, "invalid key in body");
            Json value = std::move(member.value());
            if (!NormalizeValue(value, error)) return ErrorResponse(400, error);
            std::vector<std::string> segments = path->Segments();
            segments.insert(segments.end(), relative->Segments().begin(), relative->Segments().end());
            if (segments.size() > kMaxDepth) return ErrorResponse(400, "path is too deep");
            NodePath target(std::move(segments));
            if (!FitsStoredLimits(target, value, error, storage->MaxPathBytes())) return ErrorResponse(400, error);
            targets.push_back({std::move(target), std::move(value)});
        }
        // Members of one update may not overlap: their order would decide the result.
        for (size_t i = 0; i < targets.size(); ++i) {
            for (size_t k = 0; k < targets.size(); ++k) {
                if (i != k && targets[i].path.StartsWith(targets[k].path)) {
                    return ErrorResponse(400, "members of a partial update overlap");
                }
            }
        }
        return Write(std::move(targets), requester, std::move(answer), query->isSilent, claimText, address);
    }

    // Parsed once: a PUT echoes the body as sent, before nulls and lists are normalised away.
    std::optional<Json> value = ParseJson(request.body, error);
    if (!value) return ErrorResponse(400, error);
    std::string echoed = method == "PUT" ? DumpJson(*value) : std::string();
    if (!NormalizeValue(*value, error)) return ErrorResponse(400, error);
    if (method == "PUT") {
        if (!FitsStoredLimits(*path, *value, error, storage->MaxPathBytes())) return ErrorResponse(400, error);
        return Write({{*path, std::move(*value)}}, requester, std::move(echoed), query->isSilent, claimText,
                     address);
    }
    if (path->Depth() + 1 > kMaxDepth) return ErrorResponse(400, "path is too deep");
    const std::string key = keys.CreateKey(settings.nowMilliseconds());
    NodePath target = path->Child(key);
    if (!FitsStoredLimits(target, *value, error, storage->MaxPathBytes())) return ErrorResponse(400, error);
    return Write({{std::move(target), std::move(*value)}}, requester, DumpJson(Json{{"name", key}}),
                 query->isSilent, claimText, address);
}

std::optional<CloudResponse> CloudService::Identify(const CloudRequest& request, Requester& requester) const {
    const auto auth = request.parameters.find("auth");
    // An empty "auth" is a device that has no token yet, not a wrong one.
    if (auth == request.parameters.end() || auth->second.empty()) return std::nullopt;
    // One hash serves both: compared with the operator's (in constant time), then looked up.
    const std::string hash = TokenStore::HashToken(auth->second);
    if (!operatorTokenHash.empty() &&
        CRYPTO_memcmp(hash.data(), operatorTokenHash.data(), operatorTokenHash.size()) == 0) {
        requester.isOperator = true;
    } else if (std::optional<std::string> userId = tokens.FindUserByHash(hash)) {
        requester.userId = std::move(userId);
    } else {
        return ErrorResponse(401, "unknown auth token");
    }
    return std::nullopt;
}

// The relation a notification type needs between its sender and receiver: friends for
// asking to play (1) and room invitations (2), the sender's pending request for a
// friend request (3), and for an acceptance (4) the receiver's request to the sender,
// still pending or already turned into the receiver's friendship (the device removes
// the request once the friendship is written, and the rules let only a pending request
// put the sender into the receiver's friends).
bool CloudService::IsPushRelated(const std::string& type, const std::string& sender,
                                 const std::string& receiver) const {
    const auto has = [this](std::initializer_list<std::string> segments) {
        return tree.Find(NodePath(std::vector<std::string>(segments))) != nullptr;
    };
    if (type == "1" || type == "2") return has({"friends", sender, receiver});
    if (type == "3") return has({"friend_requests", receiver, sender});
    if (type == "4") return has({"friend_requests", sender, receiver}) || has({"friends", receiver, sender});
    return false;
}

CloudService::Outcome CloudService::Push(const CloudRequest& request) {
    if (request.method != "POST") return ErrorResponse(400, "the push relay answers POST only");
    if (!relay.IsOn()) return ErrorResponse(503, "the push relay is off");
    Requester requester;
    if (std::optional<CloudResponse> refusal = Identify(request, requester)) return std::move(*refusal);
    if (!requester.userId) return ErrorResponse(401, "pushes need a device token");
    const std::string sender = *requester.userId;
    const NodePath senderRecord({"users", sender});
    {
        std::shared_lock lock(treeMutex);
        if (IsBlocked(sender)) return ErrorResponse(403, "user is blocked");
        if (tree.Find(senderRecord) == nullptr) return ErrorResponse(403, "the user has no record");
    }
    if (request.path == "/push/register") {
        const std::string token = relay.MintToken(sender);
        if (token.empty()) return ErrorResponse(500, "no push token could be made");
        Requester server;
        server.isOperator = true;
        return Write({{senderRecord.Child("push_token"), token}}, server, DumpJson(Json{{"push_token", token}}),
                     false, "", "");
    }

    if (request.body.size() > kMaxPushPayloadBytes) return ErrorResponse(413, "the payload is too large");
    std::string error;
    const std::optional<Json> payload = ParseJson(request.body, error);
    if (!payload || !payload->is_object()) return ErrorResponse(400, "the payload must be a JSON object");
    const auto to = payload->find("to");
    const auto data = payload->find("data");
    if (to == payload->end() || data == payload->end() || !data->is_object() || !data->contains("type") ||
        !data->contains("friend_id")) {
        return ErrorResponse(400, "the payload needs \"to\" and \"data\" with \"type\" and \"friend_id\"");
    }
    const std::string receiver = UserIdText(*to);
    const std::string type = UserIdText((*data)["type"]);
    const std::string named = UserIdText((*data)["friend_id"]);
    // Types 1 to 3 name their sender; an acceptance names the user whose request it accepts.
    const std::string expected = type == "4" ? receiver : sender;
    if (receiver.empty() || receiver == sender || named != expected)
        return ErrorResponse(403, "the payload does not name its sender");
    std::string token;
    {
        std::shared_lock lock(treeMutex);
        if (!IsPushRelated(type, sender, receiver)) return ErrorResponse(403, "no relation allows this push");
        const Json* stored = tree.Find(NodePath({"users", receiver, "push_token"}));
        if (stored != nullptr && stored->is_string()) token = stored->get<std::string>();
    }
    if (relay.UserOfToken(token) != receiver) return ErrorResponse(403, "the receiver has no push token");
    const size_t delivered = relay.Deliver(token, request.body);
    // The receiver's stream may be held by another process; "delivered" counts this one's.
    storage->BroadcastPush(token, request.body);
    return JsonResponse(Json{{"delivered", delivered}}, false);
}

CloudService::Outcome CloudService::Read(const NodePath& path, const Query& query,
                                         const Requester& requester) {
    const std::string lookupChild = settings.rules.LookupChildAt(path);
    const bool isLookup = !requester.isOperator && !lookupChild.empty() &&
                          query.orderKind == OrderKind::Child && query.orderChild.Depth() == 1 &&
                          query.orderChild.Segments()[0] == lookupChild && query.equalTo &&
                          query.equalTo->is_string() && !query.equalTo->get_ref<const std::string&>().empty();
    if (isLookup) return Lookup(path, query);

    if (!settings.rules.CanRead(path, requester)) {
        return ErrorResponse(requester.userId ? 403 : 401, "permission denied");
    }
    if (query.orderKind == OrderKind::Child &&
        settings.rules.IsChildHidden(path, query.orderChild, requester)) {
        return ErrorResponse(403, "cannot order by a private child");
    }
    // Hidden children are taken out before any ordering, bound, limit or shallow listing
    // looks at the node, so no answer tells a hidden value from an absent one.
    const std::optional<ChildFilter> visible = settings.rules.VisibleChildFilter(path, requester);
    const bool isRedactedFirst = visible && query.orderKind == OrderKind::Child &&
                                 settings.rules.MayRedactOrderingValue(path, query.orderChild);
    Json answer;
    {
        std::shared_lock lock(treeMutex);
        const Json* node = tree.Find(path);
        if (isRedactedFirst || (visible && !query.IsOrdered() && node != nullptr)) {
            if (node != nullptr) answer = *node;
            settings.rules.Redact(path, answer, requester);
            // A node holding hidden parts only reads as absent.
            if (answer.is_object() && answer.empty()) answer = nullptr;
            if (query.IsOrdered())
                answer = JsonTree::RunQueryOn(answer, query);
            else if (query.isShallow)
                answer = ShallowOf(answer);
        } else if (query.IsOrdered()) {
            answer = tree.RunQuery(path, query, visible ? &*visible : nullptr);
        } else if (node != nullptr) {
            if (query.isShallow)
                answer = ShallowOf(*node);
            else if (!query.isSilent)
                return JsonResponse(*node, query.isPretty);  // written straight from the tree, no copy
        }
    }
    if (visible && query.IsOrdered() && !isRedactedFirst) settings.rules.Redact(path, answer, requester);
    if (query.isSilent) return CloudResponse{204, "", "application/json", {}};
    return JsonResponse(answer, query.isPretty);
}

CloudService::Outcome CloudService::Lookup(const NodePath& path, const Query& query) {
    Json answer;
    {
        std::shared_lock lock(treeMutex);
        answer = tree.RunQuery(path, query);
    }
    Outcome outcome = JsonResponse(answer, query.isPretty);
    if (answer.empty()) return outcome;
    const std::string token = MintToken(answer.begin().key(), outcome.newTokens);
    outcome.response.headers[kTokenHeader] = token;
    StoredBatch batch;
    batch.tokens = outcome.newTokens;
    outcome.ticket = storage->Enqueue(std::move(batch));
    outcome.isPending = true;
    return outcome;
}

std::optional<CloudResponse> CloudService::CheckWrite(const WriteTarget& target,
                                                      const Requester& requester) const {
    if (requester.isOperator) return std::nullopt;
    if (requester.userId && IsBlocked(*requester.userId)) return ErrorResponse(403, "user is blocked");
    const IsAbsentFunction isAbsent = [this](const NodePath& node) { return tree.Find(node) == nullptr; };
    if (!settings.rules.CanWrite(target.path, requester, isAbsent, target.value.is_null())) {
        return ErrorResponse(requester.userId ? 403 : 401, "permission denied");
    }
    const AccessRules::Match match = settings.rules.MatchPath(target.path);
    const size_t depth = target.path.Depth();
    for (size_t above = 0; above < depth; ++above) {
        // A counter is one number, and a record or message is created whole: a write
        // below one must not turn a counter into an object or create a record that skips
        // its checks (a message without its sender, a user record without its token).
        if (settings.rules.IsCounterAt(match, above))
            return ErrorResponse(409, "a counter holds a number only");
        if (!target.value.is_null() && settings.rules.IsCreatedWholeAt(match, above) &&
            tree.Find(target.path.Prefix(above)) == nullptr) {
            return ErrorResponse(requester.userId ? 403 : 401, "/" + target.path.Prefix(above).Text() +
                                                                   " does not exist; it is created whole");
        }
    }
    if (settings.rules.IsCounterAt(match, depth)) {
        const Json* stored = tree.Find(target.path);
        const int64_t current = stored && stored->is_number_integer() ? stored->get<int64_t>() : 0;
        const bool isNext = target.value.is_number_integer() && current < INT64_MAX &&
                            target.value.get<int64_t>() == current + 1;
        if (!isNext) {
            return ErrorResponse(409, "the counter must be raised by exactly one");
        }
    }
    const std::string senderChild = settings.rules.SenderChildAt(match, depth);
    if (!senderChild.empty() && !target.value.is_null()) {
        const bool isSender = target.value.is_object() && target.value.contains(senderChild) &&
                              requester.userId && UserIdText(target.value[senderChild]) == *requester.userId;
        if (!isSender) return ErrorResponse(403, "\"" + senderChild + "\" must name the writer");
    }
    return std::nullopt;
}

bool CloudService::IsBlocked(const std::string& userId) const {
    const Json* flag = tree.Find(NodePath({"BlackList", userId}));
    if (flag == nullptr) return false;
    if (flag->is_number()) return flag->get<double>() != 0;
    if (flag->is_boolean()) return flag->get<bool>();
    return true;
}

std::optional<Claim> CloudService::FindClaim(const std::string& claimText) const {
    if (claimText.empty()) return std::nullopt;
    const auto found = claims.find(TokenStore::HashToken(claimText));
    if (found == claims.end() || found->second.expiresAt <= settings.nowMilliseconds()) return std::nullopt;
    return found->second.claim;
}

void CloudService::KeepClaim(const StoredClaim& claim) {
    claims[claim.hash] = {{claim.counter, claim.value}, claim.expiresAt};
    claimOrder.push_back(claim.hash);
}

std::string CloudService::IssueClaim(const NodePath& counter, int64_t value, std::vector<StoredClaim>& issued) {
    const int64_t now = settings.nowMilliseconds();
    while (!claimOrder.empty()) {
        const auto oldest = claims.find(claimOrder.front());
        const bool isSpent = oldest == claims.end();
        if (!isSpent && oldest->second.expiresAt > now && claims.size() < kMaxLiveClaims) break;
        if (!isSpent) claims.erase(oldest);
        claimOrder.pop_front();
    }
    std::string secret = TokenStore::CreateToken();
    const std::string hash = TokenStore::HashToken(secret);
    issued.push_back({hash, counter.Text(), value, now + kClaimLifetimeMilliseconds});
    KeepClaim(issued.back());
    return secret;
}

CloudService::Outcome CloudService::Write(std::vector<WriteTarget> targets, const Requester& requester,
                                          std::string answer, bool isSilent, const std::string& claimText,
                                          const std::string& address) {
    CloudResponse response;
    StoredBatch batch;
    std::vector<StoredToken> newTokens;  // the batch's, known only once they are stored
    uint64_t ticket = 0;
    {
        std::unique_lock lock(treeMutex);
        if (isStorageFailed) return ErrorResponse(500, "storage failed");
        Requester writer = requester;
        writer.claim = FindClaim(claimText);
        size_t claimedCreations = 0;
        for (const WriteTarget& target : targets) {
            if (std::optional<CloudResponse> refusal = CheckWrite(target, writer)) return *refusal;
            const AccessRules::Match match = settings.rules.MatchPath(target.path);
            claimedCreations +=
                writer.claim && !target.value.is_null() && tree.Find(target.path) == nullptr &&
                settings.rules.ClaimCounterAt(match, target.path.Depth()) == writer.claim->counter;
        }
        if (claimedCreations > 1) return ErrorResponse(403, "a claim creates one node");
        const bool isRaise = std::any_of(targets.begin(), targets.end(), [&](const WriteTarget& target) {
            return settings.rules.IsCounterAt(settings.rules.MatchPath(target.path), target.path.Depth());
        });
        if (isRaise && !requester.isOperator && !address.empty() &&
            !raiseLimiter.Take(address, settings.nowMilliseconds())) {
            return ErrorResponse(429, "too many new user ids from this address; try again later");
        }
        for (WriteTarget& target : targets) {
            const AccessRules::Match match = settings.rules.MatchPath(target.path);
            const size_t depth = target.path.Depth();
            const bool isCreated = !target.value.is_null() && tree.Find(target.path) == nullptr;
            const std::string tokenUser = settings.rules.TokenVariableAt(match, depth);
            if (!tokenUser.empty() && isCreated)
                response.headers[kTokenHeader] = MintToken(tokenUser, batch.tokens);
            // A claim creates one node, once.
            if (writer.claim && isCreated &&
                settings.rules.ClaimCounterAt(match, depth) == writer.claim->counter) {
                batch.spentClaims.push_back(TokenStore::HashToken(claimText));
                claims.erase(batch.spentClaims.back());
                writer.claim.reset();
            }
            if (settings.rules.IsCounterAt(match, depth) && target.value.is_number_integer()) {
                response.headers[kClaimHeader] =
                    IssueClaim(target.path, target.value.get<int64_t>() - 1, batch.issuedClaims);
            }
            StoredChange change{target.path, target.value, ShapeOf(tree.Find(target.path)),
                                tree.HasPrimitiveAbove(target.path)};
            tree.Set(target.path, std::move(target.value));
            batch.changes.push_back(std::move(change));
        }
        batch.checkedVersion = treeVersion;
        newTokens = batch.tokens;
        ticket = storage->EnqueueQuietly(std::move(batch));
    }
    // Woken only now, so the committer's wakeup is no system call made under the tree's lock.
    storage->WakeCommitter();
    if (isSilent) {
        response.status = 204;
    } else {
        response.body = std::move(answer);
    }
    Outcome outcome(std::move(response));
    outcome.isPending = true;
    outcome.ticket = ticket;
    outcome.newTokens = std::move(newTokens);
    return outcome;
}

std::string CloudService::MintToken(const std::string& userId, std::vector<StoredToken>& newTokens) {
    std::string token = TokenStore::CreateToken();
    newTokens.push_back({TokenStore::HashToken(token), userId});
    return token;
}

void CloudService::ReloadAfterFailure() {
    std::unique_lock lock(treeMutex);
    if (isStorageFailed || !storage) return;
    isStorageFailed = true;
    // The committer has stopped for good; from now on reads answer what the disk holds
    // and every write answers 500, so nothing unstored is ever shown as stored.
    tree = JsonTree();
    for (IndexPattern& pattern : settings.rules.IndexPatterns()) tree.DeclareIndex(std::move(pattern));
    LoadedState ignored;
    if (!storage->Load(tree, ignored)) LogError("cloudd: the tree cannot be read back from disk");
}

}  // namespace sf::cloudd
