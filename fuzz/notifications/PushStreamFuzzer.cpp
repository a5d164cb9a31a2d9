// Any bytes as a push relay's event stream on the device: the events read must not
// depend on how the bytes are cut (whole, or at a cut the first byte chooses), and a
// payload the relay writes as an event must read back whole (less any "\r" ending
// one of its lines).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support/StreamPayload.h"
#include "cloudd/core/CloudService.h"
#include "cloudd/core/PushRelay.h"
#include "platform/notifications/PushStream.h"

namespace {

std::vector<std::string> ReadCut(std::string_view bytes, std::size_t step) {
    sf::EventStreamParser parser;
    std::vector<std::string> events;
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        for (std::string& event : parser.Feed(bytes.substr(at, step))) events.push_back(std::move(event));
    }
    return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t step = size == 0 ? 1 : 1 + data[0] % 17;
    if (ReadCut(bytes, bytes.empty() ? 1 : bytes.size()) != ReadCut(bytes, step)) std::abort();

    const std::string_view payload = bytes.substr(0, sf::cloudd::kMaxPushPayloadBytes);
    const std::vector<std::string> events = ReadCut(sf::cloudd::MakeStreamEvent(payload), step);
    if (events.size() != 1 || events.front() != sf::fuzz::Readable(payload)) std::abort();
    return 0;
}
