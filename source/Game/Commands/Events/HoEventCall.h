#pragma once

class ESceneElement;
class HoEventHost;
class HoInventoryItem;
class HoScene;
class HoSceneHost;
class HoScriptCommand;
class HoScriptContext;
class HoScriptTask;
struct HoSceneInputRecord;
struct HoScriptState;

// One call of an event block ("on_click", "on_use"...): the current task and its element, the
// mode the content set runs the blocks in, and what the set offers them. The block is the
// statement's last parameter. Used by the event block handlers only.
struct HoEventCall {
    HoEventCall(HoScriptContext& context, HoScriptCommand& command);

    // The declaration pass marks elements, the hint search offers candidates, the run pass
    // (neither) reacts to the input record.
    bool declaring() const;
    bool hintSearch() const;
    bool glitter() const;
    // "##show_hint" rounded; 0 when it holds no number.
    int showHint() const;
    // The task is a task (not an action) and "##show_hint" is above 0.
    bool taskHints() const;
    // The block's body, its locals cleared.
    void runBlock();
    // State 3, the body, then the task finishes its interaction.
    void interact();
    // Offers a hint candidate; 0 when no content set listens.
    int offerHint(ESceneElement* candidate, HoInventoryItem* item = nullptr);
    // The portal record being searched has an element: the one that leads to the searched scene.
    ESceneElement* portalElement() const;

    HoScriptContext& context;
    HoScriptCommand& command;
    HoScriptState& state;
    HoScriptTask* task;         // the current task; null outside a task
    ESceneElement* element;     // the task's element; null when it has none
    HoScene* scene;             // the scene whose scripts run
    HoSceneHost* sceneHost;     // null for a scene without a content set
    HoSceneInputRecord* input;  // null when the host keeps none
    HoEventHost* host;          // null when the host is not a content set
    int blockPosition;
};

// Visible, or pro-active.
bool isShown(const ESceneElement* element);
// A pointer index parameter: the number rounded, -1 when it is no number; kept as the
// element's signed byte (255 is -1).
void setPointerIndex(HoScriptContext& context, const HoScriptCommand& command, int position, ESceneElement* element);
