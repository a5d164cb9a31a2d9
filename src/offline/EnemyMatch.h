// What the zombies ask of the offline match controller as they die: leave the
// list of live enemies, count the kill and a head shot. GameOfflineController
// provides it and registers it in Services while it lives.
#pragma once

namespace sf {

class Transform;

class EnemyMatch {
public:
    virtual ~EnemyMatch() = default;
    virtual void RemoveEnemyFromList(Transform& enemy) = 0;
    virtual void DecreaseEnemyNumber() = 0;
    virtual void IncreaseHeadshotCounter() = 0;
};

}  // namespace sf
