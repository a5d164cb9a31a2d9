/*
 * Turns shader source into a linked program and owns the GL names of programs and meshes. Build
 * compiles both stages, links them and hands out an object only on success, deleting what it made
 * on the failing paths. Creation and destruction both call OpenGL, so the context must be current
 * at both ends of an object's life.
 */
#include "client/GlProgram.h"

#include <vector>

#include "base/Log.h"

namespace sf {
namespace {

// Returns 0 on failure, a name OpenGL never gives to a shader. The source must end in a null
// character, as no length is passed.
GLuint CompileStage(const std::string& name, GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint isCompiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &isCompiled);
    if (isCompiled == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed char, so a log of length 0 still reads as an empty string.
    std::vector<char> message(static_cast<std::size_t>(std::max(length, 1)));
    glGetShaderInfoLog(shader, length, nullptr, message.data());
    LogError("Shader " + name + (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
             " does not compile: " + message.data());
    glDeleteShader(shader);
    return 0;
}

}  // namespace

std::unique_ptr<GlProgram> GlProgram::Build(const std::string& name, const char* vertexSource,
                                            const char* fragmentSource) {
    const GLuint vertex = CompileStage(name, GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = CompileStage(name, GL_FRAGMENT_SHADER, fragmentSource);
    // Checked only after both stages have compiled, so one run logs the errors of both.
    // glDeleteShader ignores 0, so the failed stage needs no case of its own.
    if (vertex == 0 || fragment == 0) {
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return nullptr;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // The shaders are still attached, so this only marks them; OpenGL frees them together with the
    // program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint isLinked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &isLinked);
    if (isLinked != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> message(static_cast<std::size_t>(std::max(length, 1)));
        glGetProgramInfoLog(program, length, nullptr, message.data());
        LogError("Shader " + name + " does not link: " + message.data());
        glDeleteProgram(program);
        return nullptr;
    }
    return std::unique_ptr<GlProgram>(new GlProgram(program));
}

GlProgram::~GlProgram() { glDeleteProgram(program); }

// Only reserves the names. Filling the buffers, describing the vertex layout and setting
// indexCount are left to the owner.
GlMesh::GlMesh() {
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
}

GlMesh::~GlMesh() {
    glDeleteBuffers(1, &indexBuffer);
    glDeleteBuffers(1, &vertexBuffer);
    glDeleteVertexArrays(1, &vertexArray);
}

}  // namespace sf
