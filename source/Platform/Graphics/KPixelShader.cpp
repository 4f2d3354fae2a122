/*
 * Keeps a fragment program's source, its compiled form and its constants in step with the render
 * queue. Without a GL context loadSource only stores the text, and useProgram compiles it when the
 * renderer first draws with it. Constants wait on the CPU behind a dirty flag until useProgram
 * sends them.
 */
#include "Platform/Graphics/KPixelShader.h"

#include "Platform/System/KLog.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/Graphics/RenderQueue.h"
#include "Platform/Files/KResource.h"

#include <epoxy/gl.h>

KPixelShader::KPixelShader() = default;

KPixelShader::~KPixelShader() {
    // Queued draws may still name this shader, even when it is no longer the current one.
    if (render::hasContext())
        KRenderer::flush();
    if (KRenderer::getPixelShader() == this)
        KRenderer::setPixelShader(nullptr);
    render::releaseProgram(program_);
}

bool KPixelShader::loadFile(const std::string& name) {
    std::string source;
    if (!KResource::loadText(name, source)) {
        KLog::print("Shader: cannot open %s", name.c_str());
        return false;
    }
    return loadSource(source, name);
}

bool KPixelShader::loadSource(const std::string& source, const std::string& name) {
    render::releaseProgram(program_);
    program_ = 0;
    // New source gets a fresh attempt even if the last one failed to compile.
    failed_ = false;
    name_ = name;
    source_ = source.find("#version") == std::string::npos ? "#version 330 core\n" + source : source;
    if (source.empty()) {
        KLog::print("Shader: empty program %s", name.c_str());
        failed_ = true;
        return false;
    }
    return render::hasContext() ? compile() : true;
}

bool KPixelShader::compile() {
    program_ = render::compileProgram(source_.c_str(), name_.c_str());
    failed_ = program_ == 0;
    if (program_)
        constantsLocation_ = glGetUniformLocation(program_, "c");
    // A newly linked program starts with zeroed uniforms, so the registers must be sent again.
    constantsDirty_ = true;
    return program_ != 0;
}

void KPixelShader::setConstant(int index, float x, float y, float z, float w) {
    if (index < 0 || index >= kRegisters)
        return;
    // Draws already queued with this shader keep the old values.
    if (KRenderer::getPixelShader() == this || program_)
        KRenderer::flush();
    float* c = constants_[index];
    c[0] = x;
    c[1] = y;
    c[2] = z;
    c[3] = w;
    constantsDirty_ = true;
}

const float* KPixelShader::getConstant(int index) const {
    return index >= 0 && index < kRegisters ? constants_[index] : nullptr;
}

unsigned KPixelShader::useProgram() {
    // failed_ keeps a broken source from being compiled again at every draw; the renderer then
    // falls back to a built-in program.
    if (!program_ && !failed_ && !source_.empty())
        compile();
    if (!program_)
        return 0;
    glUseProgram(program_);
    // The location is -1 when the program does not use c.
    if (constantsDirty_ && constantsLocation_ >= 0) {
        glUniform4fv(constantsLocation_, kRegisters, &constants_[0][0]);
        constantsDirty_ = false;
    }
    return program_;
}
