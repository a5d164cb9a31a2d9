/*
 * Reads the item catalogue, turns the kind encoded in each id into the template paths expected for
 * it, then appends a fixed list that needs no catalogue. TemplateRows() is the way in: its first
 * call runs BuildRows(), which takes the ids from CatalogueIds() and formats them with
 * FourDigits(), and later calls return that same list. A data file that cannot be opened raises no
 * error here; the list then holds the fixed rows alone.
 */
#include "TemplateRows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace sf::test {
namespace {

// Integer division drops the last two digits, so 1101 gives 11 and 3102 gives 31. The kind tests
// in BuildRows() rely on ids having four digits.
int KindOf(int id) { return id / 100; }

std::vector<TemplateRow> BuildRows() {
    std::vector<TemplateRow> rows;
    const auto add = [&](std::string path, TemplateKind kind) { rows.push_back({std::move(path), kind}); };
    for (const int id : CatalogueIds()) {
        const std::string digits = FourDigits(id);
        const int kind = KindOf(id);
        const bool isGun = kind == 11 || kind == 12 || kind == 14;
        const bool isWeapon = isGun || kind == 13 || kind == 21;
        // Each weapon ends up with five rows. 1101 gets two first-person rows, then TPSWeapons,
        // DetailWeapon and WeaponsHome; kind 21 gets its thrown grenade in place of the
        // WeaponsHome row.
        if (isWeapon) {
            const TemplateKind firstPerson = isGun        ? TemplateKind::FirstPersonGun
                                             : kind == 13 ? TemplateKind::FirstPersonMelee
                                                          : TemplateKind::FirstPersonThrow;
            add("Weapons/weapon_" + digits, firstPerson);
            add("Weapons/weapon_offline_" + digits, firstPerson);
            add("TPSWeapons/weapon_tps_" + digits,
                isGun ? TemplateKind::ThirdPersonGun : TemplateKind::Model);
        }
        if (isWeapon || kind == 22) add("DetailWeapon/weapon_tps_" + digits, TemplateKind::Model);
        if (isGun || kind == 13) add("WeaponsHome/weapon_tps_" + digits, TemplateKind::Model);
        if (kind == 21) add("Weapons/Thrown/grenade_" + digits, TemplateKind::Thrown);
        if (kind == 31 || kind == 32) {
            add("Prefabs/Characters/tps_" + digits, TemplateKind::HitBody);
            add("ProfilePlayer_" + digits, TemplateKind::Preview);
        }
    }
    for (int zombie = 1; zombie <= 4; ++zombie)
        add("Characters/Zombies/zombie_" + FourDigits(zombie), TemplateKind::Zombie);
    add("Characters/Chicken", TemplateKind::Chicken);
    add("Prefabs/Player/FPSPlayer", TemplateKind::Player);
    add("Prefabs/Player/FPSPlayerOffline", TemplateKind::Player);
    add("Prefabs/Items/ItemRestoreHp", TemplateKind::Pickup);
    add("Prefabs/Items/ItemBullet", TemplateKind::Pickup);
    add("TPSWeapons/grenade_tps", TemplateKind::Thrown);
    add("Effects/OwnShotBullet", TemplateKind::Bullet);
    add("Effects/OtherShotBullet", TemplateKind::Bullet);
    for (const char* effect :
         {"BulletMuzzleEffect", "TPSBulletMuzzleEffect", "ShellBulletEffect", "ShellBulletShortGunEffect",
          "BloodEffectsHit", "BloodEffectsBody", "BloodEffectsHeadshot", "BloodEffectsSmall", "FlagEffect",
          "Explosion", "ChangeEffect"})
        add(std::string("Effects/") + effect, TemplateKind::Effect);
    for (const char* surface : {"Ground", "Wood", "Metal", "Brick", "Glass", "Sand", "Rubby"}) {
        add(std::string("Effects/") + surface + "HitEffect", TemplateKind::Effect);
        add(std::string("Effects/") + surface + "DecalEffect", TemplateKind::Effect);
    }
    return rows;
}

}  // namespace

std::string FourDigits(int id) {
    char digits[16];
    // Four is a minimum width: 7 becomes "0007", while a longer id keeps all its digits.
    std::snprintf(digits, sizeof digits, "%04d", id);
    return digits;
}

std::vector<int> CatalogueIds() {
    std::vector<int> ids;
    std::ifstream file(std::string(SQUADFALL_DATA_DIR) + "/Item/ItemData.txt");
    for (std::string line; std::getline(file, line);) {
        // Records open with "id=<digits>#..."; spaces around "=" are allowed.
        const auto equals = line.find('=');
        // The first "id" must also be the first text on the line, so a line that merely contains
        // "id" further on is skipped.
        if (equals == std::string::npos || line.find("id") != line.find_first_not_of(' ')) continue;
        // atoi skips leading spaces and stops at the first non-digit: "id = 1101#..." yields 1101,
        // and text without a number yields 0, which the next check rejects.
        const int id = std::atoi(line.c_str() + equals + 1);
        if (id > 0 && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return ids;
}

const std::vector<TemplateRow>& TemplateRows() {
    static const std::vector<TemplateRow> rows = BuildRows();
    return rows;
}

}  // namespace sf::test
