// Run-time resolution: the cell a compiled parameter denotes, for reading or writing.
#include "Core/Base/Text/ENumbers.h"
#include "Core/Base/Names/HoNames.h"
#include "Script/HoScriptHost.h"
#include "Script/HoScriptScene.h"
#include "Script/Runtime/HoScriptContext.h"

#include <cstring>
#include <string>

namespace {

// A variable whose arrays live in the game scene: "##name" and profile variables "#&name".
bool gameWideArrayOwner(const EValue& base) {
    const HoScriptVariable* variable = base.asVariable();
    const char* name = variable ? variable->name : nullptr;
    // The prefix needs at least one more character: "##a" is game-wide, a bare "##" is not.
    return name && std::strlen(name) > 2 && name[0] == '#' && (name[1] == '#' || name[1] == '&');
}

// A member of a function, task or signal: a built-in one, else a named property (made when
// writing).
template <class Record>
EValue* recordMember(Record* record, const char* member, bool create) {
    if (!record)
        return nullptr;
    if (EValue* found = record->getMember(member))
        return found;
    ENamedValue* value = record->properties.findOrCreate(member, create);
    return value ? &value->value : nullptr;
}

const char* sceneObjectWord(EValueKind selected) {
    switch (selected) {
    case vtElement:
        return "element";
    case vtGroup:
        return "group";
    case vtFunction:
        return "function";
    case vtTask:
        return "task";
    case vtSignal:
        return "signal";
    default:
        return "variable";
    }
}

} // namespace

// Follows the parameter by its kind and comes back here, through the helpers, for the base, index,
// scene or name inside it. Those inner parts are resolved for reading even when the outer cell is
// to be written. Null means there is no such cell.
EValue* HoScriptContext::resolveValue(const EValue* parameter, HoResolveMode mode) {
    if (!parameter)
        return nullptr;
    switch (parameter->kind()) {
    case vtVariable: {
        HoScriptVariable* variable = parameter->asVariable();
        return variable ? variable->value : nullptr;
    }
    case vtIndexing:
        return resolveIndexing(parameter->asIndexing(), mode);
    case vtProperty:
        return resolveProperty(parameter->asProperty(), mode);
    case vtSceneObject:
        return resolveSceneObject(parameter->asSceneObject());
    case vtObject: {
        HoScriptObject* object = parameter->asObject();
        if (!object)
            return nullptr;
        if (mode == kResolveRead)
            return &object->referenceValue;
        // Writing goes to the object's own value and leaves referenceValue alone, so reading the
        // object still gives the object after a script assigns to it. An own value that is still
        // empty first gets the object itself, so a writer that looks before changing it finds
        // that.
        if (object->ownValue.isNone())
            object->ownValue.setObject(object);
        return &object->ownValue;
    }
    default:
        // A literal is its own cell. The const is cast away to fit the return type: a cell got for
        // reading must not be written, and a literal asked for writing gives null.
        return mode == kResolveRead ? const_cast<EValue*>(parameter) : nullptr;
    }
}

// Pairs the cell with the stamp of the lifetime that governs its memory. An unresolved parameter
// gives an empty position, and no lifetime is looked for.
EValuePosition HoScriptContext::resolveCell(const EValue* parameter, HoResolveMode mode) {
    EValue* cell = resolveValue(parameter, mode);
    return cell ? EValuePosition(cell, cellLifetime(*parameter, cell)) : EValuePosition();
}

// Finds the stamp by resolving the holder of the cell once more, for reading, so it must run while
// the parameter still resolves to that cell. Where no owner is known, this context's lifetime
// stands in.
uint32_t HoScriptContext::cellLifetime(const EValue& parameter, const EValue* cell) {
    switch (parameter.kind()) {
    case vtVariable: {
        const HoScriptVariable* variable = parameter.asVariable();
        return variable && variable->owner ? variable->owner->lifetime() : lifetime_;
    }
    case vtSceneObject: {
        const EValueSceneObject* reference = parameter.asSceneObject();
        if (reference->found.names(cell))
            return reference->found.stamp();
        HoScriptContext* owner = contextOf(resolveValue(&reference->scene, kResolveRead));
        return owner ? owner->lifetime() : lifetime_;
    }
    case vtIndexing: {
        // The position that holds the cell knows how long the cell's memory lives.
        const EValue* base = resolveValue(&parameter.asIndexing()->base, kResolveRead);
        if (const EValueArray* array = base ? base->asArray() : nullptr)
            for (const EValuePosition& position : *array)
                if (position.names(cell))
                    return position.stamp();
        return lifetime_;
    }
    case vtProperty: {
        // A member lives in its holder: a scene's (its camera's cells) as long as its context,
        // any other's (an element, a record, an object, an item) as long as the holder.
        const EValue* holder = resolveValue(&parameter.asProperty()->base, kResolveRead);
        if (HoScriptContext* sceneContext = contextOf(holder))
            return sceneContext->lifetime();
        return holder ? holder->lifetime() : lifetime_;
    }
    case vtObject: {
        const HoScriptObject* object = parameter.asObject();
        return object && object->owner ? object->owner->lifetime() : lifetime_;
    }
    default:
        return ELifetimes::kForever;
    }
}

// Reading makes no array and no item. Writing makes what is missing: a cell that holds the number
// 7, written at item 3, loses the 7, becomes an array and gets a cell for item 3.
EValue* HoScriptContext::arrayCell(EValue* cell, int item, HoResolveMode mode, HoScriptContext* owner) {
    if (item < 0)
        return nullptr;
    if (item > HoScriptContext::kMaxArrayItem) {
        if (mode == kResolveWrite)
            reportError("Array index out of range: " + std::to_string(item));
        return nullptr;
    }
    if (mode == kResolveRead)
        return arrayItem(cell->asArray(), item);
    // The array must come from the context that owns the cell, as one from the running context
    // could end before a cell in another scene does.
    if (!cell->asArray())
        cell->setArray(owner->newArray());
    EValueArray* array = cell->asArray();
    EValue* found = arrayItem(array, item);
    return found ? found : owner->newItemCell(*array, item);
}

EValue* HoScriptContext::resolveIndexing(const EValueIndexing* indexing, HoResolveMode mode) {
    if (!indexing)
        return nullptr;
    const EValue* first = resolveValue(&indexing->first, kResolveRead);
    const EValue* second = indexing->second ? resolveValue(indexing->second, kResolveRead) : nullptr;
    int64_t number = roundToInt(EValue::readNumber(first));
    // Two index parts are read as tens and ones: 2 and 5 give item 25. The sign is tested on the
    // combined number, not on each part.
    if (indexing->second)
        number = number * 10 + roundToInt(EValue::readNumber(second));
    if (number < 0)
        return nullptr;
    // Capped one past the limit before narrowing to int, so that a huge number fails arrayCell's
    // range test instead of wrapping round to a valid item.
    int item = number > HoScriptContext::kMaxArrayItem ? HoScriptContext::kMaxArrayItem + 1 : static_cast<int>(number);

    if (EValue* cell = resolveValue(&indexing->base, kResolveRead))
        return arrayCell(cell, item, mode, mode == kResolveWrite ? arrayOwner(indexing->base) : this);
    // A script object's member that does not exist yet becomes an array when written.
    const EValueProperty* property = indexing->base.asProperty();
    if (mode != kResolveWrite || !property)
        return nullptr;
    EValue* ownerValue = resolveValue(&property->base, kResolveRead);
    HoScriptObject* object = ownerValue ? ownerValue->asObject() : nullptr;
    ENamedValue* member = object ? object->getMember(property->member, true) : nullptr;
    return member ? arrayCell(&member->value, item, mode, object->owner ? object->owner : this) : nullptr;
}

// Picks the context that a new array or item is taken from, so that it lives as long as what holds
// it. The prefix is tested first: "##list" goes to the game's context whatever owner its variable
// names, while "list" goes to its variable's owner.
HoScriptContext* HoScriptContext::arrayOwner(const EValue& base) {
    if (gameWideArrayOwner(base))
        return game();
    if (const HoScriptVariable* variable = base.asVariable())
        return variable->owner ? variable->owner : this;
    if (const EValueSceneObject* reference = base.asSceneObject()) {
        HoScriptContext* owner = contextOf(resolveValue(&reference->scene, kResolveRead));
        return owner ? owner : this;
    }
    if (const EValueProperty* property = base.asProperty()) {
        const EValue* holder = resolveValue(&property->base, kResolveRead);
        const HoScriptObject* object = holder ? holder->asObject() : nullptr;
        if (object && object->owner)
            return object->owner;
    }
    return this;
}

// The holder is resolved for reading, so in a chain a.b.c a write can create the member c but not
// b.
EValue* HoScriptContext::resolveProperty(const EValueProperty* property, HoResolveMode mode) {
    if (!property)
        return nullptr;
    EValue* owner = resolveValue(&property->base, kResolveRead);
    if (!owner)
        return nullptr;
    const char* member = property->member;
    const bool create = mode == kResolveWrite;
    switch (owner->kind()) {
    case vtElement:
        return owner->asElement() ? scene_->elementMember(owner->asElement(), member, create) : nullptr;
    case vtScene: {
        HoScriptScene* scene = host_ ? host_->scriptSceneOf(owner->asScene()) : nullptr;
        // Without a host, or with one that does not know the scene, this context can still answer
        // for its own scene.
        if (!scene && owner->asScene() == scene_->scriptScene())
            scene = scene_;
        return scene ? scene->sceneMember(member, create) : nullptr;
    }
    case vtInventoryItem:
        return host_ && owner->asInventoryItem() ? host_->itemMember(owner->asInventoryItem(), member, create)
                                                 : nullptr;
    case vtFunction:
        return recordMember(owner->asFunction(), member, create);
    case vtTask:
        return recordMember(owner->asTask(), member, create);
    case vtSignal:
        return recordMember(owner->asSignal(), member, create);
    case vtObject: {
        HoScriptObject* object = owner->asObject();
        ENamedValue* found = object ? object->getMember(member, create) : nullptr;
        return found ? &found->value : nullptr;
    }
    default:
        return nullptr;
    }
}

// True means the request was refused and reported, and the caller must give nothing.
bool HoScriptContext::refusesTornDown(HoScriptScene& owner, const char* what, const char* name, bool setsUp) {
    // A scene may reach its own objects during its teardown. The scene in state_->codeScene counts
    // as own too, unless the request sets something up.
    const bool own = &owner == scene_ || (&owner == state_->codeScene && !setsUp);
    if (own || !owner.scriptTearingDown())
        return false;
    const std::string scene = owner.scriptName() ? owner.scriptName() : "";
    reportUnresolved(std::string(what) + " " + (name ? name : "") + " of scene " + scene + " gives nothing here: " +
                     scene + " is being torn down, and nothing sets it up again before that is over");
    return true;
}

HoScriptContext* HoScriptContext::contextOf(const EValue* value) {
    HoScene* scene = value ? value->asScene() : nullptr;
    if (!scene)
        return nullptr;
    if (scene == scene_->scriptScene())
        return this;
    HoScriptScene* found = host_ ? host_->scriptSceneOf(scene) : nullptr;
    return found ? found->scriptContext() : nullptr;
}

// The order matters: the teardown test comes before the remembered cell, because that cell may be
// among those about to be freed, and the look-up by name comes last, as it may create what it
// looks for.
EValue* HoScriptContext::resolveSceneObject(const EValueSceneObject* reference) {
    if (!reference)
        return nullptr;
    HoScriptContext* owner = contextOf(resolveValue(&reference->scene, kResolveRead));
    // Neither the objects a teardown's clear is about to free nor a set-up inside it.
    if (owner && owner->scene_->scriptTearingDown()) {
        const EValue* nameValue = resolveValue(&reference->name, kResolveRead);
        if (refusesTornDown(*owner->scene_, sceneObjectWord(reference->selected),
                            nameValue ? nameValue->text() : nullptr))
            return nullptr;
    }
    // Another scene's name seen before, while that scene has not been cleared since.
    if (EValue* cell = reference->found.get()) {
        // The remembered cell bypasses findSceneObject, which touches the element it finds, so the
        // touch is made here.
        if (ESceneElement* element = reference->selected == vtElement ? cell->asElement() : nullptr)
            scene_->touchElement(element);
        return cell;
    }
    // A scene given as fixed text is reported, once per reference, because its name cannot change;
    // a scene that comes from any other kind of value fails silently.
    if (!owner && reference->scene.kind() == vtText && !reference->told) {
        reference->told = true;
        reportUnresolved(std::string("scene ") + reference->scene.text() + " does not exist");
    }
    const EValue* nameValue = resolveValue(&reference->name, kResolveRead);
    const char* name = nameValue ? nameValue->text() : nullptr;
    if (!owner || !name)
        return nullptr;
    EValue* cell = findSceneObject(*owner, reference->selected, name);
    // Other references are neither remembered nor reported here, so their name is read and looked
    // up again at each use.
    if (reference->byName) {
        // The owner's lifetime goes with the cell, so clearing that scene ends the memory and the
        // name is looked up afresh.
        if (cell)
            reference->found = EWeak<EValue>(cell, owner->lifetime());
        else if ((reference->selected == vtElement || reference->selected == vtGroup) && !reference->told) {
            reference->told = true;
            reportUnresolved(std::string(reference->selected == vtElement ? "element " : "group ") + name +
                                 " is not in the scene " +
                                 (owner->scene_->scriptName() ? owner->scene_->scriptName() : ""),
                             owner->scene_->elementsCause());
        }
    }
    return cell;
}

// Elements and groups must already exist, while functions, tasks, signals and variables are made
// when missing. Looking up one of those, even for reading, can therefore add to the other scene's
// context.
EValue* HoScriptContext::findSceneObject(HoScriptContext& owner, EValueKind selected, const char* name) {
    HoScriptScene* scene = owner.scene_;
    switch (selected) {
    case vtElement: {
        const char* interned = gameNames().findName(name);
        ESceneElement* element = interned ? scene->findScriptElement(interned) : nullptr;
        if (!element)
            return nullptr;
        scene->touchElement(element);
        return scene->elementValue(element);
    }
    case vtGroup: {
        const char* interned = gameNames().findName(name);
        ESceneGroup* group = interned ? scene->findScriptGroup(interned) : nullptr;
        return group ? scene->groupValue(group) : nullptr;
    }
    case vtFunction:
        // The cell is the record's own selfValue, so naming a function before its scene declares
        // it still gives a cell.
        return &owner.findOrCreateFunction(name)->selfValue;
    case vtTask:
        return &owner.findOrCreateTask(name)->selfValue;
    case vtSignal:
        return &owner.findOrCreateSignal(name)->selfValue;
    case vtVariable: {
        HoScriptVariable* variable = owner.findOrCreateVariable(name);
        return variable ? variable->value : nullptr;
    }
    default:
        return nullptr;
    }
}
