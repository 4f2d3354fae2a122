// Feeds arbitrary bytes to the game-wide look at script variables, as two files of one game.
#include "FuzzSupport.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Script/Language/HoScriptVariableCheck.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    HoAuthorReport::reset();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t half = text.size() / 2;
    HoScriptVariableCheck check;
    check.addScript("data/scripts/first.script", text.substr(0, half));
    check.addScript("data/scripts/second.script", text.substr(half));
    check.report([](std::string_view name) { return name == "##content_name"; });
    return 0;
}
