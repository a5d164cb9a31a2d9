#include "platform/engine/ObjectTemplates.h"

namespace sf {

void ObjectTemplates::Register(std::string path, ObjectTemplate objectTemplate) {
    templates[std::move(path)] = std::move(objectTemplate);
}

void ObjectTemplates::Unregister(std::string_view path) {
    if (auto found = templates.find(path); found != templates.end()) templates.erase(found);
}

bool ObjectTemplates::Contains(std::string_view path) const { return templates.find(path) != templates.end(); }

const ObjectTemplate* ObjectTemplates::Find(std::string_view path) const {
    auto found = templates.find(path);
    return found == templates.end() || !found->second ? nullptr : &found->second;
}

}  // namespace sf
