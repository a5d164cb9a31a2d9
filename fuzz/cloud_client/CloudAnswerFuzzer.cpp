// Feeds arbitrary bytes to the cloud client's answer reader (as a database answer)
// and to its address builder (as a user's name): reading never crashes, and a name
// always comes back out of the query it was written into.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cloud/CloudJson.h"
#include "cloud/CloudPaths.h"
#include "cloud/UserProfileInfo.h"
#include "platform/http/Url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    sf::IsNoData(text);
    sf::ParseDecimalInteger(text);
    if (const std::optional<sf::CloudJson> object = sf::ParseCloudObject(text)) {
        for (const auto& member : object->items()) {
            sf::ReadCloudInteger(*object, member.key(), 0);
            sf::ReadCloudText(*object, member.key(), "");
        }
    }

    const std::string lowered = sf::NameSearchText(text);
    if (sf::NameSearchText(lowered) != lowered) std::abort();  // lowering twice changes nothing

    const sf::CloudPaths paths("https://db.example.test/");
    const std::optional<sf::UrlParts> parts = sf::SplitUrl(paths.UsersByName(text));
    if (!parts) std::abort();
    const std::optional<sf::QueryParameters> query = sf::ParseQuery(parts->query);
    if (!query || query->size() != 3 || (*query)[1].first != "equalTo") std::abort();
    if ((*query)[1].second != sf::ToJsonString(text)) std::abort();
    const sf::CloudJson parsed = sf::CloudJson::parse((*query)[1].second, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_string()) std::abort();

    const std::optional<sf::UrlParts> node = sf::SplitUrl(paths.User(text));
    // A user id stays one path segment under "users".
    if (!node || !node->path.starts_with("/users/") || node->path.find('/', 7) != std::string::npos)
        std::abort();
    return 0;
}
