// Feeds arbitrary bytes to the script parser as a scene's script text.
#include "FuzzScriptScene.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Game/Commands/HoMainCommandTable.h"
#include "Script/Runtime/HoScriptContext.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HoMainCommandTable::registerOnce();
    // Each input's reports are its own: the told texts do not pile up over a run.
    HoAuthorReport::reset();
    std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::FuzzScriptScene scene;
    HoScriptContext context(nullptr, &scene);
    context.parseText(text.c_str(), context.topBlock(), "fuzz", false);
    return 0;
}
