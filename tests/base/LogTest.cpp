/*
 * Checks that a log capture collects lines from several threads, and that a sink receives lines
 * only while its handle lives.
 */
#include "base/Log.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace sf {
namespace {

TEST(LogTest, CaptureSeesLinesFromEveryThreadAndSeparatesErrors) {
    LogCapture capture;
    Log("first");
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back([] { LogError("from worker"); });
    for (auto& thread : threads) thread.join();
    // One plain line and four errors make 5 lines, of which 4 are errors.
    EXPECT_EQ(capture.Lines().size(), 5u);
    EXPECT_EQ(capture.Errors().size(), 4u);
    // Matches inside "first", so part of a line is enough.
    EXPECT_TRUE(capture.Contains("irs"));
    capture.Clear();
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(LogTest, SinkStopsReceivingWhenItsHandleDies) {
    int seen = 0;
    {
        LogSinkHandle handle([&](LogLevel, std::string_view) { ++seen; });
        Log("counted");
    }
    Log("not counted");
    EXPECT_EQ(seen, 1);
}

}  // namespace
}  // namespace sf
