// A component type that object files can hold: its name, its settable fields,
// and how a component of it is added to an object with those fields set, how
// the fields of an existing one change (template overrides), and how a
// reference field is pointed at its target once the tree is built.
// TypedComponentType implements it for one C++ type T, either setting fields
// on T itself or, for types whose settings only make sense together (a
// collider's shape and its size), on a Settings value that builds T at once.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/content/ComponentField.h"
#include "platform/engine/GameObject.h"

namespace sf {

class ComponentType {
public:
    explicit ComponentType(std::string name) : nameValue(std::move(name)) {}
    virtual ~ComponentType() = default;
    ComponentType(const ComponentType&) = delete;
    ComponentType& operator=(const ComponentType&) = delete;

    const std::string& name() const { return nameValue; }
    const std::vector<ComponentField>& fields() const { return fieldList; }
    std::optional<std::size_t> FieldIndex(std::string_view fieldName) const {
        for (std::size_t i = 0; i < fieldList.size(); ++i) {
            if (fieldList[i].name == fieldName) return i;
        }
        return std::nullopt;
    }

    // Adds a component of this type with the settings applied (in field order),
    // before its Awake. Null, with the reason in `refusal`, when the settings do
    // not make a component or the object refuses it.
    virtual Component* Add(GameObject& object, const std::vector<FieldSetting>& settings,
                           std::string& refusal) const = 0;
    // Changes fields of an existing component of this type; the reason when the
    // new settings were refused (nothing changed), else "".
    virtual std::string Apply(Component& component, const std::vector<FieldSetting>& settings) const = 0;
    // The object's first component of this type, or null.
    virtual Component* FindOn(const GameObject& object) const = 0;
    // Points an object-reference field at its target (null clears it).
    virtual void SetReference(Component& component, std::size_t fieldIndex, GameObject* target) const = 0;

protected:
    std::vector<ComponentField> fieldList;

private:
    std::string nameValue;
};

template <class T, class Settings = T>
class TypedComponentType final : public ComponentType {
public:
    static constexpr bool kIsStaged = !std::is_same_v<T, Settings>;
    using Setter = std::function<void(Settings&, const FieldValue&)>;
    using ReferenceSetter = std::function<void(T&, GameObject*)>;
    // Staged types: check settings (the reason they make no component, or ""),
    // build T from them, read an existing T's settings back, write them.
    struct Staging {
        std::function<std::string(const Settings&)> check;
        std::function<T*(GameObject&, const Settings&)> make;
        std::function<Settings(const T&)> read;
        std::function<void(T&, const Settings&)> write;
    };

    explicit TypedComponentType(std::string name, Staging staging = {})
        : ComponentType(std::move(name)), staging(std::move(staging)) {}

    void AddField(ComponentField field, Setter setter) {
        fieldList.push_back(std::move(field));
        setters.push_back(std::move(setter));
        referenceSetters.emplace_back();
    }
    void AddReference(std::string name, ReferenceSetter setter) {
        fieldList.push_back({std::move(name), FieldKind::ObjectReference, {}});
        setters.emplace_back();
        referenceSetters.push_back(std::move(setter));
    }

    Component* Add(GameObject& object, const std::vector<FieldSetting>& settings,
                   std::string& refusal) const override {
        T* component = nullptr;
        if constexpr (kIsStaged) {
            Settings staged{};
            SetAll(staged, settings);
            if (staging.check) refusal = staging.check(staged);
            if (!refusal.empty()) return nullptr;
            if (staging.make) component = staging.make(object, staged);
        } else {
            component = object.AddComponent<T>();
            if (component) SetAll(*component, settings);
        }
        if (!component) refusal = "the object refused the component";
        return component;
    }

    std::string Apply(Component& component, const std::vector<FieldSetting>& settings) const override {
        auto* typed = dynamic_cast<T*>(&component);
        if (!typed) return "not a " + name();
        if constexpr (kIsStaged) {
            if (!staging.read || !staging.write) return name() + " cannot be changed once built";
            Settings staged = staging.read(*typed);
            SetAll(staged, settings);
            if (staging.check) {
                if (std::string refusal = staging.check(staged); !refusal.empty()) return refusal;
            }
            staging.write(*typed, staged);
        } else {
            SetAll(*typed, settings);
        }
        return {};
    }

    Component* FindOn(const GameObject& object) const override { return object.GetComponent<T>(); }

    void SetReference(Component& component, std::size_t fieldIndex, GameObject* target) const override {
        auto* typed = dynamic_cast<T*>(&component);
        if (typed && fieldIndex < referenceSetters.size() && referenceSetters[fieldIndex])
            referenceSetters[fieldIndex](*typed, target);
    }

private:
    void SetAll(Settings& target, const std::vector<FieldSetting>& settings) const {
        for (const FieldSetting& setting : settings) {
            if (setting.fieldIndex < setters.size() && setters[setting.fieldIndex])
                setters[setting.fieldIndex](target, setting.value);
        }
    }

    Staging staging;
    std::vector<Setter> setters;
    std::vector<ReferenceSetter> referenceSetters;
};

// Declares the fields of a type being registered, each with the member it sets
// or a function that sets it:
//     registry.Register<Camera>("Camera").Float("fieldOfView", &Camera::fieldOfView);
//     ....Float("mass", [](Rigidbody& body, float mass) { body.SetMass(mass); });
template <class T, class Settings = T>
class ComponentTypeBuilder {
public:
    explicit ComponentTypeBuilder(TypedComponentType<T, Settings>& type) : type(type) {}

    template <class Target>
    ComponentTypeBuilder& Bool(std::string name, Target target) {
        return Field<bool>(std::move(name), FieldKind::Bool, target);
    }
    template <class Target>
    ComponentTypeBuilder& Int(std::string name, Target target) {
        return Field<std::int32_t>(std::move(name), FieldKind::Int, target);
    }
    template <class Target>
    ComponentTypeBuilder& Float(std::string name, Target target) {
        return Field<float>(std::move(name), FieldKind::Float, target);
    }
    template <class Target>
    ComponentTypeBuilder& String(std::string name, Target target) {
        return Field<std::string>(std::move(name), FieldKind::String, target);
    }
    template <class Target>
    ComponentTypeBuilder& Vec2(std::string name, Target target) {
        return Field<Vector2>(std::move(name), FieldKind::Vec2, target);
    }
    template <class Target>
    ComponentTypeBuilder& Vec3(std::string name, Target target) {
        return Field<Vector3>(std::move(name), FieldKind::Vec3, target);
    }
    template <class Target>
    ComponentTypeBuilder& Color(std::string name, Target target) {
        return Field<sf::Color>(std::move(name), FieldKind::Color, target);
    }
    // A string checked to be a resource path ("Props/crate_small").
    template <class Target>
    ComponentTypeBuilder& ResourcePath(std::string name, Target target) {
        return Field<std::string>(std::move(name), FieldKind::ResourcePath, target);
    }
    // The choices name an enum's values in order; a member of enum type E is
    // set to E(index), a function receives the index.
    template <class Target>
    ComponentTypeBuilder& Enum(std::string name, std::vector<std::string> choices, Target target) {
        typename TypedComponentType<T, Settings>::Setter setter;
        if constexpr (std::is_member_object_pointer_v<Target>) {
            setter = [target](Settings& settings, const FieldValue& value) {
                using Member = std::remove_reference_t<decltype(settings.*target)>;
                settings.*target = static_cast<Member>(std::get<std::int32_t>(value));
            };
        } else {
            setter = [target](Settings& settings, const FieldValue& value) {
                target(settings, std::get<std::int32_t>(value));
            };
        }
        type.AddField({std::move(name), FieldKind::Enum, std::move(choices)}, std::move(setter));
        return *this;
    }
    // An object reference, set on the built component once the tree is built:
    // a GameObject* or Transform* member of T, or a function of (T&, GameObject*).
    template <class Target>
    ComponentTypeBuilder& Reference(std::string name, Target target) {
        typename TypedComponentType<T, Settings>::ReferenceSetter setter;
        if constexpr (std::is_same_v<Target, GameObject * T::*>) {
            setter = [target](T& component, GameObject* object) { component.*target = object; };
        } else if constexpr (std::is_same_v<Target, Transform * T::*>) {
            setter = [target](T& component, GameObject* object) {
                component.*target = object ? &object->transform() : nullptr;
            };
        } else {
            setter = target;
        }
        type.AddReference(std::move(name), std::move(setter));
        return *this;
    }

private:
    template <class Value, class Target>
    ComponentTypeBuilder& Field(std::string name, FieldKind kind, Target target) {
        typename TypedComponentType<T, Settings>::Setter setter;
        if constexpr (std::is_member_object_pointer_v<Target>) {
            setter = [target](Settings& settings, const FieldValue& value) {
                settings.*target = std::get<Value>(value);
            };
        } else {
            setter = [target](Settings& settings, const FieldValue& value) {
                target(settings, std::get<Value>(value));
            };
        }
        type.AddField({std::move(name), kind, {}}, std::move(setter));
        return *this;
    }

    TypedComponentType<T, Settings>& type;
};

}  // namespace sf
