/*
 * Lets script code run in tests without real scenes: in-memory scenes hold elements and groups, a
 * host owns those scenes with their contexts and ticks them, and a table of small commands acts on
 * signals, tasks and blocks. A command handler resolves its parameters through the context it is
 * given and leaves its result in values, in the shared state or in the global record list. A scene
 * is made first, then the context that points to it, and then the scene gets the context pointer
 * back; teardown runs the other way round.
 */
#include "ScriptHostFixture.h"

#include "Core/Base/Names/HoNames.h"
#include "Script/Language/HoScriptCommandDescription.h"
#include "Script/Language/HoScriptRegistry.h"

#include <cmath>
#include <filesystem>
#include <mutex>

namespace scripttest {

FakeScene::FakeScene(const char* name, const char* folder, uint32_t kinds, FakeScene* parent)
    : kinds_(kinds), name_(gameNames().intern(name)), folder_(gameNames().intern(folder)), parent_(parent) {}

// The scene owns the element through a unique_ptr, so the returned pointer and the one stored in
// the element's own value cell stay valid when elements_ grows. Duplicate names are not rejected;
// a lookup finds the one added first.
FakeElement* FakeScene::addElement(const char* name) {
    auto element = std::make_unique<FakeElement>();
    element->name = gameNames().intern(name);
    element->scene = this;
    element->self.setElement(opaque(element.get()));
    elements_.push_back(std::move(element));
    return elements_.back().get();
}

// The group borrows its members and does not own them, so they must live at least as long as the
// group is used.
FakeGroup* FakeScene::addGroup(const char* name, std::vector<FakeElement*> members) {
    auto group = std::make_unique<FakeGroup>();
    group->name = gameNames().intern(name);
    group->self.setGroup(opaque(group.get()));
    group->members = std::move(members);
    groups_.push_back(std::move(group));
    return groups_.back().get();
}

// Names are compared by pointer, not by text, so the caller must pass a name interned in the same
// name table; equal text at another address is not found.
ESceneElement* FakeScene::findScriptElement(const char* name) {
    for (auto& element : elements_)
        if (element->name == name)
            return opaque(element.get());
    return nullptr;
}

ESceneGroup* FakeScene::findScriptGroup(const char* name) {
    for (auto& group : groups_)
        if (group->name == name)
            return opaque(group.get());
    return nullptr;
}

EValue* FakeScene::sceneMember(const char* name, bool create) {
    ENamedValue* value = properties.findOrCreate(name, create);
    return value ? &value->value : nullptr;
}

// The element is marked as touched even when the member is only read or turns out not to exist.
EValue* FakeScene::elementMember(ESceneElement* element, const char* name, bool create) {
    FakeElement* target = fake(element);
    target->touched = true;
    ENamedValue* value = target->properties.findOrCreate(name, create);
    return value ? &value->value : nullptr;
}

void FakeScene::touchGroup(ESceneGroup* group) {
    for (FakeElement* member : reinterpret_cast<FakeGroup*>(group)->members)
        member->touched = true;
}

// The hooks belong to the value type, not to this object, and the destructor installs empty ones
// instead of those set before. Two overlapping objects would therefore lose their hooks as soon as
// one of them ends.
FakeElementNames::FakeElementNames() {
    EValueObjectNames names;
    names.name = [](const void* element) { return static_cast<const FakeElement*>(element)->name; };
    names.sceneName = [](const void* element) {
        return static_cast<const FakeElement*>(element)->scene->scriptName();
    };
    EValue::setObjectNames(vtElement, names);
}

FakeElementNames::~FakeElementNames() { EValue::setObjectNames(vtElement, EValueObjectNames()); }

// The game scene is kept outside scenes_, so findScriptScene() finds it, but context(), scene()
// and removeScene() do not.
FakeHost::FakeHost() {
    registerTestCommands();
    gameScene = std::make_unique<FakeScene>("game", "data");
    game = std::make_unique<HoScriptContext>(this, gameScene.get());
    gameScene->context = game.get();
}

// The first matching key wins. The text returned belongs to config and is valid until that entry
// changes.
const char* FakeHost::configText(const char* key) {
    for (const auto& [name, text] : config)
        if (name == key)
            return text.c_str();
    return nullptr;
}

// The contexts hold a pointer to this host, so they are destroyed here in the body, while its
// members and overrides can still be used. The game context goes last, after the scenes and
// profiles.
FakeHost::~FakeHost() {
    profiles_.clear();
    scenes_.clear();
    game.reset();
}

HoScriptScene* FakeHost::findScriptScene(const char* name) {
    // This check must come first, since a std::string cannot be built from null.
    if (!name)
        return nullptr;
    if (gameScene && std::string(name) == gameScene->scriptName())
        return gameScene.get();
    for (Entry& entry : scenes_)
        if (std::string(name) == entry.scene->scriptName())
            return entry.scene.get();
    return nullptr;
}

// The scene's context pointer is still null while the context is being constructed. Moving the
// entry into scenes_ moves just the two owning pointers, so the addresses they exchanged stay
// right.
HoScriptContext* FakeHost::addScene(const char* name, const char* folder, uint32_t kinds) {
    Entry entry;
    entry.scene = std::make_unique<FakeScene>(name, folder, kinds);
    entry.context = std::make_unique<HoScriptContext>(this, entry.scene.get());
    entry.scene->context = entry.context.get();
    scenes_.push_back(std::move(entry));
    return scenes_.back().context.get();
}

HoScriptContext* FakeHost::context(const char* name) {
    for (Entry& entry : scenes_)
        if (std::string(name) == entry.scene->scriptName())
            return entry.context.get();
    return nullptr;
}

FakeScene* FakeHost::scene(const char* name) {
    HoScriptContext* found = context(name);
    return found ? static_cast<FakeScene*>(found->scene()) : nullptr;
}

void FakeHost::removeScene(const char* name) {
    for (auto it = scenes_.begin(); it != scenes_.end(); ++it)
        if (std::string(name) == it->scene->scriptName()) {
            // The context must go before the erase. Erasing an entry that is not the last
            // move-assigns the next one over it, scene first, which would delete this scene while
            // its context still pointed to it.
            it->context.reset();
            scenes_.erase(it);
            return;
        }
}

void FakeHost::rebuildContext(const char* name) {
    for (Entry& entry : scenes_)
        if (std::string(name) == entry.scene->scriptName()) {
            // The old context is destroyed before the new one is made, so the two never share the
            // scene and its value pool. The loop does not stop at a match, so scenes with the same
            // name are all rebuilt.
            entry.context.reset();
            entry.context = std::make_unique<HoScriptContext>(this, entry.scene.get());
            entry.scene->context = entry.context.get();
        }
}

// Index counts from 1, and lower values are not allowed. Missing stores are made on the way:
// asking for index 3 with none present makes profile1, profile2 and profile3, and uses the last.
HoScriptVariable* FakeHost::profileVariable(int index, const char* name) {
    while (static_cast<int>(profiles_.size()) < index) {
        Entry entry;
        std::string storeName = "profile" + std::to_string(profiles_.size() + 1);
        entry.scene = std::make_unique<FakeScene>(storeName.c_str(), "data");
        entry.context = std::make_unique<HoScriptContext>(this, entry.scene.get());
        entry.scene->context = entry.context.get();
        profiles_.push_back(std::move(entry));
    }
    return profiles_[index - 1].context->findOrCreateVariable(name);
}

std::vector<std::string> FakeHost::takeErrors() {
    std::vector<std::string> taken;
    taken.swap(errors);
    return taken;
}

// Both are shared by all hosts in the process and no command resets them, so a test must clear the
// list and set the count itself.
std::vector<std::string> recorded;
int clicks = 0;

namespace {

void cmdNothing(HoScriptContext&, HoScriptCommand&) {}

void cmdRecord(HoScriptContext& context, HoScriptCommand& command) {
    recorded.push_back(parameterLine(context, command));
}

void cmdSet(HoScriptContext& context, HoScriptCommand& command) {
    EValue* target = context.resolveValue(&command.parameters[0], kResolveWrite);
    if (target)
        target->assign(context.resolveValue(&command.parameters[1], kResolveRead));
}

// Converts seconds to ticks of a hundredth, rounded to the nearest: 0.25 gives 25, and 0.004 gives
// 0.
int ticksOf(HoScriptContext& context, const HoScriptParameter& seconds) {
    float value = EValue::readNumber(context.resolveValue(&seconds, kResolveRead));
    return static_cast<int>(std::lround(value * 100));
}

// Parameter 0 is the time and parameter 1 the block. Without a closure nothing is scheduled or
// counted.
void schedule(HoScriptContext& context, HoScriptCommand& command, bool nonBlocking) {
    HoScriptClosure* closure = command.makeClosure(context, 1, nonBlocking);
    if (!closure)
        return;
    context.addDelayedClosure(closure, ticksOf(context, command.parameters[0]));
    // Only the blocking form counts as activity; the next FakeHost::tick() turns the count into
    // scriptBusy.
    if (!nonBlocking)
        ++context.state().activityCounter;
}

void cmdAfter(HoScriptContext& context, HoScriptCommand& command) { schedule(context, command, false); }
void cmdAfterFx(HoScriptContext& context, HoScriptCommand& command) { schedule(context, command, true); }

HoScriptSignal* signalOf(HoScriptContext& context, HoScriptCommand& command) {
    const EValue* value = context.resolveValue(&command.parameters[0], kResolveRead);
    return value ? value->asSignal() : nullptr;
}

// A time that rounds to at least one tick sets the delay; zero or less marks the signal as pending
// instead. So 0.25 sets a delay of 25, while 0.004 sets pending.
void cmdSignal(HoScriptContext& context, HoScriptCommand& command) {
    if (HoScriptSignal* signal = signalOf(context, command)) {
        int ticks = ticksOf(context, command.parameters[1]);
        if (ticks > 0)
            signal->delay = ticks;
        else
            signal->pending = 1;
    }
}

// The closure is made only once the signal is known, so a parameter that gives no signal leaves
// nothing behind.
void cmdWait(HoScriptContext& context, HoScriptCommand& command) {
    if (HoScriptSignal* signal = signalOf(context, command))
        context.addWaitingClosure(command.makeClosure(context, 1, false), signal);
}

// The signal must have fired and its active value must be above one half: 1 passes, 0.5 does not.
void cmdOn(HoScriptContext& context, HoScriptCommand& command) {
    HoScriptSignal* signal = signalOf(context, command);
    if (signal && signal->hasFired() && EValue::readNumber(&signal->active) > 0.5f)
        command.runBlockParameter(context, 1, true);
}

// "on_click": reacts while the test has clicks to give, as a task's event block does.
void cmdOnClick(HoScriptContext& context, HoScriptCommand& command) {
    // The count is not used up here, so the command reacts again on each run while clicks stays
    // positive.
    HoScriptTask* task = context.state().currentTask;
    if (clicks <= 0 || !task)
        return;
    // The state is set before the block runs, so that commands in the block find the task
    // interacting; finishInteraction() has to follow the block.
    task->setState(kTaskInteracting);
    command.runBlockParameter(context, 1, true);
    task->finishInteraction();
}

// A parameter that gives no task falls back to the current task, so "complete" without a usable
// parameter acts on the task it runs in. The result is null if there is none either.
HoScriptTask* taskOf(HoScriptContext& context, HoScriptCommand& command) {
    const EValue* value = context.resolveValue(&command.parameters[0], kResolveRead);
    HoScriptTask* task = value ? value->asTask() : nullptr;
    return task ? task : context.state().currentTask;
}

void cmdComplete(HoScriptContext& context, HoScriptCommand& command) {
    if (HoScriptTask* task = taskOf(context, command))
        task->setState(kTaskCompleted);
}

void cmdEnable(HoScriptContext& context, HoScriptCommand& command) {
    if (HoScriptTask* task = taskOf(context, command))
        task->setState(kTaskEnabled);
}

void cmdCall(HoScriptContext& context, HoScriptCommand& command) {
    const EValue* value = context.resolveValue(&command.parameters[0], kResolveRead);
    if (HoScriptFunction* function = value ? value->asFunction() : nullptr)
        function->callWithArguments(context, command);
}

// "after" blocks started inside the block run at once.
void cmdExecuteImmediately(HoScriptContext& context, HoScriptCommand& command) {
    context.runBlockAtOnce(command, 0);
}

void cmdRetire(HoScriptContext& context, HoScriptCommand&) { context.retire(); }

// The handlers take parameters by their position in the pattern: for "after" with "*b", index 0 is
// the time and index 1 the block. A changed pattern needs the same change in its handler.
HoScriptCommandDescription gTestRows[] = {
    {kCommandInclude, "include", "x", cmdNothing},
    {kCommandInit, "init", "B", nullptr},
    {kCommandPlain, "do", "B", cmdNothing},
    {kCommandPlain, "if", "*x*bxb", cmdNothing},
    {kCommandFun, "fun", "fXXXXXXXXB", nullptr},
    {kCommandPlain, "call", "f********", cmdCall},
    {kCommandPlain, "set", "v*", cmdSet},
    {kCommandPlain, "goto", "c**", cmdNothing},
    {kCommandPlain, "print", "xxxxxxxx", cmdNothing},
    {kCommandPlain, "record", "********", cmdRecord},
    {kCommandPlain, "after", "*b", cmdAfter},
    {kCommandPlain, "after_fx", "*b", cmdAfterFx},
    {kCommandPlain, "signal", "a*", cmdSignal},
    {kCommandPlain, "wait", "ab", cmdWait},
    {kCommandPlain, "complete", "t", cmdComplete},
    {kCommandPlain, "enable", "t", cmdEnable},
    {kCommandPlain, "execute_immediately", "b", cmdExecuteImmediately},
    {kCommandPlain, "retire", "", cmdRetire},
    {kCommandTask, "task", "xvb", nullptr},
    {kCommandTask, "action", "xvb", nullptr},
    {kCommandOn, "on", "aB", cmdOn},
    {kCommandEvent, "on_click", "*B", cmdOnClick},
    {kCommandEvent, "on_hint", "B", cmdNothing},
    {kCommandPlain, "", "", nullptr},
};

} // namespace

// Absent parameters are skipped without a blank, while one that resolves to nothing is written
// out: "a", an absent one and an unresolved one give "a null".
std::string parameterLine(HoScriptContext& context, const HoScriptCommand& command) {
    std::string line;
    for (int i = 0; i < command.parameterCount(); ++i) {
        if (command.parameters[i].isNone())
            continue;
        const EValue* value = context.resolveValue(&command.parameters[i], kResolveRead);
        if (!line.empty())
            line += ' ';
        line += value ? value->toText() : "null";
    }
    return line;
}

void FakeHost::tick() {
    // As the content set does at the start of each tick.
    state.scriptBusy = state.activityCounter > 0;
    // Cleared only after scriptBusy was taken from it. Two blocking "after" commands in the last
    // tick leave 2, so scripts are busy now, and counting starts again at 0 for this tick.
    state.activityCounter = 0;
    state.completedTasks = 0;
    if (game)
        game->tick();
    // Profile contexts are not ticked. A command must not add or remove scenes during this loop,
    // because that would invalidate its iterators.
    for (Entry& entry : scenes_)
        entry.context->tick();
}

// Each FakeHost constructor calls this, so call_once keeps the table from being registered twice.
void registerTestCommands() {
    static std::once_flag once;
    std::call_once(once, [] { HoScriptRegistry::registerTable(gTestRows, -1); });
}

// The base class has already made the folder, so the fixtures' contents are copied straight into
// it and tests can change them without touching the source tree. A missing fixture folder throws.
ScriptFolder::ScriptFolder() {
    std::filesystem::path fixtures = testsupport::sourceDir() / "tests/Script/fixtures";
    std::filesystem::copy(fixtures, path(), std::filesystem::copy_options::recursive);
}

std::vector<std::string> commandNames(const HoScriptBlock* block) {
    std::vector<std::string> names;
    if (block)
        for (const HoScriptCommand* command : block->commands)
            names.push_back(command->name());
    return names;
}

} // namespace scripttest
