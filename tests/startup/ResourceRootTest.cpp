// One resource root for the game's data: a run wired from an engine whose text
// resources point elsewhere reads its levels and its catalogue from there.
#include <gtest/gtest.h>

#include <fstream>

#include "TemporaryFolder.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/settings/DeploymentSettings.h"
#include "session/GameMaster.h"
#include "session/StartUpServices.h"

namespace sf::test {
namespace {

// Creates the missing parent folders first, because an ofstream does not make them.
void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

TEST(ResourceRootTest, LevelsAndTheCatalogueAreReadThroughTheEnginesResourceRoot) {
    TemporaryFolder resources{"squadfall-startup"};
    TemporaryFolder dataFolder{"squadfall-startup"};
    // Only levels 1 and 2 get a file, with ranges that meet at 40, and values such as 777 and 778
    // tell which file was read.
    WriteFile(resources.Path() / "Level" / "level_001.txt",
              "ExpStartLevel=0\nExpNextLevel=40\nSpeed=77\nHpMax=777\n");
    WriteFile(resources.Path() / "Level" / "level_002.txt",
              "ExpStartLevel=40\nExpNextLevel=90\nSpeed=78\nHpMax=778\n");
    WriteFile(resources.Path() / "Item" / "ItemData.txt",
              "id=1101#Level=1#Name=Root Rifle#Damage=55#FireRate=600#BulletNumber=30\n");

    // The service registry is shared by the whole process, so it is emptied before the run and
    // again after it.
    Services::Clear();
    LogCapture log;
    Engine engine;
    // The root is set before the services are created from this engine and before anything is
    // loaded, so the loads below find the files in the temporary folder.
    engine.resources().SetRoot(resources.Path());
    std::unique_ptr<StartUpServices> services =
        StartUpServices::Create(engine, {dataFolder.Path(), true, DeploymentSettings::DefaultPath()});
    ASSERT_NE(services, nullptr);

    GameMaster::LoadItemInfo();
    GameMaster::LoadUserData();
    EXPECT_EQ(GameMaster::GetItemInfo(1101, 1).Name, "Root Rifle");
    EXPECT_EQ(GameMaster::CurrLevelInfo().HpMax, 777);
    EXPECT_EQ(GameMaster::CurrLevelInfo().Speed, 77);
    // The folder stops at level 2, so a complaint about level 3 shows that no other folder filled
    // the gap.
    EXPECT_TRUE(log.Contains("Level file of level 3 is missing")) << "only the root's files are read";

    services.reset();
    Services::Clear();
}

}  // namespace
}  // namespace sf::test
