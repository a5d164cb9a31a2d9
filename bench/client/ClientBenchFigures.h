// What each client benchmark file prints after the run, from the measured times.
#pragma once

#include "support/BenchmarkTimes.h"

namespace sf {

void PrintTextShapingFigures(const BenchmarkTimes& times);
void PrintMeshFrameFigures(const BenchmarkTimes& times);

}  // namespace sf
