#pragma once

#include "Core/Base/Containers/EArray.h"
#include "Core/Base/Containers/ENamedArray.h"
#include "Core/Base/Containers/EProducer.h"
#include "Core/Base/Values/EValue.h"
#include "Script/Language/HoScriptBlock.h"
#include "Script/Language/HoScriptCommand.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Language/HoScriptReferences.h"
#include "Script/Objects/HoScriptObject.h"
#include "Script/Runtime/HoScriptClosure.h"
#include "Script/Runtime/HoScriptSignal.h"
#include "Script/Runtime/HoScriptState.h"
#include "Script/Runtime/HoScriptTask.h"
#include "Script/Runtime/HoScriptVariable.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class HoScriptHost;
class HoScriptScene;
class HoClearedReferenceReport;
class HoFinishQueue;
class HoSound;

// How resolveValue is asked for a cell.
enum HoResolveMode : int { kResolveRead = 0, kResolveWrite = 1 };

// The compiled scripts of one scene and their named records: variables, functions, tasks,
// signals and script objects. One per scene, owned by the scene and made anew when the scene
// is cleared.
//
// Ownership: every record (statements, parameters, blocks, local tables, variables, functions,
// tasks, signals, objects, reference records, arrays) comes from the context's pools and lives
// exactly as long as the context; nothing is freed singly. Value cells of variables and array
// items are borrowed from the scene's value pool (HoScriptScene::scriptValuePool) unless a
// caller supplies one. Every pointer handed out stays valid until the context is deleted.
//
// Threads: used by one thread at a time (the main thread, or the content-change thread while
// its set is built). Nothing here is locked; interning, configuration and resources are.
//
// Errors never stop loading or running: they go through reportError and the work goes on.
class HoScriptContext {
public:
    // Item numbers past this are taken for garbage (a timestamp used as an index) rather than
    // growing an array to billions of cells.
    static constexpr int kMaxArrayItem = 1 << 20;

    // host: null for a context outside any content set (it then keeps its own state, has no
    // game scene and shows errors through the engine when there is one). scene: never null.
    HoScriptContext(HoScriptHost* host, HoScriptScene* scene);
    ~HoScriptContext();
    HoScriptContext(const HoScriptContext&) = delete;
    HoScriptContext& operator=(const HoScriptContext&) = delete;

    HoScriptHost* host() const { return host_; }
    HoScriptScene* scene() const { return scene_; }
    // The scene's lifetime when the context was made: its records and cells live as long.
    uint32_t lifetime() const { return lifetime_; }
    HoScriptState& state() { return *state_; }
    // The game scene's context; this context when there is no host or no game scene yet.
    HoScriptContext* game();

    // --- Named records (made when missing; names are interned here) ---
    // The variable of that name, made with cell (or, when null, a new cell of the scene's
    // value pool) and saved flag 1. A "%" name lives in the current block's local table: null
    // when no block with a table is current. A name ending in "_" and two digits is also that
    // item of the array held by the variable without the suffix (they share the cell).
    HoScriptVariable* findOrCreateVariable(const char* name, EValue* cell = nullptr);
    // The variable of that name in the context's own table, looked up without interning (a
    // name never interned gives null); null when absent.
    HoScriptVariable* findVariable(const char* name) const;
    // A null name makes a new unnamed record every time.
    HoScriptFunction* findOrCreateFunction(const char* name);
    // The function of that name in the context's own table, looked up without interning; null
    // when absent.
    HoScriptFunction* findFunction(const char* name) const;
    HoScriptTask* findOrCreateTask(const char* name);
    HoScriptSignal* findOrCreateSignal(const char* name);
    // An empty or null name makes an anonymous object ("o_" and 8 random characters, never
    // one already in use).
    HoScriptObject* findOrCreateObject(const char* name);
    HoScriptObject* createAnonymousObject();

    const ENamedArray<HoScriptVariable*>& variables() const { return variables_; }
    const ENamedArray<HoScriptFunction*>& functions() const { return functions_; }
    const ENamedArray<HoScriptTask*>& tasks() const { return tasks_; }
    const ENamedArray<HoScriptSignal*>& signals() const { return signals_; }
    const ENamedArray<HoScriptObject*>& objects() const { return objects_; }

    // --- Loading ---
    // loadScripts parses the scene's script files, in their fixed order, into the top-level
    // block; parseFile one file, its errors named by its path (false when it cannot be read:
    // nothing is reported, as a scene may have no script); parseText a text, with its
    // statements inserted at the front when asked (each at position 0).
    void loadScripts();
    bool parseFile(const char* path, HoScriptBlock* block);
    void parseText(const char* text, HoScriptBlock* block, const char* sourceName, bool insertAtFront);

    // --- Compiling (the bind pass calls these for raw tokens) ---
    // A token that may hold ".", "]" or "::" structure; plain ones go to compileParameter.
    void compileReference(char letter, const char* token, EValue* target);
    // A plain token, by prefix or else by letter. target becomes kind 0 first.
    void compileParameter(char letter, const char* token, EValue* target);
    // A name that compiles to nothing (it stays null): told once, where the current statement
    // was written; with a cause (HoAuthorReport::reportFollowing), only the first of its kind.
    void reportUnresolved(const std::string& message, const std::string& cause = std::string());
    // Another scene's name of a scene being torn down (HoScriptScene::scriptTearingDown) gives
    // nothing: true after telling it once at the current statement; false for a scene not being
    // torn down and for this context's own scene, whose pending blocks its clear runs; false too
    // for the scene whose own code runs (HoScriptState::codeScene) unless the name setsUp the
    // scene (a placeholder of a function reference).
    bool refusesTornDown(HoScriptScene& owner, const char* what, const char* name, bool setsUp = false);
    // After the bind passes: a task that a statement names and no script of its scene declares
    // (nor the scene's own element links) is told at that statement, once; so is an element
    // written as its variable ("hide $levr") where the scene has no such element and no
    // statement could give the variable a value.
    void reportUnboundNames();
    // Whether a statement of that file is this scene's own (its folder's), not one that other
    // scenes run too and that may name what only they have.
    bool ownStatement(const char* sourceName);

    // --- Passes (bind and init once after loading; the tick every 10 ms while active) ---
    void bind();
    void runInit();
    void preload();
    // The script tick: delayed closures, the signal step, waiting closures, the run pass and
    // the end of the tick. Nothing for a retired context.
    void tick();
    void tickDelayedClosures();
    void tickSignals();
    // The wait step: every waiting closure whose signal fired since it was armed runs, once a
    // firing (HoScriptSignal::firedSince), its block going on with the chain of what raised the
    // signal (HoBlockingChain::wake). With owner, outside that step, only those on owner's fired
    // signals, by the same rule: owner's signals fired where this context's wait step does not see
    // them (a close-up's, as its close ends, reach the place under it and every other scene).
    void fireWaitingClosures(const HoScriptContext* owner = nullptr);
    // The run pass. A command that runs a pass from inside script (close_all_scenes, a save) re-enters
    // here, so a pass counts as one level of the call depth: past the limit it is skipped and told.
    void run();
    // A run pass of this context is under way (one of its blocks is running, or a command it runs).
    bool inRunPass() const { return runPasses_ > 0; }
    // Inside a run pass of this context or outside the tick's steps: the signals raised since its
    // signal step (a scene event one of its statements caused) fire now, and only their "wait"
    // and "on" blocks run; a pass inside the pass would run its other statements (the click under
    // way) again. waitsElsewhere, when given, runs after this context's waits and before the "on"
    // blocks, while they count as fired: the waits other scenes keep on them. The signals that
    // fired in this tick fire on for the rest of the pass; the current task and statement are the
    // pass's again afterwards. False when none was raised.
    bool runRaisedSignals(const std::function<void()>& waitsElsewhere = nullptr);
    void endTick();
    // Runs the delayed closures listed now and everything they schedule in the order they
    // would run in play (ties: first made first), up to HoScriptFinish::kHorizon of game time;
    // what is due later stays listed with its time. WhatWaitsOnce runs only what is listed now
    // and due within the horizon (the hud's leave).
    void flushDelayedClosures(HoScriptFinish::Takes takes = HoScriptFinish::Takes::WhatWaits);
    // A scene that stops ticking (a place left, a close-up closed, a clear): the same finish,
    // then what is due beyond its horizon is deleted unrun, counted in the finish's line.
    void settleDelayedClosures();
    // Unfinished work: a blocking delayed or waiting closure, a waited signal, a task with
    // pending blocking closures, whether a finish made them or not. Saving is refused meanwhile.
    bool isBusy() const;

    // Closures made by commands: the context owns them from here until they run. A blocking one
    // that turns out a clock stops blocking here (HoBlockingChain::schedule).
    void addDelayedClosure(HoScriptClosure* closure, int32_t delayTicks);
    void addWaitingClosure(HoScriptClosure* closure, HoScriptSignal* signal);
    // A fade's block a finish ended the fade of: its chain counted the fade when it began, so it
    // joins the delayed list due at that tick of the finish as it is.
    void addEndedFadeClosure(HoScriptClosure* closure, int32_t due);
    int delayedCount() const { return delayed_.count(); }
    // The delayed closures in list order (an empty position is a closure a finish took).
    // Taking one leaves its position empty, so the others keep theirs, and hands it to the
    // caller, who runs or deletes it; closeDelayedGaps removes the empty positions.
    const EArray<HoScriptClosure*, 0>& delayedClosures() const { return delayed_; }
    HoScriptClosure* takeDelayedClosure(int index);
    void closeDelayedGaps();
    // A tick walk of this context under way (tickDelayedClosures, fireWaitingClosures): the due
    // closures it holds, in the order it runs them, and the walk it runs inside (a command that
    // runs a delayed pass, from a block of the outer walk). A finish asked by a block a walk runs
    // takes what the walks still hold, due now (HoFinishQueue): taking one leaves its place null,
    // and the walk passes it by, so nothing due in the tick runs twice.
    struct TickWalk {
        std::vector<HoScriptClosure*>* due = nullptr;
        const TickWalk* outer = nullptr;
    };
    // The innermost tick walk under way; null outside the tick's walks.
    const TickWalk* tickWalks() const { return tickWalks_; }
    // Changes whenever entries of the delayed list move or go (not when one is appended or
    // taken): a finish's queue then reads the list again (HoFinishQueue).
    uint32_t delayedLayout() const { return delayedLayout_; }
    // execute_immediately: runs the block parameter of command, then at once the delayed
    // closures it scheduled, first made first, and everything they schedule, until none is left
    // (a block that still schedules itself after HoScriptFinish::kMaxRounds rounds stays listed;
    // inside a finish of what waits, what is due beyond its horizon does); closures listed before
    // keep their delays. Stops when the context is retired.
    void runBlockAtOnce(HoScriptCommand& command, int parameter);
    int waitingCount() const { return waiting_.count(); }

    // Closures made in other contexts while a task of this one was current. Dropping them
    // (teardown of this context's scene, or its death) deletes those still in their owner's
    // delayed or waiting list unrun and disarms those held elsewhere, so none keeps a task of
    // this context.
    void trackForeignClosure(HoScriptClosure* closure);
    void untrackForeignClosure(HoScriptClosure* closure) { foreignClosures_.remove(closure); }
    void dropForeignClosures();
    int foreignClosureCount() const { return foreignClosures_.count(); }

    // A context is never deleted while code of it may run: its scene retires it (it stops
    // running, and closures made in it never run again) and the content set deletes it after
    // the tick.
    void retire() { liveness_->alive = false; }
    bool retired() const { return !liveness_->alive; }
    const std::shared_ptr<HoScriptLiveness>& liveness() const { return liveness_; }

    // Lazily loaded scenes: when this context's scene is torn down, every function parameter of
    // block (kept by the scene keeping) that names a function of this scene's tree becomes a
    // placeholder number with a link record; relinking (once the scene is set up again) turns
    // the links that holder keeps for this scene back into functions of this context.
    void detachFunctionReferences(HoScriptBlock* block, HoScriptScene* keeping);
    static void addReferenceLink(HoScriptScene* keeping, EValue* parameter, HoScriptFunction* function);
    void relinkFunctionReferences(HoScriptScene* holder);

    // Tells the author of this context's cells that named what the report's scene lost: its
    // variables (named prefix + name), its objects' and records' properties.
    void reportClearedReferences(HoClearedReferenceReport& report, const std::string& prefix) const;

    // Makes task the current task and mirrors it into the game-wide "#@" and "#$".
    void setCurrentTask(HoScriptTask* task);

    // --- Run time ---
    // The cell a compiled parameter denotes, or null when nothing can be reached. Writing
    // creates what the rules allow; constants are never writable.
    EValue* resolveValue(const EValue* parameter, HoResolveMode mode);
    // The same cell held with the lifetime of the memory it lives in (the variable's scene, the
    // list position's, the member's holder's), for whoever keeps it past the statement: it
    // reads null once that memory's scene is cleared.
    EValuePosition resolveCell(const EValue* parameter, HoResolveMode mode);

    // Sounds the scene's scripts hold a reference on (released when the scene unloads).
    bool runtimeLoading();
    void loadSound(HoSound* sound);
    void unloadSound(HoSound* sound);
    void releaseSounds();
    int heldSoundCount() const { return sounds_.count(); }

    // The one error report of the language: "Error in script <source>, line <n>: " when line
    // is 1 or more (source "<console>" when null), else "Error: ", then the message. Sets the
    // state's scriptErrorFlag always; shows the text through the host (or the engine). The log
    // gets a text without a line in the first form, with the current statement's file and line.
    void reportError(const std::string& message, const char* sourceName = nullptr, int line = 0);

    // --- Records from the pools ---
    HoScriptCommand* newCommand(const HoScriptCommandDescription* description);
    HoScriptBlock* newBlock();
    HoScriptLocals* newLocals();
    EValueArray* newArray();
    // The array came from this context's pool.
    bool ownsArray(const EValueArray* array) const { return arrayPool_.owns(array); }
    // A new cell stored as item k of array: of the array's own memory, so it lives as long as
    // the list whichever context writes it; of this context for an array without a pool.
    EValue* newItemCell(EValueArray& array, int item);
    EValue* newValueCell();
    // Room for count more value cells, made now so that they come without allocating later.
    void reserveValueCells(int count);
    HoScriptTask* newTask();

    HoScriptBlock* topBlock() { return topBlock_; }
    HoScriptFunction* onEscape() const { return onEscape_; }
    HoScriptFunction* onDummyClick() const { return onDummyClick_; }

    // "#scene": kind 6, the owning scene; the variable "#scene" uses this cell.
    EValue sceneValue;
    // The statement being bound or executed; null between statements.
    HoScriptCommand* currentCommand = nullptr;

private:
    friend class HoScriptParser;

    void includeFile(const char* name, HoScriptBlock* block, const char* sourceName, int line);

    // Compiler parts.
    void compileVariable(const std::string& name, EValue* target);
    // Notes where a "$" variable was compiled: where an element is expected (expected 'e'), or
    // anywhere else, where a statement may give it a value.
    void noteElementVariable(char expected, const EValue* target);
    void compileSceneObject(char letter, const std::string& token, size_t colons, EValue* target);
    // The context of the scene named before ":" in name (name loses the qualifier); this
    // context without one; null when the scene does not exist. A missing scene is told now when
    // the statement is a place to play's own; in a script that other sets run too, the scene may
    // belong to another set, so target (when given) becomes a reference that tells it when run.
    HoScriptContext* qualified(std::string& name, size_t prefix, EValue* target = nullptr);
    // When owner is another scene's context: target becomes a reference that finds name of
    // the selected kind in whichever context that scene has when it runs (true).
    bool compileByName(HoScriptContext* owner, EValueKind selected, const std::string& name, EValue* target);
    HoScriptContext* contextOf(const EValue* sceneValue);

    // Resolution parts.
    EValue* resolveIndexing(const EValueIndexing* indexing, HoResolveMode mode);
    EValue* resolveProperty(const EValueProperty* property, HoResolveMode mode);
    EValue* resolveSceneObject(const EValueSceneObject* reference);
    // How long the memory of cell, which parameter resolved to, lives (ELifetimes).
    uint32_t cellLifetime(const EValue& parameter, const EValue* cell);
    // The cell of owner's object of that kind and name (made when the kind allows); null when none.
    EValue* findSceneObject(HoScriptContext& owner, EValueKind selected, const char* name);
    // Item `item` of the array in cell, growing it for writing (a new array from owner, where
    // the cell lives; new item cells from the array's memory); null when unreachable.
    EValue* arrayCell(EValue* cell, int item, HoResolveMode mode, HoScriptContext* owner);
    // The context whose memory holds the cell that base names (a variable's, another scene's
    // variable's, a script object's member's): a list a write makes there belongs to it.
    HoScriptContext* arrayOwner(const EValue& base);

    // Tick parts: walks a closure list, moving the due closures out in list order; runs them as
    // a tick walk (TickWalk).
    template <class Due>
    void collectDue(EArray<HoScriptClosure*, 0>& list, std::vector<HoScriptClosure*>& due, Due isDue);
    void runDue(std::vector<HoScriptClosure*>& due);
    // Runs the delayed closures the finish takes, in the queue's order, until none is left.
    void runDelayedClosures(HoFinishQueue& queue, HoScriptFinish& finish);

    // A run pass over the top-level block (the tick's, or only its "on" statements), counted in
    // the call depth; nothing for a retired context.
    void runTopBlock(bool signalBlocksOnly);

    // Points the state's pass scenes at this scene (or at none).
    void setPassScenes(bool on);

    // "$name" compiled where an element is expected, in this scene's own files, until the
    // report after the bind passes.
    struct ElementVariableUse {
        HoScriptVariable* variable;
        const char* source;
        int32_t line;
    };
    std::vector<ElementVariableUse> elementVariableUses_;

    HoScriptHost* host_ = nullptr;
    HoScriptScene* scene_ = nullptr;
    uint32_t lifetime_ = 0;
    int runPasses_ = 0; // run passes under way (one inside another through a command)
    std::shared_ptr<HoScriptLiveness> liveness_ = std::make_shared<HoScriptLiveness>();
    HoScriptState* state_ = nullptr;
    HoScriptState ownState_; // used when there is no host

    // Pools first: the tables and records below point into them, and die after them.
    EProducer<HoScriptObject> objectPool_;
    EProducer<HoScriptCommand> commandPool_;
    EProducer<HoScriptParameter> parameterPool_;
    EProducer<HoScriptBlock> blockPool_;
    EProducer<HoScriptLocals> localsPool_;
    EProducer<HoScriptVariable> variablePool_;
    EProducer<HoScriptFunction> functionPool_;
    EProducer<HoScriptTask> taskPool_;
    EProducer<HoScriptSignal> signalPool_;
    EProducer<EValueIndexing> indexingPool_;
    EProducer<EValueProperty> propertyPool_;
    EProducer<EValueSceneObject> sceneObjectPool_;
    EProducer<EValueArray> arrayPool_;

    ENamedArray<HoScriptVariable*> variables_;
    ENamedArray<HoScriptFunction*> functions_;
    ENamedArray<HoScriptTask*> tasks_;
    ENamedArray<HoScriptSignal*> signals_;
    ENamedArray<HoScriptObject*> objects_;
    EArray<HoSound*, 0> sounds_;
    EArray<HoScriptClosure*, 0> delayed_;
    uint32_t delayedLayout_ = 0;
    const TickWalk* tickWalks_ = nullptr;
    EArray<HoScriptClosure*, 0> waiting_;
    EArray<HoScriptClosure*, 0> foreignClosures_;

    HoScriptBlock* topBlock_ = nullptr;
    HoScriptFunction* onEscape_ = nullptr;
    HoScriptFunction* onDummyClick_ = nullptr;
    std::vector<std::string> openFiles_; // as the file layer names them, for includes and the cycle check
};
