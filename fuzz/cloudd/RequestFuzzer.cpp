// Feeds cloudd's request parsing with arbitrary bytes: the first line is a request
// target (path and query), the rest a body. The target goes through percent-decoding,
// the path and query parsers; the body through the JSON body reader, a tree write, an
// ordered query on the written node, and the rules-file parser.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cloudd/core/AccessRules.h"
#include "cloudd/core/CloudRequest.h"
#include "cloudd/core/JsonBody.h"
#include "cloudd/core/JsonTree.h"

namespace {

sf::cloudd::JsonTree& Tree() {
    static sf::cloudd::JsonTree tree = [] {
        sf::cloudd::JsonTree created;
        created.DeclareIndex({{"$a"}, sf::cloudd::NodePath({"time"})});
        created.DeclareIndex({{"$a"}, sf::cloudd::NodePath()});
        return created;
    }();
    return tree;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace sf::cloudd;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    const std::string_view target = input.substr(0, newline);
    const std::string_view body =
        newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

    std::string path, error;
    QueryParameters parameters;
    ParseRequestTarget(target, path, parameters);
    const std::optional<NodePath> node = NodePath::Parse(path, error);
    const std::optional<Query> query = Query::Parse(parameters, error);
    std::optional<Json> value = ParseBody(body, error);
    if (value) DumpJson(*value, true);
    std::optional<AccessRules> rules = AccessRules::Parse(std::string(body), error);
    if (rules) {
        rules->IndexPatterns();
        rules->InitialValues();
        if (node) {
            Requester requester;
            requester.userId = "12";
            rules->CanRead(*node, requester);
            rules->CanWrite(*node, requester, [](const NodePath&) { return true; });
            if (value) rules->Redact(*node, *value, requester);
        }
    }
    if (!node || node->Depth() == 0) return 0;
    // Keep the tree small: write under one of a few top keys, then clear it now and then.
    JsonTree& tree = Tree();
    const NodePath limited(std::vector<std::string>(
        node->Segments().begin(), node->Segments().begin() + std::min<size_t>(node->Depth(), 3)));
    if (value) tree.Set(limited, std::move(*value));
    if (query) tree.RunQuery(limited.Prefix(1), *query);
    if (size % 16 == 0) tree.Set(NodePath(), nullptr);
    return 0;
}
