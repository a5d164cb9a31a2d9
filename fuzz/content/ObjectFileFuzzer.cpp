// Any bytes as an object file: reading it and building what it holds into a
// running engine (with the platform's types, and the loader tests' templates
// and families to instance) must never crash or hang, and the engine must run
// a frame afterwards.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFile.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/content/ObjectTreeBuilder.h"
#include "platform/content/PlatformComponentTypes.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const sf::LogSinkHandle quiet([](sf::LogLevel, std::string_view) {});
    static const sf::ComponentRegistry registry = [] {
        sf::ComponentRegistry types;
        sf::RegisterPlatformComponentTypes(types);
        return types;
    }();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const sf::ObjectFileKind kind : {sf::ObjectFileKind::Objects, sf::ObjectFileKind::Family}) {
        sf::ContentErrors errors;
        const auto file = sf::ObjectFile::Parse(text, "fuzz.json", kind, errors);
        if (!file) continue;
        sf::Engine engine;
        engine.resources().SetRoot(SQUADFALL_CONTENT_FIXTURES);
        const sf::ObjectFileLoader loader(engine, registry);
        engine.BuildHoldingAwake([&] {
            sf::ObjectTreeBuilder builder(engine, registry, errors, file->name());
            std::vector<sf::GameObject*> roots;
            std::size_t index = 0;
            for (const auto& object : kind == sf::ObjectFileKind::Objects ? file->objects() : file->rows()) {
                if (sf::GameObject* root =
                        builder.BuildObject(object, "/" + std::to_string(index++), nullptr))
                    roots.push_back(root);
            }
            builder.ResolveReferences(roots);
        });
        engine.StepFrame(0.02f);
    }
    return 0;
}
