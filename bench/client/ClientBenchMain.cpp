// The client's benchmarks (text shaping, mesh frames) in one run; each file
// prints its figures as ratios against its own baseline of the same run.
#include "ClientBenchFigures.h"
#include "support/BenchmarkTimes.h"

int main(int argc, char** argv) {
    const auto times = sf::RunBenchmarks(argc, argv);
    if (!times) return 1;
    sf::PrintTextShapingFigures(*times);
    sf::PrintMeshFrameFigures(*times);
    return 0;
}
