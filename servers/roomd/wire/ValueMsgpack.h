// msgpack-cxx adaptors for the room service's wire types: `Value` and the checked
// enums of Messages.h. How each type is laid out is described in WireCodec.h.
#pragma once

#include <msgpack.hpp>

#include "roomd/wire/Value.h"

namespace sf::wire {

// Writes lists and maps by calling itself for each item. It checks no depth, as the nesting limits
// are applied only when a packet is read back.
void PackValue(msgpack::packer<msgpack::sbuffer>& packer, const Value& value);
// Throws msgpack::type_error for anything that is not a valid value.
Value ConvertValue(const msgpack::object& object);

// An enum sent as its integer; values outside [0, last] are refused on reading.
template <typename Enum, Enum last>
struct CheckedEnum {
    // A number that is no integer, or does not fit an int, already makes `as<int>` throw the same
    // type_error, so a caller has one exception to handle. With a `last` of 2, the numbers 0, 1
    // and 2 pass, while -1 and 3 are refused.
    static Enum Convert(const msgpack::object& object) {
        const int number = object.as<int>();
        // The range is checked on the integer, before the cast, so a switch over the enum does not
        // meet a number beyond `last`.
        if (number < 0 || number > static_cast<int>(last)) throw msgpack::type_error();
        return static_cast<Enum>(number);
    }
};

}  // namespace sf::wire

namespace msgpack {
// The specializations must sit in the library's own versioned namespace, or they would not
// specialize the templates that msgpack looks up.
MSGPACK_API_VERSION_NAMESPACE(MSGPACK_DEFAULT_API_NS) {
    namespace adaptor {

    template <>
    struct convert<sf::Value> {
        // Lets `object.convert` fill a Value that is a field of a message or an item of a
        // container. When ConvertValue throws, the assignment has not happened and `value` keeps
        // what it held.
        const msgpack::object& operator()(const msgpack::object& object, sf::Value& value) const {
            value = sf::wire::ConvertValue(object);
            return object;
        }
    };

    template <>
    struct pack<sf::Value> {
        // Bound to sbuffer because PackValue takes that packer only. The enum adaptors below are
        // templates over the stream, so a message holding a Value can be packed into an sbuffer
        // and nothing else.
        msgpack::packer<msgpack::sbuffer>& operator()(msgpack::packer<msgpack::sbuffer>& packer,
                                                      const sf::Value& value) const {
            sf::wire::PackValue(packer, value);
            return packer;
        }
    };

    }  // namespace adaptor
}
}  // namespace msgpack

// Declares the msgpack adaptors of an enum whose valid values run from 0 to `last`.
#define SF_WIRE_ENUM(Enum, last)                                                                            \
    namespace msgpack {                                                                                     \
    MSGPACK_API_VERSION_NAMESPACE(MSGPACK_DEFAULT_API_NS) {                                                 \
        namespace adaptor {                                                                                 \
        template <>                                                                                         \
        struct convert<Enum> {                                                                              \
            const msgpack::object& operator()(const msgpack::object& object, Enum& value) const {           \
                value = sf::wire::CheckedEnum<Enum, last>::Convert(object);                                 \
                return object;                                                                              \
            }                                                                                               \
        };                                                                                                  \
        template <>                                                                                         \
        struct pack<Enum> {                                                                                 \
            template <typename Stream>                                                                      \
            msgpack::packer<Stream>& operator()(msgpack::packer<Stream>& packer, const Enum& value) const { \
                packer.pack_int(static_cast<int>(value));                                                   \
                return packer;                                                                              \
            }                                                                                               \
        };                                                                                                  \
        }                                                                                                   \
    }                                                                                                       \
    }
