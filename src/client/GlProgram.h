// A linked OpenGL shader program and its uniform locations, released with it.
// Compile and link errors are logged with the driver's own message.
#pragma once

#include <GL/glcorearb.h>

#include <memory>
#include <string>

namespace sf {

class GlProgram {
public:
    // Null (after a logged error) when a stage fails to compile or the link fails.
    static std::unique_ptr<GlProgram> Build(const std::string& name, const char* vertexSource,
                                            const char* fragmentSource);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    void Use() const { glUseProgram(program); }
    GLint Uniform(const char* name) const { return glGetUniformLocation(program, name); }

private:
    explicit GlProgram(GLuint program) : program(program) {}
    GLuint program;
};

// A vertex array with its vertex and index buffers, released together.
struct GlMesh {
    GlMesh();
    ~GlMesh();
    GlMesh(const GlMesh&) = delete;
    GlMesh& operator=(const GlMesh&) = delete;

    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
};

}  // namespace sf
