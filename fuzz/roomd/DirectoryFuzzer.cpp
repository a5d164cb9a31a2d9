// Feeds arbitrary bytes to what a roomd process reads back from the shared room
// directory: the other processes' records, the holders of names, and the directory's
// address. Whatever one of them accepts must write out again and read back the same.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "roomd/directory/DirectoryRecord.h"
#include "roomd/directory/RedisConnection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (const auto rooms = sf::DecodeProcessRecord(bytes, error)) {
        const auto again = sf::DecodeProcessRecord(sf::EncodeProcessRecord(*rooms), error);
        if (!again || *again != *rooms) std::abort();
    }
    if (const auto holder = sf::DecodeNameHolder(text, error)) {
        const auto again = sf::DecodeNameHolder(sf::EncodeNameHolder(*holder), error);
        if (!again || again->processId != holder->processId || again->address != holder->address) std::abort();
    }
    if (const auto address = sf::RedisAddress::Parse(std::string(text), error)) {
        const auto again = sf::RedisAddress::Parse(address->Describe(), error);
        if (!again || again->host != address->host || again->port != address->port) std::abort();
    }
    return 0;
}
