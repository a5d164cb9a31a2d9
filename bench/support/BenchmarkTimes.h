// Runs the registered benchmarks with the usual console table and keeps each
// one's mean real time per iteration, in its own unit, by name, so a program can
// print its figures as ratios against a baseline measured in the same run.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sf {

class BenchmarkTimes {
public:
    // 0 when the benchmark did not run (filtered out, or it reported an error).
    double Of(const std::string& name) const {
        const auto found = times.find(name);
        return found == times.end() ? 0 : found->second;
    }

    // Both ran: the measured time over the baseline's.
    bool HasBoth(const std::string& measured, const std::string& baseline) const {
        return Of(measured) > 0 && Of(baseline) > 0;
    }

private:
    friend std::optional<BenchmarkTimes> RunBenchmarks(int& argc, char** argv);
    std::map<std::string, double> times;
};

namespace detail {

class TimesReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so piped figures stay plain text.
    TimesReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
    }

    std::map<std::string, double> times;
};

}  // namespace detail

// Empty when the command line holds arguments the benchmark library does not know.
inline std::optional<BenchmarkTimes> RunBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return std::nullopt;
    detail::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    BenchmarkTimes result;
    result.times = std::move(reporter.times);
    return result;
}

}  // namespace sf
