#pragma once

#include <memory>
#include <string>

class KPixelShader;

// One constant of a shader program: each bind sets constant register `registerIndex` to four
// floats. The shader owns its parameters.
class HoShaderParam {
public:
    HoShaderParam(int registerIndex, std::string name) : registerIndex(registerIndex), name(std::move(name)) {}
    virtual ~HoShaderParam() = default;

    // One step of `dt` seconds; `pointer` is the pointer position (x, y), null without a content set.
    virtual void update(float /*dt*/, const float* /*pointer*/) {}
    virtual void apply(KPixelShader& shader) = 0;

    // Made from a ".shader" line: kind "float", "float2", "float4", "pointer", "random" or "time"
    // with `count` values (missing ones count as -1, a missing time speed as 1). Null for
    // another kind.
    static std::unique_ptr<HoShaderParam> make(const std::string& kind, int registerIndex, std::string name,
                                               const float* values, int count);

    const int registerIndex;
    const std::string name; // only GL programs could use it; kept as written
};

// (value, 0, 0, 0)
class HoShaderParamFloat : public HoShaderParam {
public:
    HoShaderParamFloat(int registerIndex, std::string name, float value)
        : HoShaderParam(registerIndex, std::move(name)), value(value) {}
    void apply(KPixelShader& shader) override;

    float value;
};

// A running time: (value, 0, 0, 0), value growing by speed x dt from 0.
class HoShaderParamTime : public HoShaderParamFloat {
public:
    HoShaderParamTime(int registerIndex, std::string name, float speed)
        : HoShaderParamFloat(registerIndex, std::move(name), 0), speed(speed) {}
    void update(float dt, const float* pointer) override;

    float speed;
};

// (first, second, 0, 0)
class HoShaderParamFloat2 : public HoShaderParam {
public:
    HoShaderParamFloat2(int registerIndex, std::string name, float first, float second)
        : HoShaderParam(registerIndex, std::move(name)), first(first), second(second) {}
    void apply(KPixelShader& shader) override;

    float first;
    float second;
};

// (low + r x (high - low), 0, 0, 0) with a new r in [0, 1) at every bind; first and second are
// low and high.
class HoShaderParamRandom : public HoShaderParamFloat2 {
public:
    using HoShaderParamFloat2::HoShaderParamFloat2;
    void apply(KPixelShader& shader) override;
};

// The pointer position (x, y, 0, 0), taken at every step while a content set exists.
class HoShaderParamPointer : public HoShaderParamFloat2 {
public:
    HoShaderParamPointer(int registerIndex, std::string name) : HoShaderParamFloat2(registerIndex, std::move(name), 0, 0) {}
    void update(float dt, const float* pointer) override;
};

// (a, b, c, d)
class HoShaderParamFloat4 : public HoShaderParam {
public:
    HoShaderParamFloat4(int registerIndex, std::string name, const float values[4])
        : HoShaderParam(registerIndex, std::move(name)), values{values[0], values[1], values[2], values[3]} {}
    void apply(KPixelShader& shader) override;

    float values[4];
};
