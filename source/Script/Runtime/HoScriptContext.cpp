/*
 * Builds and tears down one scene's script context and hands out its named records. Lookups intern
 * the name, search a table by it and, on a miss, allocate from a pool and append, so a name keeps
 * one record for the context's life. Value cells come from the scene's pool instead, which lets a
 * variable and an array item share one. The current task and block sit in a state that contexts of
 * the same host share. Closures that cross contexts are tracked here so that none outlives the
 * task it points at.
 */
#include "Script/Runtime/HoScriptContext.h"

#include "Core/App/HoEngine.h"
#include "Core/Base/Names/HoNames.h"
#include "Platform/System/KRandom.h"
#include "Script/HoScriptHost.h"
#include "Script/HoScriptScene.h"
#include "Script/Language/HoScriptCommand.h"
#include "Script/Language/HoScriptCommandDescription.h"
#include "Script/Saves/HoScriptReferenceLink.h"
#include "Script/Saves/HoScriptValueNames.h"

#include <cassert>
#include <cstring>
#include <string>

namespace {

constexpr int kVariableGrowStep = 50;
constexpr int kFunctionGrowStep = 50;
constexpr int kTaskGrowStep = 50;
constexpr int kSignalGrowStep = 10;
constexpr int kObjectGrowStep = 10;

} // namespace

HoScriptContext::HoScriptContext(HoScriptHost* host, HoScriptScene* scene)
    : host_(host), scene_(scene), lifetime_(scene ? scene->scriptLifetime() : ELifetimes::kForever) {
    assert(scene);
    installScriptValueNames();
    // With a host, its contexts see the same current task and block; without one, this context
    // uses its own.
    state_ = host ? &host->scriptState() : &ownState_;
    variables_.setGrowStep(kVariableGrowStep);
    functions_.setGrowStep(kFunctionGrowStep);
    tasks_.setGrowStep(kTaskGrowStep);
    signals_.setGrowStep(kSignalGrowStep);
    objects_.setGrowStep(kObjectGrowStep);
    // Set before "#scene" is made below, because that variable uses this very cell instead of a
    // pool cell.
    sceneValue.setScene(scene->scriptScene());
    if (EArray<HoScriptReferenceLink*, 0>* links = scene->referenceLinks())
        links->deleteAll();
    topBlock_ = newBlock();
    findOrCreateVariable("#scene", &sceneValue);
    onEscape_ = findOrCreateFunction("on_escape");
    onDummyClick_ = findOrCreateFunction("on_dummy_click");
}

HoScriptContext::~HoScriptContext() {
    // Disarming removes closures from the pending lists of this context's tasks, so it has to
    // happen while the task pool still exists.
    dropForeignClosures();
    // Closures of this context held elsewhere share this flag and from now on refuse to run.
    liveness_->alive = false;
    for (EArray<HoScriptClosure*, 0>* list : {&delayed_, &waiting_}) {
        for (HoScriptClosure* closure : *list)
            if (closure)
                closure->forget();
        list->deleteAll();
    }
}

void HoScriptContext::trackForeignClosure(HoScriptClosure* closure) {
    closure->taskContext = this;
    foreignClosures_.append(closure);
}

void HoScriptContext::dropForeignClosures() {
    // Each pass takes the last entry, and disarm() removes it from this list, which is what ends
    // the loop.
    while (!foreignClosures_.isEmpty()) {
        HoScriptClosure* closure = foreignClosures_[foreignClosures_.count() - 1];
        // The owner is followed only while alive, as it may already be deleted. A closure listed
        // by a retired owner is just disarmed, and that owner's destructor deletes it.
        HoScriptContext* owner = closure->alive() ? closure->owner : nullptr;
        bool listed = false;
        if (owner)
            for (EArray<HoScriptClosure*, 0>* list : {&owner->delayed_, &owner->waiting_})
                if (list->indexOf(closure) >= 0) {
                    list->removeOrdered(closure);
                    // Entries after the removed one have shifted, so a finish under way must read
                    // the list again instead of trusting its indices.
                    ++owner->delayedLayout_;
                    listed = true;
                }
        // Disarming also takes it off this list.
        closure->disarm();
        // A closure found in neither list belongs to another holder, who still deletes it.
        if (listed)
            delete closure;
    }
}

void HoScriptContext::setCurrentTask(HoScriptTask* task) {
    state_->currentTask = task;
    // The cells live in the game scene, which outlives every other scene of the set; without
    // a game scene yet there is nothing to mirror into.
    HoScriptContext* owner = host_ ? host_->gameContext() : this;
    // Looked up once and cached in the state. Neither name starts with "%", so no current block is
    // needed.
    if (!state_->currentTaskCell && owner) {
        state_->currentTaskCell = owner->findOrCreateVariable("#@")->value;
        state_->currentTaskElementCell = owner->findOrCreateVariable("#$")->value;
    }
    if (!state_->currentTaskCell)
        return;
    // A null task clears both cells, so scripts don't keep seeing the previous task or its
    // element.
    state_->currentTaskCell->setTask(task);
    state_->currentTaskElementCell->setElement(task ? task->element.get() : nullptr);
}

HoScriptContext* HoScriptContext::game() {
    HoScriptContext* found = host_ ? host_->gameContext() : nullptr;
    return found ? found : this;
}

// When the variable already exists, a supplied cell is ignored and the existing one stays.
HoScriptVariable* HoScriptContext::findOrCreateVariable(const char* name, EValue* cell) {
    const char* interned = name ? gameNames().intern(name) : nullptr;
    if (!interned)
        return nullptr;
    ENamedArray<HoScriptVariable*>* table = &variables_;
    // Locals resolve only against the block current at the time of the call, so the same "%" name
    // can give different variables.
    if (interned[0] == '%') {
        HoScriptBlock* block = state_->currentBlock;
        if (!block || !block->locals)
            return nullptr;
        table = block->locals;
    }
    HoScriptVariable* variable = table->find(interned);
    // "score_03" is also item 3 of "score": the two share one cell, whichever came first.
    const int item = HoScriptVariable::arrayItemSuffix(interned);
    EValueArray* items = nullptr;
    if (item >= 0) {
        // Drops the three suffix characters: "score_03" gives "score", item 3. The call recurses,
        // so with "a_01_02" the base "a_01" is itself linked as item 1 of "a".
        std::string baseName(interned, std::strlen(interned) - 3);
        HoScriptVariable* base = findOrCreateVariable(baseName.c_str());
        if (base && base->value) {
            // A base holding anything but an array loses that value here.
            if (!base->value->asArray()) {
                // The array of a "##" base is taken from the game scene's context, so it does not
                // die with this one.
                HoScriptContext* owner = baseName.compare(0, 2, "##") == 0 ? game() : this;
                base->value->setArray(owner->newArray());
            }
            items = base->value->asArray();
        }
    }
    if (!variable) {
        variable = variablePool_.allocate();
        variable->name = interned;
        // If item 3 was written through the array first, a new "score_03" adopts that cell. A
        // supplied cell wins instead and replaces the item below.
        EValue* existing = items && !cell ? arrayItem(items, item) : nullptr;
        variable->value = cell ? cell : existing ? existing : newValueCell();
        variable->saved = 1;
        variable->owner = this;
        table->append(variable);
    }
    // A cell this context made or was given lives as long as this context's scene.
    if (items && variable->value != arrayItem(items, item))
        setArrayItem(*items, item, variable->value, lifetime_);
    return variable;
}

HoScriptVariable* HoScriptContext::findVariable(const char* name) const {
    const char* interned = name ? gameNames().findName(name) : nullptr;
    return interned ? variables_.find(interned) : nullptr;
}

HoScriptFunction* HoScriptContext::findFunction(const char* name) const {
    const char* interned = name ? gameNames().findName(name) : nullptr;
    return interned ? functions_.find(interned) : nullptr;
}

namespace {

// The record of that name in table, or a new one from pool set up by init and appended.
template <class T>
T* findOrMake(ENamedArray<T*>& table, EProducer<T>& pool, HoScriptContext* context, const char* name) {
    const char* interned = name ? gameNames().intern(name) : nullptr;
    // A null name skips the search, so each such call appends another unnamed record.
    if (interned)
        if (T* found = table.find(interned))
            return found;
    T* made = pool.allocate();
    made->init(context, interned);
    table.append(made);
    return made;
}

} // namespace

HoScriptFunction* HoScriptContext::findOrCreateFunction(const char* name) {
    return findOrMake(functions_, functionPool_, this, name);
}

HoScriptTask* HoScriptContext::findOrCreateTask(const char* name) {
    return findOrMake(tasks_, taskPool_, this, name);
}

HoScriptSignal* HoScriptContext::findOrCreateSignal(const char* name) {
    return findOrMake(signals_, signalPool_, this, name);
}

HoScriptObject* HoScriptContext::findOrCreateObject(const char* name) {
    // The generated name is never empty, so the anonymous path comes back here once and does not
    // loop.
    if (!name || !name[0])
        return createAnonymousObject();
    const char* interned = gameNames().intern(name);
    if (!interned) {
        reportError("Cannot create name for script object");
        return nullptr;
    }
    if (HoScriptObject* found = objects_.find(interned))
        return found;
    HoScriptObject* object = objectPool_.allocate();
    object->owner = this;
    object->name = interned;
    objects_.append(object);
    return object;
}

HoScriptObject* HoScriptContext::createAnonymousObject() {
    static const char kCharacters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The 15-bit generator is re-seeded with the time in seconds by scripts: names repeat, so
    // draw again until the name is free.
    for (;;) {
        // Eight draws from 62 characters (10 digits and 52 letters) follow the prefix.
        std::string name = "o_";
        for (int i = 0; i < 8; ++i)
            name += kCharacters[KRandom::rand() % 62];
        // findName does not intern, so rejected draws leave nothing in the name table. A name
        // known elsewhere but not used by an object here is still free.
        const char* known = gameNames().findName(name.c_str());
        if (!known || !objects_.find(known))
            return findOrCreateObject(name.c_str());
    }
}

void HoScriptContext::reportError(const std::string& message, const char* sourceName, int line) {
    std::string text;
    if (line >= 1) {
        text = "Error in script ";
        text += sourceName ? sourceName : "<console>";
        text += ", line " + std::to_string(line) + ": ";
    } else {
        text = "Error: ";
    }
    text += message;
    // Errors met while binding or running a statement have no line of their own: the log names
    // the statement's, so the author finds it.
    std::string logged = text;
    if (line < 1 && currentCommand && currentCommand->sourceName && currentCommand->line >= 1)
        logged = std::string("Error in script ") + currentCommand->sourceName + ", line " +
                 std::to_string(currentCommand->line) + ": " + message;
    // Set before the text is shown and even when neither a host nor an engine can show it.
    state_->scriptErrorFlag = true;
    if (host_) {
        host_->showLocatedScriptError(text.c_str(), logged.c_str());
    } else if (HoEngine* engine = HoEngine::instance()) {
        engine->reportScriptError(text.c_str(), logged.c_str());
    }
}

// The description must not be null: its signature length fixes how many parameters are allocated.
HoScriptCommand* HoScriptContext::newCommand(const HoScriptCommandDescription* description) {
    HoScriptCommand* command = commandPool_.allocate();
    command->description = description;
    command->parameters = parameterPool_.allocateArray(description->signatureLength);
    return command;
}

HoScriptBlock* HoScriptContext::newBlock() {
    return blockPool_.allocate();
}

HoScriptLocals* HoScriptContext::newLocals() {
    return localsPool_.allocate();
}

EValueArray* HoScriptContext::newArray() {
    EValueArray* array = arrayPool_.allocate();
    // Gives the array the scene's value pool, so item cells it makes itself live as long as the
    // scene's other cells.
    array->setMemory(lifetime_, &scene_->scriptValuePool());
    return array;
}

EValue* HoScriptContext::newValueCell() {
    return scene_->scriptValuePool().allocate();
}

EValue* HoScriptContext::newItemCell(EValueArray& array, int item) {
    // The array's own memory comes first, since a cell from this context could die before an array
    // of a longer-lived scene.
    if (EValue* own = array.newItemCell(item))
        return own;
    EValue* cell = newValueCell();
    setArrayItem(array, item, cell, lifetime_);
    return cell;
}

void HoScriptContext::reserveValueCells(int count) {
    scene_->scriptValuePool().reserve(count);
}

HoScriptTask* HoScriptContext::newTask() {
    return taskPool_.allocate();
}
