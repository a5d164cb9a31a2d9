// How the game reads the cloud database's answers: JSON text into maps of
// texts, numbers, booleans and lists; "null", an empty body and "{}" are no
// data; numbers are taken back to integers by their decimal text.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace sf {

// Members keep the order they were written in (the user record's layout is fixed).
using CloudJson = nlohmann::ordered_json;

// True for an empty (or blank) answer, "null" and "{}".
bool IsNoData(std::string_view answer);
// The answer as a JSON object with at least one member; nothing for no data,
// unreadable text or any other JSON type.
std::optional<CloudJson> ParseCloudObject(std::string_view answer);

// A member read as a whole number: integers as they are, decimal fractions rounded
// half to even, texts by their decimal digits; the fallback when absent or unreadable.
std::int64_t ReadCloudInteger(const CloudJson& object, std::string_view member, std::int64_t fallback);
// A member read as text: texts as they are, other values by their JSON text; the
// fallback when absent or null.
std::string ReadCloudText(const CloudJson& object, std::string_view member, std::string_view fallback);

// Strict decimal whole number (optional "-"), surrounding blanks allowed.
std::optional<std::int64_t> ParseDecimalInteger(std::string_view text);

// A text as a JSON string: in double quotes, with quotes, backslashes and control
// characters escaped. Query values and single-text PUT bodies are written this way.
std::string ToJsonString(std::string_view text);

}  // namespace sf
