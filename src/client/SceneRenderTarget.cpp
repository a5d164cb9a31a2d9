/*
 * Keeps an offscreen target for drawing the scene at a size other than the window's. Prepare comes
 * first and, when it returns true, Bind directs drawing into the target and Present copies the
 * finished colour to a destination framebuffer, scaling it if needed. A multisampled target has a
 * second, single-sample framebuffer that the picture passes through on the way. All calls, the
 * destructor included, need the GL context current.
 */
#include "client/SceneRenderTarget.h"

#include <algorithm>
#include <string>

#include "base/Log.h"

namespace sf {
namespace {

// Leaves no renderbuffer bound afterwards, whatever was bound before.
GLuint MakeRenderbuffer(GLenum format, int width, int height, int samples) {
    GLuint buffer = 0;
    glGenRenderbuffers(1, &buffer);
    glBindRenderbuffer(GL_RENDERBUFFER, buffer);
    if (samples > 0) {
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    } else {
        glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return buffer;
}

}  // namespace

SceneRenderTarget::~SceneRenderTarget() { Release(); }

// GL ignores the name 0 when deleting, so this also works before anything was made or after a
// build that stopped halfway.
void SceneRenderTarget::Release() {
    glDeleteFramebuffers(1, &drawFramebuffer);
    glDeleteFramebuffers(1, &resolveFramebuffer);
    glDeleteRenderbuffers(1, &drawColour);
    glDeleteRenderbuffers(1, &drawDepth);
    glDeleteRenderbuffers(1, &resolveColour);
    drawFramebuffer = resolveFramebuffer = drawColour = drawDepth = resolveColour = 0;
    isComplete = false;
}

bool SceneRenderTarget::Prepare(int width, int height, int samples) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    samples = std::clamp(samples, 0, static_cast<int>(most));
    // A single sample smooths nothing, so it counts as none and saves the extra copy in Present.
    if (samples == 1) samples = 0;
    // Compared after clamping: asking for 16 samples where the driver allows 8 matches the stored
    // 8 and rebuilds nothing. A refused target is remembered too, so the same request returns
    // false without trying or logging again.
    if (drawFramebuffer != 0 && width == widthValue && height == heightValue && samples == samplesValue) {
        return isComplete;
    }
    Release();
    widthValue = width;
    heightValue = height;
    samplesValue = samples;

    // Binding GL_FRAMEBUFFER below changes both the draw and the read binding, so both are kept to
    // be put back.
    GLint previousDraw = 0;
    GLint previousRead = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    drawColour = MakeRenderbuffer(GL_RGBA8, width, height, samples);
    // The depth needs the same sample count as the colour, or the framebuffer is incomplete.
    drawDepth = MakeRenderbuffer(GL_DEPTH_COMPONENT24, width, height, samples);
    glGenFramebuffers(1, &drawFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, drawColour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, drawDepth);
    isComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The second framebuffer has no depth, because Present copies colour alone.
    if (isComplete && samples > 0) {
        resolveColour = MakeRenderbuffer(GL_RGBA8, width, height, 0);
        glGenFramebuffers(1, &resolveFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColour);
        isComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    if (!isComplete) {
        LogError("Scene target of " + std::to_string(width) + "x" + std::to_string(height) + " with " +
                 std::to_string(samples) + " samples refused; the scene is drawn at the window's size");
    }
    return isComplete;
}

// Sets the draw binding and the viewport but leaves the read binding as it was.
void SceneRenderTarget::Bind() const {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
    glViewport(0, 0, widthValue, heightValue);
}

void SceneRenderTarget::Present(GLuint destination, int destinationWidth, int destinationHeight) const {
    GLuint source = drawFramebuffer;
    if (samplesValue > 0) {
        // A multisampled picture can only be copied at its own size; it is scaled from the copy.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer);
        glBlitFramebuffer(0, 0, widthValue, heightValue, 0, 0, widthValue, heightValue, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        source = resolveFramebuffer;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destination);
    // At equal sizes each pixel is copied exactly; otherwise neighbouring pixels are blended to
    // scale the picture.
    const bool isSameSize = destinationWidth == widthValue && destinationHeight == heightValue;
    glBlitFramebuffer(0, 0, widthValue, heightValue, 0, 0, destinationWidth, destinationHeight,
                      GL_COLOR_BUFFER_BIT, isSameSize ? GL_NEAREST : GL_LINEAR);
    // Leaves the destination bound for reading and drawing with its full viewport, so whatever is
    // drawn next lands on top of the scene at the destination's size.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, destination);
    glViewport(0, 0, destinationWidth, destinationHeight);
}

}  // namespace sf
