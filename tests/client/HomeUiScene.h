// An engine that loads UI object files with the platform's and the home's component
// types, and a canvas covering the screen to hang their panels on, for the display
// tests that draw one panel at a time.
#pragma once

#include <string_view>

#include "CanvasPicture.h"
#include "home/HomeScene.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/content/PlatformComponentTypes.h"
#include "platform/engine/Engine.h"

namespace sf::test {

struct HomeUiScene {
    HomeUiScene(int width, int height) : canvas(MakeScreenCanvas(engine, width, height)) {}

    // The panel of that object file on the canvas, or null when it does not load.
    GameObject* Add(std::string_view path) { return engine.Instantiate(path, {}, {}, &canvas.transform()); }

    Engine engine;
    ComponentRegistry registry = [] {
        ComponentRegistry types;
        RegisterPlatformComponentTypes(types);
        RegisterHomeComponentTypes(types);
        return types;
    }();
    ObjectFileLoader loader{engine, registry};
    GameObject& canvas;
};

}  // namespace sf::test
