// The component types object files can hold, by the type name files use. A type
// registers once, next to its own code, with the fields a file may set:
//
//     void RegisterComponentType(ComponentRegistry& registry) {
//         registry.Register<Camera>("Camera")
//             .Float("fieldOfView", &Camera::fieldOfView)
//             .Float("nearClipPlane", &Camera::nearClipPlane);
//     }
//
// A game subsystem gathers its types in one function (RegisterPlatformComponentTypes
// is the platform's) that whoever wires the process calls before loading content.
// Registering a name again replaces the earlier type.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/ComponentType.h"

namespace sf {

class ComponentRegistry {
public:
    // A type whose fields are members (or setters) of the component itself.
    template <class T>
    ComponentTypeBuilder<T> Register(std::string name) {
        auto type = std::make_unique<TypedComponentType<T>>(name);
        auto& typed = *type;
        Insert(std::move(name), std::move(type));
        return ComponentTypeBuilder<T>(typed);
    }

    // A type whose fields set a Settings value from which the component is built
    // at once (and which an existing component can be read back into).
    template <class T, class Settings>
    ComponentTypeBuilder<T, Settings> RegisterStaged(
        std::string name, typename TypedComponentType<T, Settings>::Staging staging) {
        auto type = std::make_unique<TypedComponentType<T, Settings>>(name, std::move(staging));
        auto& typed = *type;
        Insert(std::move(name), std::move(type));
        return ComponentTypeBuilder<T, Settings>(typed);
    }

    // The type with this name, or null.
    const ComponentType* Find(std::string_view name) const;
    std::vector<std::string> TypeNames() const;

    // For a loader that only looks at a file (drawing a picture of a map): components of
    // types not registered here are left out without an error. Off by default, where an
    // unknown type is a content error.
    void LeaveOutUnknownTypes() { isLeavingOutUnknownTypes = true; }
    bool leavesOutUnknownTypes() const { return isLeavingOutUnknownTypes; }

private:
    void Insert(std::string name, std::unique_ptr<ComponentType> type);

    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> types;
    bool isLeavingOutUnknownTypes = false;
};

}  // namespace sf
