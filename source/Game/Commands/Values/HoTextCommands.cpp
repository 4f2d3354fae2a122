#include "Game/Commands/Values/HoTextCommands.h"

#include "Core/App/HoEngine.h"
#include "Game/Commands/HoCommandArguments.h"

#include <algorithm>

using namespace HoCommandArguments;

namespace HoTextCommands {

const std::string& joinParameters(HoScriptContext& context, const HoScriptCommand& command, int first, int last,
                                  bool separated) {
    // Room for a long line from the start: a first longer print in play would grow it.
    thread_local std::string buffer = [] {
        std::string room;
        room.reserve(256);
        return room;
    }();
    buffer.clear();
    // The statement gives parameters up to its last written one ("?x" leaves a gap before it).
    int end = std::min(last, command.parameterCount() - 1);
    while (end >= first && command.parameters[end].isNone())
        --end;
    for (int i = first; i <= end; ++i) {
        if (separated && i > first)
            buffer += ' ';
        // Nothing for a gap or a parameter that does not resolve (its blank is still written);
        // an empty value writes its text form "?", so a script sees what it printed.
        if (command.parameters[i].isNone())
            continue;
        if (const EValue* value = read(context, command, i))
            value->appendText(buffer);
    }
    return buffer;
}

void cmdPrint(HoScriptContext& context, HoScriptCommand& command) {
    const std::string& text = joinParameters(context, command, 0, 7, true);
    if (HoEngine* engine = HoEngine::instance())
        engine->reportError(text.c_str());
}

void cmdSetText(HoScriptContext& context, HoScriptCommand& command) {
    EValue* target = write(context, command, 0);
    if (!target)
        return;
    target->setText(HoEngine::intern(joinParameters(context, command, 1, 8, false).c_str()));
}

} // namespace HoTextCommands
