// Any bytes as a remote body's state update: the bytes are cut into typed wire
// values (a tag byte, then the value), read as a player state, and every byte
// value among them expanded as a packed pose. Nothing may crash; an accepted
// state must survive writing and reading again; an expanded pose holds finite
// numbers only, and packing it again expands again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "combat/PlayerStateStream.h"

namespace {

class Cutter {
public:
    explicit Cutter(std::span<const std::uint8_t> bytes) : bytes(bytes) {}
    bool IsDone() const { return at >= bytes.size(); }
    std::uint8_t Byte() { return IsDone() ? 0 : bytes[at++]; }
    template <class T>
    T Take() {
        std::uint8_t raw[sizeof(T)] = {};
        for (std::uint8_t& b : raw) b = Byte();
        T value;
        std::memcpy(&value, raw, sizeof(T));
        return value;
    }
    sf::ByteArray Run(std::size_t count) {
        sf::ByteArray run;
        while (run.size() < count && !IsDone()) run.push_back(Byte());
        return run;
    }

private:
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

bool IsFinite(sf::Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsFinite(sf::Quaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Checks an expanded pose; aborts when it holds anything but four finite values.
void CheckPose(const sf::ValueList& pose) {
    if (pose.size() != 4 || pose[0].Type() != sf::ValueType::Vector3 ||
        pose[1].Type() != sf::ValueType::Quaternion || pose[2].Type() != sf::ValueType::Vector3 ||
        pose[3].Type() != sf::ValueType::Float)
        std::abort();
    if (!IsFinite(pose[0].AsVector3()) || !IsFinite(pose[1].AsQuaternion()) ||
        !IsFinite(pose[2].AsVector3()) || !std::isfinite(pose[3].AsFloat()))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Cutter cutter({data, size});
    sf::ValueList values;
    while (!cutter.IsDone() && values.size() < 16) {
        switch (cutter.Byte() % 6) {
            case 0:
                values.emplace_back(cutter.Take<std::int32_t>());
                break;
            case 1:
                values.emplace_back(cutter.Take<float>());
                break;
            case 2:
                values.emplace_back(sf::Vector2{cutter.Take<float>(), cutter.Take<float>()});
                break;
            case 3:
                values.emplace_back(cutter.Run(sf::CompactPose::kBytes));
                break;
            case 4:
                values.emplace_back(cutter.Run(cutter.Byte() % 32));
                break;
            default:
                values.emplace_back();
                break;
        }
    }
    std::string error;
    if (const auto state = sf::PlayerState::Read(values, error)) {
        sf::ValueList written;
        state->Write(written);
        const auto again = sf::PlayerState::Read(written, error);
        if (!again || again->moveState != state->moveState || again->weaponType != state->weaponType ||
            again->hp != state->hp)
            std::abort();
    }
    for (const sf::Value& value : values) {
        const auto pose = sf::CompactPose::Expand(value);
        if (!pose) continue;
        CheckPose(*pose);
        const auto repacked = sf::CompactPose::Expand(sf::CompactPose::Pack(
            (*pose)[0].AsVector3(), (*pose)[1].AsQuaternion(), (*pose)[2].AsVector3(), (*pose)[3].AsFloat()));
        if (!repacked) std::abort();
        CheckPose(*repacked);
    }
    return 0;
}
