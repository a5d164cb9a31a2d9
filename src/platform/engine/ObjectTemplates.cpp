/*
 * Looks templates up in two maps: registered ones first, then those already fetched from the
 * source, and only then the source itself.
 */
#include "platform/engine/ObjectTemplates.h"

namespace sf {

void ObjectTemplates::Register(std::string path, ObjectTemplate objectTemplate) {
    templates[std::move(path)] = std::move(objectTemplate);
}

void ObjectTemplates::Unregister(std::string_view path) {
    if (auto found = templates.find(path); found != templates.end()) templates.erase(found);
}

bool ObjectTemplates::Contains(std::string_view path) const {
    return templates.find(path) != templates.end() || Find(path) != nullptr;
}

const ObjectTemplate* ObjectTemplates::Find(std::string_view path) const {
    // A path registered with an empty template gives null here without asking the source.
    if (auto found = templates.find(path); found != templates.end())
        return found->second ? &found->second : nullptr;
    if (!sourceValue) return nullptr;
    if (auto found = sourcedTemplates.find(path); found != sourcedTemplates.end()) return &found->second;
    ObjectTemplate sourced = sourceValue->FindTemplate(path);
    // Failures are not remembered, so the next Find asks the source again.
    if (!sourced) return nullptr;
    return &sourcedTemplates.emplace(std::string(path), std::move(sourced)).first->second;
}

void ObjectTemplates::SetSource(TemplateSource* source) {
    sourceValue = source;
    // Invalidates the pointers Find returned for sourced templates; registered ones are
    // unaffected.
    sourcedTemplates.clear();
}

std::string ObjectTemplates::WhyMissing(std::string_view path) const {
    return sourceValue ? sourceValue->WhyMissing(path) : std::string();
}

}  // namespace sf
