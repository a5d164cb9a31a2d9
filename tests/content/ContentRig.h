// The loader tests' rig: an engine on the virtual clock whose resource root is
// a data folder (the fixtures, or a temporary one the test writes), the
// platform's component types, the loader as the engine's template source and a
// capture of the log.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/content/PlatformComponentTypes.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"

namespace sf::test {

inline std::filesystem::path FixtureData() {
    return std::filesystem::path(SQUADFALL_TEST_DIR) / "fixtures" / "data";
}

inline ComponentRegistry PlatformRegistry() {
    ComponentRegistry registry;
    RegisterPlatformComponentTypes(registry);
    return registry;
}

struct ContentRig {
    static constexpr float kFrame = 0.02f;

    explicit ContentRig(const std::filesystem::path& root = FixtureData()) {
        engine.resources().SetRoot(root);
    }

    void Run(float seconds) { engine.RunFor(seconds, kFrame); }

    LogCapture log;
    Engine engine;
    ComponentRegistry registry = PlatformRegistry();
    ObjectFileLoader loader{engine, registry};
};

// Writes `text` as the file at a path below the folder, making its folders.
inline void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A scene file holding the given objects (a JSON array's inside).
inline std::string SceneFile(const std::string& objects) {
    return "{\"format\": 1, \"objects\": [" + objects + "]}";
}

}  // namespace sf::test
