// Shaping and wrapping one label in each of the twelve languages, uncached (a
// screen full of new labels), against decoding the same texts' UTF-8 in the
// same run. Goal: all twelve under 1 ms, so a new page shapes within a frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "ClientBenchFigures.h"
#include "client/FontLibrary.h"
#include "client/TextShaper.h"
#include "support/BenchmarkTimes.h"

namespace sf {
namespace {

const char* const kLabels[] = {
    "Daily missions: win three team battles",     "Missions du jour : gagnez trois batailles",
    "デイリーミッション：チーム戦で三回勝利する", "일일 미션: 팀 전투에서 세 번 승리",
    "Nhiệm vụ hằng ngày: thắng ba trận đồng đội", "每日任务：赢得三场团队战斗",
    "Missões diárias: vença três batalhas",       "Ежедневные задания: три победы в команде",
    "Misi harian: menang tiga pertempuran",       "Misi harian: menangkan tiga pertempuran tim",
    "Misiones diarias: gana tres batallas",       "ภารกิจประจำวัน: ชนะการต่อสู้แบบทีมสามครั้ง",
};

void DecodeLabels(benchmark::State& state) {
    for (auto _ : state) {
        for (const char* label : kLabels) benchmark::DoNotOptimize(DecodeUtf8(label));
    }
}

void ShapeLabels(benchmark::State& state) {
    static const std::unique_ptr<FontLibrary> fonts = FontLibrary::Load();
    if (!fonts) {
        state.SkipWithError("the Noto fonts are not installed");
        return;
    }
    TextShaper shaper(*fonts);
    for (auto _ : state) {
        for (const char* label : kLabels) benchmark::DoNotOptimize(shaper.Shape(label, 28, 360));
    }
}

BENCHMARK(DecodeLabels)->Unit(benchmark::kMicrosecond);
BENCHMARK(ShapeLabels)->Unit(benchmark::kMicrosecond);

}  // namespace

void PrintTextShapingFigures(const BenchmarkTimes& times) {
    if (times.HasBoth("ShapeLabels", "DecodeLabels")) {
        const double decode = times.Of("DecodeLabels"), shape = times.Of("ShapeLabels");
        std::printf(
            "twelve labels shaped and wrapped: %.1f us, goal < 1000 us; %.0fx decoding them (%.2f us)\n",
            shape, shape / decode, decode);
    }
}

}  // namespace sf
