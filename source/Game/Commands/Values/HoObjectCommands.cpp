#include "Game/Commands/Values/HoObjectCommands.h"

#include "Core/App/HoEngine.h"
#include "Game/Commands/HoCommandArguments.h"
#include "Script/Objects/HoScriptObject.h"

#include <atomic>
#include <string>

using namespace HoCommandArguments;

namespace HoObjectCommands {

namespace {

HoScriptObject* objectAt(HoScriptContext& context, const HoScriptCommand& command, int position) {
    const EValue* value = read(context, command, position);
    return value ? value->asObject() : nullptr;
}

// The store name at a position: a text, or the text form of another value; empty for none.
std::string storeNameAt(HoScriptContext& context, const HoScriptCommand& command, int position) {
    const EValue* value = read(context, command, position);
    if (!value || value->isNone())
        return {};
    return value->text() ? value->text() : value->toText();
}

// The number 1 at a position picks the current scene's folder; anything else the state folder.
std::string folderAt(HoScriptContext& context, const HoScriptCommand& command, int position) {
    return numberOr(read(context, command, position), 0) == 1 ? context.scene()->scriptFolder() : "";
}

} // namespace

void cmdNewObject(HoScriptContext& context, HoScriptCommand& command) {
    EValue* target = read(context, command, 0);
    HoScriptObject* object = target ? context.createAnonymousObject() : nullptr;
    if (object)
        target->setObject(object);
}

void cmdResetObj(HoScriptContext& context, HoScriptCommand& command) {
    if (HoScriptObject* object = objectAt(context, command, 0))
        object->reset();
}

void cmdStoreToObj(HoScriptContext& context, HoScriptCommand& command) {
    HoScriptObject* object = objectAt(context, command, 0);
    std::string name = storeNameAt(context, command, 1);
    if (object && !name.empty())
        object->loadFromStore(name.c_str(), folderAt(context, command, 2).c_str());
}

void cmdObjToStore(HoScriptContext& context, HoScriptCommand& command) {
    HoScriptObject* object = objectAt(context, command, 0);
    std::string name = storeNameAt(context, command, 1);
    if (object && !name.empty())
        object->requestSave(name.c_str(), folderAt(context, command, 3).c_str(),
                            numberOr(read(context, command, 2), 0) == 1);
}

void cmdDump(HoScriptContext& context, HoScriptCommand& command) {
    HoScriptObject* object = objectAt(context, command, 0);
    HoEngine* engine = HoEngine::instance();
    if (!object || !engine)
        return;
    for (const std::string& line : object->dumpLines())
        engine->reportError(line.c_str());
}

void cmdHash(HoScriptContext& context, HoScriptCommand& command) {
    static std::atomic<unsigned long long> counter{0};
    EValue* target = write(context, command, 0);
    if (!target)
        return;
    // The count starts over with each run, while a loaded save makes its dictionaries again
    // under their old names: a name already taken would join the new one to a loaded one.
    std::string name;
    do
        name = "__hash__" + std::to_string(counter++);
    while (context.findFunction(name.c_str()));
    if (HoScriptFunction* function = context.findOrCreateFunction(name.c_str()))
        target->setFunction(function);
}

} // namespace HoObjectCommands
