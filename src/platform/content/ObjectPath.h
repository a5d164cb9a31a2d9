// Object paths of object files, relative to the object holding the reference:
// "." itself, "Muzzle" its child named Muzzle, "../Body/Head" up one then down,
// "/ListSpawPos1/Spawn1" from the file's root objects. A child is the first one
// with the name; a path never leaves the file's tree (".." at a root finds nothing).
#pragma once

#include <string_view>
#include <vector>

namespace sf {

class GameObject;

// The object the path names, or null.
GameObject* ResolveObjectPath(std::string_view path, GameObject& from, const std::vector<GameObject*>& roots);

}  // namespace sf
