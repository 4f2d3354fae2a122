// The bind pass's second walk: "fun" declarations and task/action statements.
#include "Core/Base/Names/HoNames.h"
#include "Script/HoScriptHost.h"
#include "Script/HoScriptScene.h"
#include "Script/Language/HoScriptBlock.h"
#include "Script/Language/HoScriptCommand.h"
#include "Script/Language/HoScriptCommandDescription.h"
#include "Script/Runtime/HoScriptContext.h"

#include <string>

namespace {

void declare(HoScriptFunction* function, HoScriptCommand* statement, HoScriptTask* task) {
    function->funStatement = statement;
    function->task = task;
    function->isDefined.setNumber(1);
}

// A task function "@task.member": kept in the task's property of the member's name.
void declareTaskFunction(HoScriptContext& context, HoScriptCommand* statement, HoScriptTask* task, const char* member) {
    // Task door and member knock give the function "@door.knock". The context holds it under that
    // name and the task under the bare member, both leading to the same record.
    std::string name = std::string("@") + (task->name ? task->name : "") + "." + member;
    HoScriptFunction* function = context.findOrCreateFunction(name.c_str());
    task->properties.findOrCreate(member, true)->value.setFunction(function);
    declare(function, statement, task);
}

// Sorts a fun statement by what bind made of its first parameter: a plain function, or a member of
// a task or inventory item. A head of none ends quietly; other kinds are reported.
void declareFunction(HoScriptContext& context, HoScriptCommand* statement, HoScriptTask* task) {
    HoScriptParameter& head = statement->parameters[0];
    if (HoScriptFunction* function = head.asFunction()) {
        // The later declaration replaces the earlier one. A task over many elements declares
        // its functions once per element from one statement: no second declaration.
        if (function->funStatement && function->funStatement != statement && function->owner == &context)
            context.reportError("Duplicate function declaration: " + std::string(context.scene()->scriptName()) + ":" +
                                (function->name ? function->name : ""));
        declare(function, statement, task);
        return;
    }
    if (head.kind() != vtProperty) {
        if (!head.isNone())
            context.reportError("Invalid function declaration");
        return;
    }
    const EValueProperty* property = head.asProperty();
    if (!property || !property->member || !property->member[0]) {
        context.reportError("Invalid property of task-function");
        return;
    }
    // Within a task the body already says whose function it is, so the base must be empty:
    // ".knock", not "@door.knock". At root level the base has to name the task or the item.
    if (task) {
        if (!property->base.isNone())
            context.reportError("Task-function inside task should be named .function-name");
        else
            declareTaskFunction(context, statement, task, property->member);
        return;
    }
    if (HoScriptTask* owner = property->base.asTask()) {
        declareTaskFunction(context, statement, owner, property->member);
        return;
    }
    HoInventoryItem* item = property->base.asInventoryItem();
    HoScriptHost* host = context.host();
    // Testing the kind rather than the pointer lets an item reference that holds null pass on to
    // the quiet return below, instead of being called a wrong kind of base.
    if (property->base.kind() != vtInventoryItem) {
        context.reportError("Invalid task of task-function");
        return;
    }
    EValue* cell = item && host ? host->itemMember(item, property->member, false) : nullptr;
    const char* itemName = item && host ? host->itemName(item) : nullptr;
    if (!cell || !itemName)
        return;
    std::string name = std::string("^") + itemName + "." + property->member;
    HoScriptFunction* function = context.findOrCreateFunction(name.c_str());
    cell->setFunction(function);
    declare(function, statement, nullptr);
}

// Makes the sub-tasks of a task declared over an array of elements: one per element item, and
// per element item of each array item.
void makeSubTasks(HoScriptContext& context, HoScriptTask* task, const EValueArray* elements) {
    auto add = [&context, task](ESceneElement* element) {
        const char* elementName = context.scene()->elementName(element);
        // Task lamp over element left becomes lamp_left, kept in nameValue while init gets an
        // empty name. isTask is copied below, so declareTask must have set it on the parent
        // beforehand.
        std::string name = std::string(task->name ? task->name : "") + "_" + (elementName ? elementName : "");
        HoScriptTask* sub = context.newTask();
        sub->init(&context, gameNames().intern(""));
        sub->nameValue.setText(gameNames().intern(name.c_str()));
        sub->isTask = task->isTask;
        sub->bindElement(element);
        sub->state = kTaskDisabled;
        sub->parent = task;
        task->subTasks.append(sub);
    };
    // Arrays are followed one level down and no further, and nothing filters repeats: an element
    // listed twice gets two sub-tasks.
    for (const EValue* item : heldPointers(*elements)) {
        if (!item)
            continue;
        if (ESceneElement* element = item->asElement())
            add(element);
        else if (const EValueArray* inner = item->asArray())
            for (const EValue* innerItem : heldPointers(*inner))
                if (ESceneElement* element = innerItem ? innerItem->asElement() : nullptr)
                    add(element);
    }
}

// A task whose variable holds no element when the scene binds never gets one: its blocks stay
// dead. Told for the scene's own files; a shared one may declare it for other scenes' elements.
void reportElementlessTask(HoScriptContext& context, const HoScriptCommand& statement, const HoScriptTask& task,
                           const HoScriptVariable* variable) {
    if (!variable || !variable->name || !context.ownStatement(statement.sourceName))
        return;
    const char* sceneName = context.scene()->scriptName() ? context.scene()->scriptName() : "";
    if (variable->name[0] == '$')
        context.reportUnresolved(std::string("element ") + (variable->name + 1) + " is not in the scene " + sceneName,
                                 context.scene()->elementsCause());
    else
        context.reportUnresolved(std::string("variable ") + variable->name + " of task " + (task.name ? task.name : "") +
                                 " holds no element of the scene " + sceneName);
}

// A task written without its element ("task open_door {") gets no click, use or move: the
// element's event blocks inside never run. "on_hint" asks the task itself and needs none.
void reportTaskWithoutElement(HoScriptContext& context, const HoScriptTask& task, const HoScriptBlock* block) {
    if (const HoScriptCommand* event = block ? block->firstElementEvent() : nullptr) {
        const std::string name = task.name ? task.name : "";
        context.reportUnresolved("task " + name + " has no element, so its " + event->name() +
                                 " block never runs; write the element after the name: task " + name + " $<element> {");
    }
}

// Ties a task statement to its task record, then binds the functions in its body. It reads
// parameters 1 and 2 directly, so the signature of each kCommandTask row needs at least three
// letters.
void declareTask(HoScriptContext& context, HoScriptCommand* statement) {
    HoScriptParameter& head = statement->parameters[0];
    HoScriptTask* task = head.asTask();
    if (!task && head.text()) {
        // An earlier mention may have created the record already; it is reused here, and the text
        // in the cell is replaced by the task itself.
        task = context.findOrCreateTask(head.text());
        head.setTask(task);
    }
    if (!task)
        return;
    // Pointers can be compared because registration replaces the row names by interned ones.
    // "action" fails the test and leaves isTask alone.
    if (statement->description->name == gameNames().findName("task"))
        task->isTask = 1;
    // Unlike with functions, the first declaration stays: the second is reported, its body is not
    // bound and the task is left disabled.
    if (task->declaration) {
        context.reportError("Duplicate task declaration: " + std::string(context.scene()->scriptName()) + ":" +
                            (task->name ? task->name : ""));
        task->state = kTaskDisabled;
        return;
    }
    task->declaration = statement;
    task->state = kTaskDisabled;
    HoScriptBlock* block = statement->parameters[2].asBlock();
    const HoScriptParameter& target = statement->parameters[1];
    if (target.kind() == vtVariable) {
        // The variable is read once, now, so it must already hold its element or array when
        // declarations are bound.
        const EValue* value = context.resolveValue(&target, kResolveRead);
        if (ESceneElement* element = value ? value->asElement() : nullptr) {
            task->bindElement(element);
        } else if (const EValueArray* elements = value ? value->asArray() : nullptr) {
            makeSubTasks(context, task, elements);
            // The body is walked once for each sub-task and not for the parent. declareFunction
            // can therefore meet the same statement again, which is why it compares statements
            // before calling something a duplicate.
            if (block)
                for (HoScriptTask* sub : task->subTasks)
                    block->bindDeclarations(context, sub);
            return;
        } else {
            reportElementlessTask(context, *statement, *task, target.asVariable());
            return;
        }
    } else if (target.isNone()) {
        // The report does not stop the declaration: the body is still walked below, so its
        // functions are declared even without an element.
        reportTaskWithoutElement(context, *task, block);
    }
    if (block)
        block->bindDeclarations(context, task);
}

} // namespace

const HoScriptCommand* HoScriptBlock::firstElementEvent() const {
    for (const HoScriptCommand* command : commands)
        if (command && command->description->kind == kCommandEvent &&
            command->description->name != gameNames().findName("on_hint"))
            return command;
    return nullptr;
}

// Walks the statements of a block to declare what they introduce; a null task means root level.
// The heads must already be compiled, so bind has to run over the block first. Function bodies are
// not entered.
void HoScriptBlock::bindDeclarations(HoScriptContext& context, HoScriptTask* task) {
    for (HoScriptCommand* command : commands) {
        // Set anew on each round because a nested task declaration runs this method too and leaves
        // both cleared.
        context.setCurrentTask(task);
        context.currentCommand = command;
        switch (command->description->kind) {
        case kCommandFun:
            declareFunction(context, command, task);
            break;
        case kCommandTask:
            if (!task)
                declareTask(context, command);
            break;
        case kCommandEvent:
            if (!task)
                context.reportError(std::string(command->name()) + " outside of task/action block");
            break;
        // There is no check of task here: plain commands are refused directly in a task's body as
        // well as at root level, and belong inside the blocks of other statements.
        case kCommandPlain:
            context.reportError(std::string(command->name()) + " cannot be used as root command");
            break;
        default:
            break;
        }
    }
    context.currentCommand = nullptr;
    context.setCurrentTask(nullptr);
}
