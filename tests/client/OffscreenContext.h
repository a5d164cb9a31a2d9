// The GL context of the offscreen drawing tests: a hidden SDL window with an
// OpenGL 3.3 core context. These tests run only inside the copy of the test
// binary that Display.OffscreenDrawingUnderXvfb starts under xvfb-run (it sets
// kChildVariable); run directly they skip.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace sf::test {

inline constexpr const char* kChildVariable = "SQUADFALL_CLIENT_TEST_UNDER_XVFB";

class Offscreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs under Display.OffscreenDrawingUnderXvfb";
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("offscreen", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        context = SDL_GL_CreateContext(window);
        ASSERT_NE(context, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (window || context) SDL_Quit();
    }

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

}  // namespace sf::test
