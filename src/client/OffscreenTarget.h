// A framebuffer of its own (colour and depth) to draw into instead of the
// window, read back as an image: for screenshots of one part and for tests.
// Needs a current OpenGL context for its life; binding it redirects drawing
// until Unbind().
#pragma once

#include <GL/glcorearb.h>

#include "client/PngFile.h"

namespace sf {

class OffscreenTarget {
public:
    OffscreenTarget(int width, int height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // False when the driver refused the framebuffer (logged at creation).
    bool isComplete() const { return isCompleteValue; }
    void Bind() const;
    static void Unbind();
    // Everything drawn into it (top row first).
    RgbaImage Read() const;

private:
    int width;
    int height;
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depth = 0;
    bool isCompleteValue = false;
};

}  // namespace sf
