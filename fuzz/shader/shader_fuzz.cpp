// The ".shader" description reader over arbitrary bytes: parsing never reads past the text nor
// sets a register outside the program's sixteen.
#include "SceneObjects/Drawing/HoShader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    HoShader shader;
    shader.parse(text.c_str(), "fuzz.shader");
    if (shader.paramCount() > HoShader::kMaxParams)
        std::abort();
    for (int i = 0; i < shader.paramCount(); ++i)
        if (shader.param(i)->registerIndex != i)
            std::abort();
    return 0;
}
