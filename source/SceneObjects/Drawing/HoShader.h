#pragma once

#include "SceneObjects/Drawing/HoShaderParam.h"

#include <memory>
#include <string>
#include <vector>

class KPixelShader;

// The files a ".shader" description names. The renderer is OpenGL: only the GL pixel shader
// ("pshader_gl") is compiled; the others are kept as read.
struct HoShaderDescription {
    std::string pixelShader;    // "pshader"
    std::string vertexShader;   // "vshader"
    std::string pixelShaderGl;  // "pshader_gl"
    std::string vertexShaderGl; // "vshader_gl"
};

// A pixel shader an element draws its image through, with the constants its ".shader"
// description lists (fixed numbers, a running time, a random number, the pointer).
//
// The element owns its shader (a copy of an element gets its own, `copy`). `load` may run off
// the main thread: the GL program then compiles when first used, and a program that fails to
// compile there is logged once and the element draws plain. `begin` binds the shader for the
// draws that follow and sets every constant; `end` unbinds it, and must follow every `begin`.
class HoShader {
public:
    // One constant register each.
    static constexpr int kMaxParams = 16;

    HoShader();
    ~HoShader();
    HoShader(const HoShader&) = delete;
    HoShader& operator=(const HoShader&) = delete;

    // Reads the description at `path` (through the file layer) and loads its GL pixel shader.
    // False when the shader is not usable: a missing file or no "pshader_gl" logs "Cannot parse
    // shader" and the path; a GL file that cannot be read or compiled is logged by the kit.
    bool load(const std::string& path);
    // Reads a description text into the description and parameters (no file, no GL). True when
    // it names a GL pixel shader. `source` names the text in log lines.
    bool parse(const char* text, const std::string& source);
    // A new shader of the same description, its constants starting afresh; null when the
    // description no longer loads.
    std::unique_ptr<HoShader> copy() const;

    void begin();
    void end();
    // One step of `dt` seconds (0.01 per tick); `pointer` is the pointer position (x, y), null
    // without a content set.
    void update(float dt, const float* pointer = nullptr);

    KPixelShader* getPixelShader() const { return pixelShader_.get(); }
    const HoShaderDescription& getDescription() const { return description_; }
    const std::string& getPath() const { return path_; }
    int paramCount() const { return int(params_.size()); }
    HoShaderParam* param(int index) const;

    bool enabled = true; // begin and end do nothing while false

private:
    void parseParam(const char* line, const std::string& source);

    std::unique_ptr<KPixelShader> pixelShader_;
    HoShaderDescription description_;
    std::vector<std::unique_ptr<HoShaderParam>> params_;
    std::string path_;
};
