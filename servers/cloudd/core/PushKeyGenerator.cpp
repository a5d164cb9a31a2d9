#include "cloudd/core/PushKeyGenerator.h"

namespace sf::cloudd {
namespace {
constexpr char kAlphabet[] = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
}

PushKeyGenerator::PushKeyGenerator(uint64_t seed) : random(seed) {}

std::string PushKeyGenerator::CreateKey(int64_t nowMilliseconds) {
    std::lock_guard lock(mutex);
    if (nowMilliseconds > lastTime) {
        lastTime = nowMilliseconds;
        for (int& digit : lastRandom) digit = static_cast<int>(random() % 64);
    } else {
        // Count the random part up by one so the key still sorts after the previous one.
        int position = static_cast<int>(lastRandom.size()) - 1;
        while (position >= 0 && lastRandom[position] == 63) lastRandom[position--] = 0;
        if (position >= 0)
            ++lastRandom[position];
        else
            ++lastTime;  // all 64^12 used up in one millisecond: borrow the next one
    }
    std::string key(20, ' ');
    uint64_t time = static_cast<uint64_t>(lastTime < 0 ? 0 : lastTime);
    for (int i = 7; i >= 0; --i) {
        key[i] = kAlphabet[time % 64];
        time /= 64;
    }
    for (size_t i = 0; i < lastRandom.size(); ++i) key[8 + i] = kAlphabet[lastRandom[i]];
    return key;
}

}  // namespace sf::cloudd
