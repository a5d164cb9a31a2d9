// A typed value of the room service: what remote-call arguments, state streams and
// room or player properties are made of. Shared by the server and every client so
// both sides agree on the set of types; Null in a property change deletes the key.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "base/Math.h"

namespace sf {

class Value;

using ValueList = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;  // string-keyed, as room and player properties
using ValueIntMap = std::map<std::int32_t, Value>;
using ByteArray = std::vector<std::uint8_t>;

enum class ValueType { Null, Bool, Int, Float, Text, Bytes, Vector2, Vector3, Quaternion, List, Map, IntMap };

class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool value) : storage(value) {}
    Value(std::int32_t value) : storage(value) {}
    Value(float value) : storage(value) {}
    Value(double value) : storage(static_cast<float>(value)) {}
    Value(std::string value) : storage(std::move(value)) {}
    Value(const char* value) : storage(std::string(value)) {}
    Value(ByteArray value) : storage(std::move(value)) {}
    Value(sf::Vector2 value) : storage(value) {}
    Value(sf::Vector3 value) : storage(value) {}
    Value(sf::Quaternion value) : storage(value) {}
    Value(ValueList value) : storage(std::move(value)) {}
    Value(ValueMap value) : storage(std::move(value)) {}
    Value(ValueIntMap value) : storage(std::move(value)) {}

    ValueType Type() const { return static_cast<ValueType>(storage.index()); }
    bool IsNull() const { return Type() == ValueType::Null; }
    bool IsInt() const { return Type() == ValueType::Int; }
    bool IsText() const { return Type() == ValueType::Text; }

    // Typed reads: the value when it holds that type, else `fallback`.
    bool AsBool(bool fallback = false) const { return Get<bool>(fallback); }
    std::int32_t AsInt(std::int32_t fallback = 0) const { return Get<std::int32_t>(fallback); }
    float AsFloat(float fallback = 0) const { return Get<float>(fallback); }
    std::string AsText(const std::string& fallback = {}) const { return Get<std::string>(fallback); }
    sf::Vector2 AsVector2(sf::Vector2 fallback = {}) const { return Get<sf::Vector2>(fallback); }
    sf::Vector3 AsVector3(sf::Vector3 fallback = {}) const { return Get<sf::Vector3>(fallback); }
    sf::Quaternion AsQuaternion(sf::Quaternion fallback = {}) const { return Get<sf::Quaternion>(fallback); }

    // Pointers into the held value, or null when it holds another type.
    const ByteArray* Bytes() const { return std::get_if<ByteArray>(&storage); }
    const ValueList* List() const { return std::get_if<ValueList>(&storage); }
    const ValueMap* Map() const { return std::get_if<ValueMap>(&storage); }
    const ValueIntMap* IntMap() const { return std::get_if<ValueIntMap>(&storage); }

    bool operator==(const Value& other) const { return storage == other.storage; }

    // A short readable form for log lines and test messages.
    std::string Describe() const;

private:
    template <typename T>
    T Get(const T& fallback) const {
        const T* held = std::get_if<T>(&storage);
        return held ? *held : fallback;
    }

    // Order matches ValueType.
    std::variant<std::monostate, bool, std::int32_t, float, std::string, ByteArray, sf::Vector2, sf::Vector3,
                 sf::Quaternion, ValueList, ValueMap, ValueIntMap>
        storage;
};

}  // namespace sf
