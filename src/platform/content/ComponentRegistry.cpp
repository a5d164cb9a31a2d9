/*
 * Owns the registered component types in a map sorted by name, so a pointer from Find stays good
 * only until that name is inserted again or the registry is destroyed.
 */
#include "platform/content/ComponentRegistry.h"

namespace sf {

void ComponentRegistry::Insert(std::string name, std::unique_ptr<ComponentType> type) {
    types[std::move(name)] = std::move(type);
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    const auto found = types.find(name);
    return found == types.end() ? nullptr : found->second.get();
}

std::vector<std::string> ComponentRegistry::TypeNames() const {
    std::vector<std::string> names;
    for (const auto& [name, type] : types) names.push_back(name);
    return names;
}

}  // namespace sf
