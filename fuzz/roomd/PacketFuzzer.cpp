// Feeds arbitrary bytes to the packet decoder in both directions. Whatever it accepts
// must encode again and decode to a packet of the same kind.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "roomd/wire/WireCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    std::string error;
    if (const auto client = sf::DecodeClientMessage(bytes, error)) {
        const auto again = sf::DecodeClientMessage(sf::EncodeClientMessage(*client), error);
        if (!again || again->index() != client->index()) std::abort();
    }
    if (const auto server = sf::DecodeServerMessage(bytes, error)) {
        const auto again = sf::DecodeServerMessage(sf::EncodeServerMessage(*server), error);
        if (!again || again->index() != server->index()) std::abort();
    }
    return 0;
}
