/*
 * Builds GLSL fragment sources from a version line, an optional define and a shared body, and
 * links any fragment source with one fixed vertex stage. Text from builtInSource can go straight
 * into linkWithVertexStage, which compiles both stages, links them and assigns the sampler units.
 * Nothing is cached here, so each successful link makes a new program that the caller owns.
 * Linking needs a current GL context; building the source text does not.
 */
#include "Platform/Graphics/RenderPrograms.h"

#include "Platform/System/KLog.h"

#include <epoxy/gl.h>

namespace render {

namespace {

// Vertex buffers must feed attributes 0 to 3 in this layout. The projection's third column carries
// the translation, since positions enter as (x, y, 1). Linking leaves that uniform at zero, which
// collapses every vertex to one point until it is set.
const char* kVertexSource = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
layout(location = 3) in vec2 maskUv;
uniform mat3 projection;
out vec2 texCoord;
out vec4 vertexColor;
out vec2 maskCoord;
void main() {
    vec3 p = projection * vec3(position, 1.0);
    gl_Position = vec4(p.xy, 0.0, 1.0);
    texCoord = uv;
    vertexColor = color;
    maskCoord = maskUv;
}
)";

// Built-in fragment programs; "PREMULTIPLIED" variants draw render targets, whose colours
// already carry their alpha. Variants instead of a uniform branch keep the software rasteriser fast.
const char* kPlainSource = R"(
in vec2 texCoord;
in vec4 vertexColor;
uniform sampler2D image;
out vec4 fragColor;
void main() {
    vec4 c = texture(image, texCoord);
#if defined(UNTINTED)
    fragColor = c;
#elif defined(PREMULTIPLIED)
    fragColor = vec4(c.rgb * vertexColor.rgb * vertexColor.a, c.a * vertexColor.a);
#else
    fragColor = c * vertexColor;
#endif
}
)";

// The image's colour, its alpha multiplied by the mask's alpha.
const char* kMaskedSource = R"(
in vec2 texCoord;
in vec4 vertexColor;
in vec2 maskCoord;
uniform sampler2D image;
uniform sampler2D mask;
out vec4 fragColor;
void main() {
    vec4 c = texture(image, texCoord);
    float m = texture(mask, maskCoord).a;
#ifdef PREMULTIPLIED
    fragColor = vec4(c.rgb * vertexColor.rgb * vertexColor.a, c.a * vertexColor.a) * m;
#else
    fragColor = vec4(c.rgb * vertexColor.rgb, c.a * vertexColor.a * m);
#endif
}
)";

GLuint compileShader(GLenum kind, const char* source, const char* name) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        KLog::print("Shader: cannot compile %s: %s", name, log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

unsigned linkWithVertexStage(const char* fragmentSource, const char* name) {
    GLuint vs = compileShader(GL_VERTEX_SHADER, kVertexSource, "vertex stage");
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragmentSource, name);
    // Both stages are compiled before this test, so one run logs the errors of both; a stage that
    // did compile must still be freed.
    if (!vs || !fs) {
        if (vs)
            glDeleteShader(vs);
        if (fs)
            glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked for deletion and goes with the program, so the failure
    // path below needs no shader clean-up.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log - 1, nullptr, log);
        KLog::print("Shader: cannot link %s: %s", name, log);
        glDeleteProgram(program);
        return 0;
    }
    // glUniform1i writes to the bound program, hence the bind first. A program without a mask
    // sampler gives location -1, which GL silently ignores.
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "image"), 0);
    glUniform1i(glGetUniformLocation(program, "mask"), 1);
    return program;
}


std::string builtInSource(BuiltInProgram program) {
    // GLSL wants the version line ahead of any define. With PREMULTIPLIED, texel red 0.5, alpha
    // 0.5 under white at alpha 0.5 gives 0.25 for both.
    const std::string version = "#version 330 core\n";
    switch (program) {
    case BuiltInProgram::Plain: return version + kPlainSource;
    case BuiltInProgram::Masked: return version + kMaskedSource;
    case BuiltInProgram::PlainPremultiplied: return version + "#define PREMULTIPLIED\n" + kPlainSource;
    case BuiltInProgram::MaskedPremultiplied: return version + "#define PREMULTIPLIED\n" + kMaskedSource;
    case BuiltInProgram::Untinted: return version + "#define UNTINTED\n" + kPlainSource;
    }
    return version + kPlainSource;
}

} // namespace render
