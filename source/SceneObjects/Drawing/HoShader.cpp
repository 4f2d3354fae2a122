/*
 * Reads a text description into a pixel shader and an ordered list of constants, then puts both to
 * work around an element's draws. load() fetches the file and hands its text to parse(), which
 * sends the "param" lines to parseParam() and reports whether a GL program was named; only then is
 * that program loaded. A parameter's place in params_ is also its constant register, so the list
 * only grows at its end and is cleared as a whole. update() moves the constants on between frames,
 * and begin() sends their present values.
 */
#include "SceneObjects/Drawing/HoShader.h"

#include "Core/Base/Text/ELineReader.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Base/Text/ETokenReader.h"
#include "Core/Resources/EFileBuffer.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Platform/Graphics/KPixelShader.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/System/KLog.h"

#include <cstring>

// Registers are numbered by position in params_, so the limit here must match the kit's; if either
// changes alone, the build stops.
static_assert(HoShader::kMaxParams == KPixelShader::kRegisters);

// Defined here because the header only forward-declares KPixelShader, and unique_ptr needs the
// complete type to delete it.
HoShader::HoShader() = default;

HoShader::~HoShader() = default; // the kit shader unbinds itself

HoShaderParam* HoShader::param(int index) const {
    return index >= 0 && index < paramCount() ? params_[size_t(index)].get() : nullptr;
}

// The path is kept even when loading fails, since copy() reloads from it.
bool HoShader::load(const std::string& path) {
    path_ = path;
    pixelShader_ = std::make_unique<KPixelShader>();
    EFileBuffer file;
    if (!file.loadText(path)) {
        HoAuthorReport::report(path, 0, "the shader file does not exist: the element is drawn without it");
        return false;
    }
    if (!parse(file.text(), path)) {
        HoAuthorReport::report(path, 0, "cannot parse shader: it names no pshader_gl: the element is drawn without it");
        return false;
    }
    return pixelShader_->loadFile(description_.pixelShaderGl);
}

// Starts from an empty description, so a second call replaces the first. Unknown keys are skipped,
// and of two lines with the same key the later one wins.
bool HoShader::parse(const char* text, const std::string& source) {
    description_ = HoShaderDescription();
    params_.clear();
    ELineReader lines(text);
    ETokenReader tokens('=');
    while (lines.readLine()) {
        const char* line = lines.line();
        tokens.setText(line);
        if (!tokens.next())
            continue;
        const std::string key = tokens.token();
        // A line that holds only a key takes the key itself as its value.
        const std::string value = tokens.next() ? tokens.token() : key;
        if (key == "pshader")
            description_.pixelShader = value;
        else if (key == "vshader")
            description_.vertexShader = value;
        else if (key == "pshader_gl")
            description_.pixelShaderGl = value;
        else if (key == "vshader_gl")
            description_.vertexShaderGl = value;
        else if (std::strncmp(line, "param ", 6) == 0)
            parseParam(line + 6, source);
    }
    return !description_.pixelShaderGl.empty();
}

// "<kind> <name>=<v1>,<v2>...": the values follow the first "=", and a name written right
// before it keeps the "=" and the values.
void HoShader::parseParam(const char* text, const std::string& source) {
    ETokenReader words(' ');
    words.setText(text);
    const std::string kind = words.next() ? words.token() : std::string();
    std::string name = words.next() ? words.token() : std::string();
    float values[4];
    int count = 0;
    // The loop starts on the "=" and then hops from comma to comma: "=1,2" yields 1, then 2, and
    // the missing third comma ends it. It stops after four values, the size of the array. An "="
    // with nothing behind it still counts as one value.
    if (const char* field = std::strchr(text, '=')) {
        std::string copy;
        do {
            ++field;
            const char* end = std::strchr(field, ',');
            copy.assign(field, end ? size_t(end - field) : std::strlen(field));
            values[count++] = parseFastFloat(copy.c_str());
            field = end;
        } while (field && count < 4);
    }
    // The next free register is the current count, so a line of unknown kind leaves no gap. As the
    // name is moved away here, the log line below takes it from the parameter.
    auto param = HoShaderParam::make(kind, paramCount(), std::move(name), values, count);
    if (!param)
        return; // another kind adds nothing
    if (paramCount() == kMaxParams) {
        // The program has one constant register per parameter and no more.
        KLog::print("Shader %s: more than %d parameters, \"%s\" ignored", source.c_str(), kMaxParams,
                    param->name.c_str());
        return;
    }
    params_.push_back(std::move(param));
}

// Goes back to the file rather than duplicating members, so values changed since loading are not
// carried over; only `enabled` is.
std::unique_ptr<HoShader> HoShader::copy() const {
    auto shader = std::make_unique<HoShader>();
    if (!shader->load(path_))
        return nullptr;
    shader->enabled = enabled;
    return shader;
}

void HoShader::begin() {
    if (!enabled || !pixelShader_)
        return;
    KRenderer::setPixelShader(pixelShader_.get());
    for (auto& param : params_)
        param->apply(*pixelShader_);
}

// Compares with the bound shader first, so another one bound in the meantime stays bound.
void HoShader::end() {
    // Whatever happened to `enabled` since begin, this shader does not stay bound.
    if (pixelShader_ && KRenderer::getPixelShader() == pixelShader_.get())
        KRenderer::setPixelShader(nullptr);
}

// Does not look at `enabled`: a running time goes on while the shader is switched off.
void HoShader::update(float dt, const float* pointer) {
    for (auto& param : params_)
        param->update(dt, pointer);
}
