// Feeds arbitrary bytes to the readers of the platform services' outside input:
// a leaderboard board node and entry (other players' data), a social identity
// file and a profile query, a locale, and an address to open. Nothing may crash,
// and what the readers accept must hold their promises.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/device/BrowserAddress.h"
#include "platform/device/SystemLanguageName.h"
#include "platform/leaderboard/CloudLeaderboard.h"
#include "platform/social/SocialIdentity.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    if (const auto entries = sf::ParseLeaderboardNode(text)) {
        for (std::size_t i = 0; i < entries->size(); ++i) {
            const sf::LeaderboardEntry& entry = (*entries)[i];
            if (entry.rank != static_cast<int>(i) + 1) std::abort();
            if (i > 0 && (*entries)[i - 1].score < entry.score) std::abort();
            for (const char c : entry.name) {
                if (static_cast<unsigned char>(c) < 0x20) std::abort();
            }
        }
    }
    sf::ParseLeaderboardScore(text);

    std::string error;
    if (const auto identity = sf::SocialIdentity::Parse(text, error)) {
        if (identity->id.empty() || identity->name.empty()) std::abort();
        std::string queryError;
        sf::AnswerProfileQuery(*identity, "/me?fields=id,name,picture.type(normal),link,email", {"email"},
                               queryError);
    }
    const sf::SocialIdentity fixed{"1", "Ann", "a@b.test", "https://s.test/a", "https://s.test/a.png"};
    sf::AnswerProfileQuery(fixed, text, {"public_profile", "email", "user_link"}, error);

    sf::SystemLanguageFromLocale(text);
    if (sf::IsOpenableAddress(text) &&
        (text.find(' ') != std::string::npos || text.find('\n') != std::string::npos)) {
        std::abort();
    }
    return 0;
}
