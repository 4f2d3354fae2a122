#pragma once

#include <string>

// A GLSL 3.30 fragment program used in place of the built-in one while it is the renderer's
// current pixel shader (KRenderer::setPixelShader). Its interface:
//
//     in vec2 texCoord;       // 0..1 in the drawn graphic
//     in vec4 vertexColor;    // the draw colour
//     in vec2 maskCoord;      // 0..1 in the mask graphic of masked draws
//     uniform sampler2D image;
//     uniform vec4 c[16];     // constants set by register
//     out vec4 fragColor;
//
// A file without a "#version" line gets "#version 330 core" in front. A shader loaded on another
// thread keeps its source and compiles on the main thread when first used.
class KPixelShader {
public:
    static constexpr int kRegisters = 16;

    KPixelShader();
    ~KPixelShader();
    KPixelShader(const KPixelShader&) = delete;
    KPixelShader& operator=(const KPixelShader&) = delete;

    // Reads the file through the file layer; compiles it when called on the main thread.
    bool loadFile(const std::string& name);
    bool loadSource(const std::string& source, const std::string& name);

    // Constant register `index` (0..15) = (x, y, z, w); takes effect for later draws.
    void setConstant(int index, float x, float y, float z, float w);
    const float* getConstant(int index) const;

    // Used by the renderer: the program (compiled on first call), 0 when it does not compile.
    unsigned useProgram();

private:
    bool compile();

    std::string name_;
    std::string source_;
    unsigned program_ = 0;
    int constantsLocation_ = -1;
    bool failed_ = false;
    bool constantsDirty_ = true;
    float constants_[kRegisters][4] = {};
};
