// The timings of the result panels, as a list of steps at seconds from the
// panel's opening, so the panel's routine and the tests play the same script.
// Victory: 1.5 s, then per star 0.8 s + the star + 0.2 s (a missing star ends
// the stars after 0.7 s), 0.7 s after the third, the exp counting up from 1
// every 0.03 s, 0.5 s, the coins the same way, 0.8 s, then the buttons.
// Defeat: the numbers at once and the buttons 2 s later.
#pragma once

#include <cstdint>
#include <vector>

namespace sf {

struct ResultStep {
    enum class Kind { ShowStar, ShowExp, ShowCoin, ShowButtons };
    double atSeconds = 0;
    Kind kind = Kind::ShowButtons;
    std::int32_t value = 0;  // the star index, or the number shown
    bool isFiveFold = false; // for ShowButtons: five-fold rather than double
};

namespace ResultPresentation {

std::vector<ResultStep> Victory(std::int32_t stars, std::int32_t bonusExp, std::int32_t bonusCoin,
                                std::int32_t matchCounter);
std::vector<ResultStep> Defeat(std::int32_t bonusExp, std::int32_t bonusCoin, std::int32_t matchCounter);

}  // namespace ResultPresentation

}  // namespace sf
