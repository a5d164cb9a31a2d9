/*
 * Turns a Value into readable text by switching on the type it holds. Lists and maps call Describe
 * on each item, so nested values come out nested, to whatever depth they have.
 */
#include "roomd/wire/Value.h"

#include <sstream>

namespace sf {

std::string Value::Describe() const {
    std::ostringstream out;
    // Each case reads with the accessor of its own type, so no fallback value is printed and the
    // pointers followed below are not null.
    switch (Type()) {
        case ValueType::Null:
            out << "null";
            break;
        case ValueType::Bool:
            out << (AsBool() ? "true" : "false");
            break;
        case ValueType::Int:
            out << AsInt();
            break;
        case ValueType::Float:
            // Stream defaults apply, with six significant digits: 1234567 prints as 1.23457e+06,
            // and 2.0 prints as 2, just like an Int.
            out << AsFloat();
            break;
        case ValueType::Text:
            out << '"' << AsText() << '"';
            break;
        case ValueType::Bytes:
            // Only the size is shown, so 300 bytes print as bytes[300].
            out << "bytes[" << Bytes()->size() << "]";
            break;
        case ValueType::Vector2:
            out << "(" << AsVector2().x << ", " << AsVector2().y << ")";
            break;
        case ValueType::Vector3: {
            const sf::Vector3 v = AsVector3();
            out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
            break;
        }
        case ValueType::Quaternion: {
            const sf::Quaternion q = AsQuaternion();
            out << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
            break;
        }
        case ValueType::List: {
            out << "[";
            // Empty for the first item only, so 1 and 2 give [1, 2] and an empty list gives [].
            const char* separator = "";
            for (const Value& item : *List()) {
                out << separator << item.Describe();
                separator = ", ";
            }
            out << "]";
            break;
        }
        case ValueType::Map: {
            out << "{";
            const char* separator = "";
            // The map is sorted by key, so equal maps print the same text.
            for (const auto& [key, item] : *Map()) {
                out << separator << key << ": " << item.Describe();
                separator = ", ";
            }
            out << "}";
            break;
        }
        case ValueType::IntMap: {
            out << "{";
            const char* separator = "";
            // Integer keys sort by number, so 2 comes before 10; as text keys, "10" would come
            // first.
            for (const auto& [key, item] : *IntMap()) {
                out << separator << key << ": " << item.Describe();
                separator = ", ";
            }
            out << "}";
            break;
        }
    }
    return out.str();
}

}  // namespace sf
