/*
 * Ties the type and field names used in object files to the C++ classes and members they fill. The
 * strings are the lookup keys, so renaming a member is harmless to the files, while changing a
 * string cuts off those that still use the old one.
 */
#include "offline/OfflineComponentTypes.h"

#include "offline/ChickenController.h"
#include "offline/EnemyAlertController.h"
#include "offline/EnemyAttack.h"
#include "offline/GameOfflineController.h"
#include "offline/MissionController.h"
#include "offline/MissionItemController.h"
#include "offline/SteerPathFollowCompac.h"
#include "offline/ZombieController.h"
#include "platform/content/ComponentRegistry.h"

namespace sf {

void RegisterOfflineComponentTypes(ComponentRegistry& registry) {
    registry.Register<ZombieController>("ZombieController")
        .Int("hpPlus", &ZombieController::hpPlus)
        .Int("damagePlus", &ZombieController::damagePlus)
        .Int("maxRange", &ZombieController::maxRange)
        .Int("minRange", &ZombieController::minRange);
    // No fields are bound for this type or the next, so their members keep the values the classes
    // give them.
    registry.Register<EnemyAttack>("EnemyAttack");
    registry.Register<SteerPathFollowCompac>("SteerPathFollowCompac");
    registry.Register<ChickenController>("ChickenController")
        .Float("speed", &ChickenController::speed)
        .Float("Radius", &ChickenController::Radius);
    registry.Register<EnemyAlertController>("EnemyAlertController")
        .Reference("alert1", &EnemyAlertController::alert1)
        .Reference("alert2", &EnemyAlertController::alert2)
        .Reference("alertArrow1", &EnemyAlertController::alertArrow1)
        .Reference("alertArrow2", &EnemyAlertController::alertArrow2);
    registry.Register<GameOfflineController>("GameOfflineController")
        .ResourcePath("playerTemplate", &GameOfflineController::playerTemplate)
        .ResourcePath("restoreBulletTemplate", &GameOfflineController::restoreBulletTemplate);
    registry.Register<MissionController>("MissionController")
        .Bool("isZombieMode", &MissionController::isZombieMode);
    // Only the id is bound. MissionItemController::FindParts looks up the label, button and stars
    // among the row's children, and FillInfo compares the id with the unlocked mission.
    registry.Register<MissionItemController>("MissionItemController")
        .Int("missionId", &MissionItemController::missionId);
}

}  // namespace sf
