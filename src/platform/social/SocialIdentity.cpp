/*
 * Turns the identity file into a checked SocialIdentity and answers profile queries from it as
 * JSON text. Load reads the file and passes the text to Parse, which accepts the identity whole or
 * refuses it with a reason in `error`. GrantablePermissions narrows what a login asked for, and
 * that list decides which fields AnswerProfileQuery gives out. No state is kept between calls.
 */
#include "platform/social/SocialIdentity.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/device/AtomicFile.h"
#include "platform/http/Url.h"

namespace sf {
namespace {

constexpr std::size_t kMaximumIdBytes = 64;
constexpr std::size_t kMaximumNameBytes = 64;

// Compares with ASCII ranges, so the result does not depend on the locale and accented letters are
// refused.
bool IsValidId(std::string_view id) {
    return !id.empty() && id.size() <= kMaximumIdBytes && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '_' || c == '-';
    });
}

bool HasControlBytes(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// Empty passes because the link and picture are optional.
bool IsEmptyOrWebAddress(std::string_view address) {
    return address.empty() || (!HasControlBytes(address) && address.find(' ') == std::string_view::npos &&
                               SplitUrl(address).has_value());
}

// A missing or null member gives an empty text, so Parse decides whether empty is allowed: it is
// for "email" but not for "id". No result means a wrong type, as in "email": 5.
std::optional<std::string> TextMember(const nlohmann::json& object, const char* name, std::string& error) {
    const auto found = object.find(name);
    if (found == object.end() || found->is_null()) return std::string();
    if (!found->is_string()) {
        error = std::string("\"") + name + "\" must be a text";
        return std::nullopt;
    }
    return found->get<std::string>();
}

bool Contains(const std::vector<std::string>& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

std::filesystem::path SocialIdentity::FilePath(const std::filesystem::path& dataFolder) {
    return dataFolder / "social_identity.json";
}

std::optional<SocialIdentity> SocialIdentity::Load(const std::filesystem::path& dataFolder,
                                                   std::string& error) {
    const auto text = ReadSmallFile(FilePath(dataFolder), 64 * 1024);
    if (!text) {
        error = "no social identity configured in " + FilePath(dataFolder).string();
        return std::nullopt;
    }
    return Parse(*text, error);
}

std::optional<SocialIdentity> SocialIdentity::Parse(std::string_view text, std::string& error) {
    const nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    // Text that is not JSON parses to a discarded value, which is no object either, so one test
    // covers both cases.
    if (!value.is_object()) {
        error = "the social identity is not a JSON object";
        return std::nullopt;
    }
    SocialIdentity identity;
    // Pairs each JSON name with the field it fills. The pointers lead into the local `identity`,
    // and a further text member needs a row here to be read.
    const std::pair<const char*, std::string*> members[] = {{"id", &identity.id},
                                                            {"name", &identity.name},
                                                            {"email", &identity.email},
                                                            {"link", &identity.link},
                                                            {"picture", &identity.picture}};
    for (const auto& [name, field] : members) {
        auto member = TextMember(value, name, error);
        if (!member) return std::nullopt;
        *field = std::move(*member);
    }
    // The first failing check supplies the message. Lengths are in bytes, not letters: a name of
    // 33 two-byte letters is 66 bytes and is refused.
    if (!IsValidId(identity.id)) {
        error = "\"id\" must be 1 to 64 letters, digits, '.', '_' or '-'";
    } else if (identity.name.empty() || identity.name.size() > kMaximumNameBytes ||
               HasControlBytes(identity.name)) {
        error = "\"name\" must be 1 to 64 bytes of text";
    } else if (identity.email.size() > 254 || HasControlBytes(identity.email)) {
        error = "\"email\" is not an address";
    } else if (!IsEmptyOrWebAddress(identity.link) || !IsEmptyOrWebAddress(identity.picture)) {
        error = "\"link\" and \"picture\" must be http(s) addresses";
    } else {
        return identity;
    }
    return std::nullopt;
}

// Walks the known names, not the request, so the result has a fixed order, no duplicates and no
// unknown names: {"email", "x", "email", "public_profile"} gives {"public_profile", "email"}.
std::vector<std::string> GrantablePermissions(const std::vector<std::string>& requested) {
    std::vector<std::string> granted;
    for (const char* permission : {"public_profile", "email", "user_link"}) {
        if (Contains(requested, permission)) granted.emplace_back(permission);
    }
    return granted;
}

// Fails only for another path or an unreadable query. Fields that are unknown, or that lack their
// permission or value, are left out of the answer without an error.
std::optional<std::string> AnswerProfileQuery(const SocialIdentity& identity, std::string_view query,
                                              const std::vector<std::string>& grantedPermissions,
                                              std::string& error) {
    const std::size_t questionMark = query.find('?');
    // Without a '?' the position is npos and substr takes the whole query, so a plain "/me" works.
    const std::string_view path = query.substr(0, questionMark);
    if (path != "/me" && path != "me") {
        error = "only the signed-in user's own profile can be queried";
        return std::nullopt;
    }
    std::vector<std::string> fields;
    if (questionMark != std::string_view::npos) {
        const auto parameters = ParseQuery(query.substr(questionMark + 1));
        if (!parameters) {
            error = "the query cannot be read";
            return std::nullopt;
        }
        for (const auto& [name, value] : *parameters) {
            // Other parameters are ignored, and repeated "fields" parameters add up.
            if (name != "fields") continue;
            std::string_view rest = value;
            // Takes one comma-separated part per pass: "id,,picture.type(normal)" gives "id",
            // skips the empty part and gives "picture".
            while (!rest.empty()) {
                const std::size_t comma = rest.find(',');
                std::string_view field = rest.substr(0, comma);
                // "picture.type(normal)" -> "picture": the size option does not change a local picture.
                field = field.substr(0, field.find_first_of(".("));
                if (!field.empty()) fields.emplace_back(field);
                // For a trailing comma, as in "id,", comma + 1 equals the length; substr allows
                // that and gives an empty rest, which ends the loop.
                rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            }
        }
    }
    // Also reached for "/me?fields=", where the parameter is present but names nothing.
    if (fields.empty()) fields = {"id", "name"};
    nlohmann::json answer = nlohmann::json::object();
    for (const std::string& field : fields) {
        if (field == "id") answer["id"] = identity.id;
        if (field == "name") answer["name"] = identity.name;
        if (field == "email" && Contains(grantedPermissions, "email") && !identity.email.empty()) {
            answer["email"] = identity.email;
        }
        if (field == "link" && Contains(grantedPermissions, "user_link") && !identity.link.empty()) {
            answer["link"] = identity.link;
        }
        // Needs no permission and is given even when empty. The doubled braces make nested
        // objects, {"data": {"url": ...}}; a single pair of texts in braces would become a
        // two-element list.
        if (field == "picture") answer["picture"] = {{"data", {{"url", identity.picture}}}};
    }
    // By default dump throws on invalid UTF-8, which an identity built in code rather than parsed
    // can hold; here such bytes become replacement characters. The -1 keeps the answer on one
    // line.
    return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace sf
