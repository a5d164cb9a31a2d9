// Reads the keys of one JSON object of a recipe, each at most once, with range
// checks, and fails with the JSON path of the offending value; Finish refuses
// keys nobody asked for, so a misspelt key is an error rather than a default.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace sf {

// What a recipe reader throws: "<JSON path>: <what is wrong>".
struct RecipeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline std::string Quote(const std::string& text) { return "\"" + text + "\""; }

class RecipeFields {
public:
    // Keeps a reference to the object, so the JSON must outlive this reader. The check uses
    // this->path because the plain name means the parameter, which has been moved from by then.
    RecipeFields(const nlohmann::json& object, std::string path) : object(object), path(std::move(path)) {
        if (!object.is_object()) Fail(this->path, "must be an object");
    }

    const std::string& Path() const { return path; }
    std::string PathOf(const std::string& key) const { return path + "/" + key; }

    [[noreturn]] static void Fail(const std::string& at, const std::string& message) {
        throw RecipeError(at + ": " + message);
    }

    // Notes the key whether or not it is found, since asking is what makes a key known to Finish.
    // Null means the key is absent; a JSON null is found, and the typed readers below refuse it.
    // The result points into the JSON object.
    const nlohmann::json* Find(const std::string& key) {
        read.push_back(key);
        const auto found = object.find(key);
        return found == object.end() ? nullptr : &*found;
    }

    // The fallback skips the range check, so a caller can pass a marker outside it: with a
    // fallback of -1 and a range of 0 to 120, -1 can only mean that the key is absent.
    double Number(const std::string& key, double fallback, double low, double high) {
        const nlohmann::json* value = Find(key);
        if (value == nullptr) return fallback;
        return NumberValue(*value, PathOf(key), low, high);
    }

    // Static and given a full path, so it also serves numbers with no key of their own, such as
    // list elements.
    static double NumberValue(const nlohmann::json& value, const std::string& at, double low, double high) {
        if (!value.is_number()) Fail(at, "must be a number");
        const double number = value.get<double>();
        if (!std::isfinite(number) || number < low || number > high) {
            std::ostringstream range;
            range << "must be from " << low << " to " << high;
            Fail(at, range.str());
        }
        return number;
    }

    int Integer(const std::string& key, int fallback, int low, int high) {
        const nlohmann::json* value = Find(key);
        if (value == nullptr) return fallback;
        if (!value->is_number_integer()) Fail(PathOf(key), "must be a whole number");
        // Read in 64 bits and compared before narrowing, so 3000000000 is refused rather than
        // wrapped into an int. A value written 2.0 has already failed above, as a floating-point
        // number.
        const auto number = value->get<std::int64_t>();
        if (number < low || number > high) {
            Fail(PathOf(key), "must be from " + std::to_string(low) + " to " + std::to_string(high));
        }
        return static_cast<int>(number);
    }

    bool Boolean(const std::string& key, bool fallback) {
        const nlohmann::json* value = Find(key);
        if (value == nullptr) return fallback;
        if (!value->is_boolean()) Fail(PathOf(key), "must be true or false");
        return value->get<bool>();
    }

    std::string Text(const std::string& key, const std::string& fallback) {
        const nlohmann::json* value = Find(key);
        if (value == nullptr) return fallback;
        if (!value->is_string()) Fail(PathOf(key), "must be a text");
        return value->get<std::string>();
    }

    template <typename Choice>
    Choice Pick(const std::string& key, Choice fallback,
                std::initializer_list<std::pair<const char*, Choice>> choices) {
        const nlohmann::json* value = Find(key);
        if (value == nullptr) return fallback;
        std::string names;
        // A value that is not a text skips the comparison and gets the same message as an unknown
        // name, for instance: must be one of "exp", "linear".
        if (value->is_string()) {
            for (const auto& [name, choice] : choices) {
                if (value->get<std::string>() == name) return choice;
            }
        }
        for (const auto& choice : choices) names += (names.empty() ? "" : ", ") + Quote(choice.first);
        Fail(PathOf(key), "must be one of " + names);
    }

    // Every key of the object must have been asked for.
    void Finish() const {
        // Call this after the last read, since a key asked for later would still be unknown here.
        // The first unread key throws.
        for (const auto& [key, value] : object.items()) {
            if (std::find(read.begin(), read.end(), key) == read.end()) Fail(PathOf(key), "unknown key");
        }
    }

private:
    const nlohmann::json& object;
    std::string path;
    std::vector<std::string> read;
};

}  // namespace sf
