/*
 * Checks the startup test of the platform, which tries to write in the data folder and looks at
 * the form of the database root. The answer comes back through the queue, and the tests compare
 * its status, the logged reason and what is left on disk.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "MainThreadQueue.h"
#include "TemporaryFolder.h"
#include "base/Log.h"
#include "platform/readiness/LocalPlatformReadiness.h"

namespace sf {
namespace {

class LocalPlatformReadinessTest : public ::testing::Test {
protected:
    std::optional<DependencyStatus> Check(const std::filesystem::path& dataFolder, std::string root) {
        std::optional<DependencyStatus> answer;
        {
            LocalPlatformReadiness readiness(dataFolder, std::move(root), queue.Poster());
            readiness.CheckAndFixDependencies([&](DependencyStatus status) { answer = status; });
            // Waits for the post, since a plain Drain returns at once when the queue is still
            // empty. The checker must stay alive until then, because an answer for a destroyed one
            // is dropped.
            queue.DrainUntil([&] { return answer.has_value(); });
        }
        return answer;
    }

    test::MainThreadQueue queue;
    test::TemporaryFolder folder{"squadfall-services"};
};

TEST_F(LocalPlatformReadinessTest, ReadyWhenTheDataFolderTakesFilesAndTheRootIsAWebAddress) {
    EXPECT_EQ(Check(folder.Path() / "new" / "data", "http://127.0.0.1:8080/"), DependencyStatus::Available);
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "new" / "data"))
        << "the missing folder is made";
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path() / "new" / "data")) << "the probe is removed";
}

TEST_F(LocalPlatformReadinessTest, FailuresGiveTheirStatusAndSayWhy) {
    LogCapture capture;
    EXPECT_EQ(Check(folder.Path(), "ftp://db.test/"), DependencyStatus::UnavailableInvalid);
    // Differs from the accepted roots only by the missing final slash.
    EXPECT_EQ(Check(folder.Path(), "https://db.test"), DependencyStatus::UnavailableInvalid);
    EXPECT_TRUE(capture.Contains("database root"));

    // A regular file as parent makes it impossible to create the data folder below it.
    std::ofstream(folder.Path() / "plain_file") << "x";
    EXPECT_EQ(Check(folder.Path() / "plain_file" / "data", "https://db.test/"),
              DependencyStatus::UnavailableOther);
    EXPECT_TRUE(capture.Contains("cannot be written"));
}

TEST(LocalPlatformReadiness, AnAnswerAfterTheCheckerIsGoneIsDropped) {
    test::MainThreadQueue queue;
    test::TemporaryFolder folder{"squadfall-services"};
    bool isCalled = false;
    {
        LocalPlatformReadiness readiness(folder.Path(), "https://db.test/", queue.Poster());
        readiness.CheckAndFixDependencies([&](DependencyStatus) { isCalled = true; });
    }
    // The checker is already gone here, so its callback must not run even if the work was posted
    // earlier.
    queue.Drain();
    EXPECT_FALSE(isCalled);
}

}  // namespace
}  // namespace sf
