/*
 * Keeps a framebuffer with two renderbuffers, RGBA8 colour and 24-bit depth, as a place to draw.
 * The constructor builds and checks it, Bind sends drawing there, and Read fetches the colour
 * through FrameRenderer::ReadPixels.
 */
#include "client/OffscreenTarget.h"

#include <algorithm>

#include "client/FrameRenderer.h"
#include "base/Log.h"

namespace sf {

// Sizes below 1 become 1, so no storage of zero or negative size is requested.
OffscreenTarget::OffscreenTarget(int widthIn, int heightIn)
    : width(std::max(widthIn, 1)), height(std::max(heightIn, 1)) {
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colour);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    isCompleteValue = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!isCompleteValue)
        LogError("Offscreen target of " + std::to_string(width) + "x" + std::to_string(height) + " refused");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

OffscreenTarget::~OffscreenTarget() {
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colour);
    glDeleteRenderbuffers(1, &depth);
}

void OffscreenTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Unbind does not restore the viewport, so drawing to the window afterwards needs its own
    // glViewport call.
    glViewport(0, 0, width, height);
}

void OffscreenTarget::Unbind() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

RgbaImage OffscreenTarget::Read() const {
    // Only the read binding changes, so Read works whether or not the target is bound for drawing.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    RgbaImage image = FrameRenderer::ReadPixels({static_cast<float>(width), static_cast<float>(height)});
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return image;
}

}  // namespace sf
