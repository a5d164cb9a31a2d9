/*
 * Turns raw answer text into typed values: blank or malformed text becomes nullopt, and a missing
 * or unreadable member becomes the caller's fallback. ParseCloudObject filters a whole answer, and
 * the two member readers then work on the object it returns. ToJsonString goes the other way, from
 * text to JSON.
 */
#include "cloud/CloudJson.h"

#include <charconv>
#include <cmath>

namespace sf {
namespace {

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

bool IsNoData(std::string_view answer) {
    const std::string_view text = Trim(answer);
    if (text.empty() || text == "null") return true;
    if (text.front() != '{' || text.back() != '}') return false;
    // Text that starts with '{' and ends with '}' has at least two characters, so the subtraction
    // cannot wrap. "{ }" also counts as no data.
    return Trim(text.substr(1, text.size() - 2)).empty();
}

std::optional<CloudJson> ParseCloudObject(std::string_view answer) {
    if (IsNoData(answer)) return std::nullopt;
    // The false argument makes malformed text give a discarded value instead of an exception.
    CloudJson value = CloudJson::parse(answer, nullptr, false);
    if (value.is_discarded() || !value.is_object() || value.empty()) return std::nullopt;
    return value;
}

std::optional<std::int64_t> ParseDecimalInteger(std::string_view text) {
    text = Trim(text);
    std::int64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end pointer must be checked:
    // "12a" is refused. A value past int64 sets ec.
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::int64_t ReadCloudInteger(const CloudJson& object, std::string_view member, std::int64_t fallback) {
    if (!object.is_object()) return fallback;
    const auto found = object.find(member);
    if (found == object.end()) return fallback;
    if (found->is_number_integer()) return found->get<std::int64_t>();
    if (found->is_number_float()) {
        const double value = found->get<double>();
        // std::nearbyint rounds half to even in the default rounding mode.
        if (!std::isfinite(value) || std::fabs(value) > 9.0e18) return fallback;
        // The limit of 9.0e18 lies below the int64 maximum of about 9.22e18, which keeps the cast
        // defined. 2.5 gives 2 and 3.5 gives 4.
        return static_cast<std::int64_t>(std::nearbyint(value));
    }
    if (found->is_string()) return ParseDecimalInteger(found->get<std::string>()).value_or(fallback);
    return fallback;
}

std::string ReadCloudText(const CloudJson& object, std::string_view member, std::string_view fallback) {
    if (!object.is_object()) return std::string(fallback);
    const auto found = object.find(member);
    if (found == object.end() || found->is_null()) return std::string(fallback);
    if (found->is_string()) return found->get<std::string>();
    // A number 7 comes back as "7" and a boolean as "true".
    return found->dump();
}

std::string ToJsonString(std::string_view text) {
    // The writer escapes quotes, backslashes and control characters; bytes that are
    // not UTF-8 are replaced rather than refused, so any text can be sent.
    return CloudJson(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace sf
