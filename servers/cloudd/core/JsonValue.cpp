/*
 * Orders keys and values for the in-memory tree and writes values out as text. KeyLess sorts the
 * children of objects and leans on ParseIntegerKey to tell integer keys from names, with two
 * shortcuts that skip parsing for common keys. CompareValues ranks two values by type first and
 * looks at their content only when the ranks match. Nothing here keeps state between calls.
 */
#include "cloudd/core/JsonValue.h"

#include <charconv>

namespace sf::cloudd {

std::optional<int32_t> ParseIntegerKey(std::string_view key) {
    // The longest 32-bit integer, "-2147483648", has 11 characters, so a longer key cannot be one.
    if (key.empty() || key.size() > 11) return std::nullopt;
    const size_t digitsStart = key[0] == '-' ? 1 : 0;
    if (digitsStart == key.size()) return std::nullopt;
    // Refuses a leading zero before more digits and a minus before zero: "012", "-0" and "-05"
    // stay names, while "0" passes. Each integer thus has one spelling, so two different keys
    // never tie in KeyLess.
    if (key[digitsStart] == '0' && (key.size() > digitsStart + 1 || digitsStart == 1)) return std::nullopt;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), value);
    // Out-of-range text such as "2147483648" sets error, and "12a" leaves end short of the key's
    // end.
    if (error != std::errc() || end != key.data() + key.size()) return std::nullopt;
    return value;
}

bool KeyLess::operator()(std::string_view left, std::string_view right) const {
    // Most keys are names; only a key starting with a digit or '-' can read as an integer.
    const auto mayBeInteger = [](std::string_view key) {
        return !key.empty() && ((key[0] >= '0' && key[0] <= '9') || key[0] == '-');
    };
    if (!mayBeInteger(left) && !mayBeInteger(right)) return left < right;
    // User ids and list indexes: canonical non-negative numbers below 10 digits order by
    // length, then byte-wise, without reading their values.
    const auto isSmallNatural = [](std::string_view key) {
        if (key.empty() || key.size() > 9 || (key[0] == '0' && key.size() > 1)) return false;
        for (const char c : key) {
            if (c < '0' || c > '9') return false;
        }
        return true;
    };
    // Neither has leading zeros, so the shorter one is smaller: "9" comes before "10", though
    // byte-wise it would not.
    if (isSmallNatural(left) && isSmallNatural(right))
        return left.size() != right.size() ? left.size() < right.size() : left < right;
    const std::optional<int32_t> leftNumber = ParseIntegerKey(left);
    const std::optional<int32_t> rightNumber = ParseIntegerKey(right);
    if (leftNumber && rightNumber) return *leftNumber < *rightNumber;
    // Exactly one side is an integer, and it sorts first: "10" comes before "1a".
    if (leftNumber || rightNumber) return leftNumber.has_value();
    return left < right;
}

namespace {

int TypeRank(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return 0;
        case Json::value_t::boolean:
            return value.get<bool>() ? 2 : 1;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return 3;
        case Json::value_t::string:
            return 4;
        default:
            return 5;
    }
}

int CompareNumbers(const Json& left, const Json& right) {
    if (left.is_number_integer() && right.is_number_integer()) {
        // Parsed non-negative integers are held as uint64, negative ones as int64.
        if (left.is_number_unsigned() || right.is_number_unsigned()) {
            // A negative signed value is below any unsigned one. This has to be settled before the
            // reads below, because -1 read as uint64_t would become the largest value.
            if (!left.is_number_unsigned() && left.get<int64_t>() < 0) return -1;
            if (!right.is_number_unsigned() && right.get<int64_t>() < 0) return 1;
            const uint64_t a = left.get<uint64_t>(), b = right.get<uint64_t>();
            return a < b ? -1 : (a > b ? 1 : 0);
        }
        const int64_t a = left.get<int64_t>(), b = right.get<int64_t>();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    const double a = left.get<double>(), b = right.get<double>();
    return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

int CompareValues(const Json& left, const Json& right) {
    const int leftRank = TypeRank(left), rightRank = TypeRank(right);
    if (leftRank != rightRank) return leftRank < rightRank ? -1 : 1;
    if (leftRank == 3) return CompareNumbers(left, right);
    if (leftRank == 4) {
        const int order = left.get_ref<const std::string&>().compare(right.get_ref<const std::string&>());
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    return 0;  // null, booleans of one value and objects tie; callers break ties by key
}

std::string DumpJson(const Json& value, bool isPretty) {
    return value.dump(isPretty ? 2 : -1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace sf::cloudd
