#pragma once

#include <string>

// The renderer's GLSL programs: one vertex stage shared by every program (built-in or a pixel
// shader's), and the built-in fragment stages.
namespace render {

enum class BuiltInProgram { Plain, Masked, PlainPremultiplied, MaskedPremultiplied, Untinted };

// The fragment source of a built-in program, version line included.
std::string builtInSource(BuiltInProgram program);

// Links a fragment source with the shared vertex stage; failures are logged and give 0. The
// program is left bound, its "image" sampler on unit 0 and "mask" on unit 1.
unsigned linkWithVertexStage(const char* fragmentSource, const char* name);

} // namespace render
