// A match-3 board description made of the input's bytes, as a script would write it: the
// size, the kinds (flags, colour, drop chance, pictures or not), the fields (kinds and cell
// types, some of the wrong value kind) and the special kinds. The board must build, then
// survive a few hundred steps, presses and a reset, or refuse, and refuse again after a reset.
#include "FuzzSupport.h"

#include "Core/App/HoEngine.h"
#include "MiniGames/Match3Scene/HoScenesMatch3Effects.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using fuzz::Bytes;

// A value of the kind the next byte picks: a number (signed byte, or scaled up), text, an
// element or nothing.
void fillValue(Bytes& in, HoScene& scene, EValue& value) {
    const uint8_t kind = in.next();
    const int8_t number = int8_t(in.next());
    switch (kind % 8) {
    case 0:
        value.setNone();
        break;
    case 1:
        value.setText("x");
        break;
    case 2:
        value.setElement(scene.findElement("table"));
        break;
    case 3:
        value.setNumber(float(number) * 1000.0f);
        break;
    default:
        value.setNumber(float(number));
        break;
    }
}

EValue& property(HoScriptFunction* record, const char* name) {
    return record->properties.findOrCreate(HoEngine::intern(name), true)->value;
}

void setArray(HoScriptContext& context, EValue& cell, const std::vector<HoScriptFunction*>& items) {
    EValueArray* array = context.newArray();
    for (size_t i = 0; i < items.size(); ++i) {
        EValue* item = context.newItemCell(*array, int(i));
        item->setFunction(items[i]);
    }
    cell.setArray(array);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    fuzz::trigTables();
    Bytes in(data, size);
    HoScenesMatch3 scene(nullptr);
    HoScriptContext& context = *scene.scriptContext();
    ESceneElement* table = scene.newElement(HoEngine::intern("table"));
    table->baseWidth = float(in.next());
    table->baseHeight = float(in.next());
    table->x.setNumber(100);
    table->y.setNumber(100);
    table->angle.setNumber(float(in.next()));
    HoScriptFunction* props = context.findOrCreateFunction(HoEngine::intern("props"));
    property(props, "created").setNumber(1);
    property(props, "table").setElement(table);
    const int columns = in.next() % 12, rows = in.next() % 12;
    property(props, "cols").setNumber(float(columns));
    property(props, "rows").setNumber(float(rows));
    fillValue(in, scene, property(props, "movingSpeed"));
    fillValue(in, scene, property(props, "hintTime"));
    std::vector<HoScriptFunction*> kinds;
    const int kindCount = in.next() % 12;
    for (int i = 0; i < kindCount; ++i) {
        HoScriptFunction* kind = context.findOrCreateFunction(HoEngine::intern(("kind" + std::to_string(i)).c_str()));
        ESceneElement* picture = scene.newElement(HoEngine::intern(("k" + std::to_string(i)).c_str()));
        picture->baseWidth = picture->baseHeight = float(in.next() % 16);
        property(kind, "background").setElement(picture);
        fillValue(in, scene, property(kind, "foreground"));
        property(kind, "color").setNumber(float(in.next() % 4));
        static const uint32_t flags[] = {0, 0, 0x1, 0x2, 0x4, 0x10, 0x20, 0x40, 0x100, 0x30, 0x60, 0};
        property(kind, "type").setNumber(float(flags[in.next() % 12]));
        fillValue(in, scene, property(kind, "drop_chance"));
        if (in.next() % 16 == 0)
            kind->properties.clear(); // a kind without its properties
        kinds.push_back(kind);
    }
    setArray(context, property(props, "figures"), kinds);
    std::vector<HoScriptFunction*> fields;
    const int fieldCount = columns * rows + (in.next() % 8 == 0 ? 1 : 0);
    for (int i = 0; i < fieldCount; ++i) {
        HoScriptFunction* field = context.findOrCreateFunction(HoEngine::intern(("f" + std::to_string(i % 16)).c_str()));
        fillValue(in, scene, property(field, "figure"));
        property(field, "bottom").setNumber(-1);
        property(field, "top").setNumber(float(int(in.next() % 4) - 1));
        property(field, "type").setNumber(float(in.next() % 8));
        fields.push_back(field);
    }
    setArray(context, property(props, "fields"), fields);
    for (const char* name : {"effectThunderbolt", "effectSelection", "effectExplosion", "hintSpecial", "tutorial1",
                             "tutorial2", "tutorial3"})
        fillValue(in, scene, property(props, name));
    EValue value;
    value.setFunction(props);
    scene.findOrCreateVariable("#mg_match3Properties")->value->assign(&value);
    for (int tick = 0; tick < 300; ++tick) {
        scene.tick();
        scene.stepBoardEffects();
        if (tick % 40 == 20 && scene.built()) {
            scene.findHintFigure();
            if (scene.cellCount() > 0) {
                Match3Cell& cell = scene.cells()[in.next() % scene.cellCount()];
                if (cell.occupied && cell.figure)
                    scene.destroyFigure(cell.figure, in.next() % 2 == 0, 16);
            }
        }
        if (tick == 250)
            scene.reset(in.done() ? nullptr : &value);
        if (tick == 3 && !scene.built()) {
            // A board that did not build tries again every tick with the same description: the
            // reset and a few ticks after it reach what the rest of the run would.
            scene.reset(in.done() ? nullptr : &value);
            scene.tick();
            scene.tick();
            break;
        }
    }
    return 0;
}
