// The templates the game instantiates by path, as rows for the content lint:
// every family path the code forms for each shipped catalogue id (weapons in
// each of their five views, bodies and previews per skin), and the fixed
// templates (effects, pickups, zombies, the chicken, the players).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace sf::test {

enum class TemplateKind {
    HitBody,           // a remote third-person body
    Zombie,            // a zombie: a hit body with hand detectors
    Preview,           // a home preview of a skin
    FirstPersonGun,    // a first-person rifle, shotgun or sniper rifle
    FirstPersonMelee,  // a first-person melee weapon with its hit detector
    FirstPersonThrow,  // the first-person grenade
    ThirdPersonGun,    // a weapon in a remote body's hand that fires
    Model,             // a model only (close-ups, home hands, third-person melee and grenades)
    Thrown,            // a grenade in flight
    Bullet,            // a tracer with its trigger
    Pickup,            // a restore or ammo pickup
    Effect,            // a burst, mark, case or blast
    Player,            // the first-person player's body
    Chicken,
};

struct TemplateRow {
    std::string path;
    TemplateKind kind;
};

// Failures name the row by its path.
inline void PrintTo(const TemplateRow& row, std::ostream* out) { *out << row.path; }

// Every row; the catalogue's ids are read from data/Item/ItemData.txt.
const std::vector<TemplateRow>& TemplateRows();
// The distinct item ids of the catalogue, in file order.
std::vector<int> CatalogueIds();
// "1101" for 1101: the four-digit form the code formats ids in.
std::string FourDigits(int id);

}  // namespace sf::test
