/*
 * Creates shader constants from a kind word with its numbers and writes each one to its own
 * register. The time and pointer kinds change their stored numbers in update(), the random kind
 * picks its number in apply(), and the rest send what they were made with.
 */
#include "SceneObjects/Drawing/HoShaderParam.h"

#include "Core/App/HoEngine.h"
#include "Platform/Graphics/KPixelShader.h"

std::unique_ptr<HoShaderParam> HoShaderParam::make(const std::string& kind, int registerIndex, std::string name,
                                                   const float* values, int count) {
    // Fills in for numbers the line left out: "float2 a=3" becomes (3, -1).
    auto value = [&](int i, float missing) { return i < count ? values[i] : missing; };
    if (kind == "float")
        return std::make_unique<HoShaderParamFloat>(registerIndex, std::move(name), value(0, -1));
    if (kind == "float2")
        return std::make_unique<HoShaderParamFloat2>(registerIndex, std::move(name), value(0, -1), value(1, -1));
    if (kind == "float4") {
        const float four[4] = {value(0, -1), value(1, -1), value(2, -1), value(3, -1)};
        return std::make_unique<HoShaderParamFloat4>(registerIndex, std::move(name), four);
    }
    if (kind == "pointer")
        return std::make_unique<HoShaderParamPointer>(registerIndex, std::move(name));
    if (kind == "random")
        return std::make_unique<HoShaderParamRandom>(registerIndex, std::move(name), value(0, -1), value(1, -1));
    if (kind == "time")
        return std::make_unique<HoShaderParamTime>(registerIndex, std::move(name), value(0, 1));
    return nullptr;
}

void HoShaderParamFloat::apply(KPixelShader& shader) { shader.setConstant(registerIndex, value, 0, 0, 0); }

// With speed 2 and a dt of 0.01, each step adds 0.02.
void HoShaderParamTime::update(float dt, const float*) { value += speed * dt; }

void HoShaderParamFloat2::apply(KPixelShader& shader) { shader.setConstant(registerIndex, first, second, 0, 0); }

// The result is not stored, so every bind differs; limits 2 and 5 with a draw of 0.5 send 3.5.
void HoShaderParamRandom::apply(KPixelShader& shader) {
    shader.setConstant(registerIndex, first + randomUnitFloat() * (second - first), 0, 0, 0);
}

// Without a pointer the last known position stays.
void HoShaderParamPointer::update(float, const float* pointer) {
    if (!pointer)
        return;
    first = pointer[0];
    second = pointer[1];
}

void HoShaderParamFloat4::apply(KPixelShader& shader) {
    shader.setConstant(registerIndex, values[0], values[1], values[2], values[3]);
}
