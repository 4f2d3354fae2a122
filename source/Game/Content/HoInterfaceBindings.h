#pragma once

class EValue;
class ESceneElement;
class HoScene;
struct HoContentLayers;
struct HoScriptState;

// Game-scene functions the inventory bar calls, in this order (names in kInventoryHookNames).
constexpr int kInventoryHookCount = 13;
extern const char* const kInventoryHookNames[kInventoryHookCount];
enum HoInventoryHook : int {
    kHookUntakeElement,
    kHookTakeInventoryItem,
    kHookPickInventoryItem,
    kHookPickedInventoryItem,
    kHookInventoryScrolling,
    kHookUseInventory,
    kHookDiaryPicked,
    kHookHoverInventoryItem,
    kHookScrollInventory,
    kHookScrollInventoryBegin,
    kHookScrollInventoryEnd,
    kHookInventorySlideIn,
    kHookInventorySlideOut,
};

// Cells of system variables a content set keeps, in the game scene's context; borrowed from its
// variables. Unbound (before init, or without a game scene) they read as absent and writes go
// nowhere. Scripts set what the engine reads here; the engine writes the pointer, the bar's index
// and the inventory scene for the scripts.
class HoContentCells {
public:
    // Binds the game scene's cells, and the script state's among them, all unsaved.
    void bind(HoScene& game, HoScriptState& state);
    // Makes the hud's hint variables, unsaved.
    static void bindHud(HoScene& hud);

    const EValue* overrideInventoryAnim() const { return overrideInventoryAnim_; } // "#e_override_inventory_anim"
    const EValue* forceInventory() const { return forceInventory_; }               // "#force_inventory"
    const EValue* paused() const { return paused_; }                               // "##paused"
    const EValue* saveDisabled() const { return saveDisabled_; }                   // "##save_disabled"
    // The scene "##transition_scene" holds; null for none.
    HoScene* transitionScene() const;

    // "##pointer_x" and "##pointer_y".
    void setPointer(float x, float y);
    // "##inventory_index": the bar's first visible slot.
    void setInventoryIndex(float index);
    // "##inventory_scene".
    void setInventoryScene(HoScene* scene);
    // A loaded game starts unpaused.
    void clearPaused();

private:
    EValue* overrideInventoryAnim_ = nullptr;
    EValue* pointerX_ = nullptr;
    EValue* pointerY_ = nullptr;
    EValue* transitionScene_ = nullptr;
    EValue* inventoryIndex_ = nullptr;
    EValue* forceInventory_ = nullptr;
    EValue* inventoryScene_ = nullptr;
    EValue* paused_ = nullptr;
    EValue* saveDisabled_ = nullptr;
};

// Interface elements of the layers, found by name when the set binds them; null when the layer
// or the element is missing. Borrowed from the layers' scenes; the interface drawing takes their
// images. Indexed readers take an index below their count.
class HoInterfaceBindings {
public:
    static constexpr int kPointerCount = 16;
    static constexpr int kObjectiveCount = 10;

    // Finds the elements in the layers; messageMinAlpha is "hud.msg.min_alpha".
    void bind(const HoContentLayers& layers, float messageMinAlpha);

    // "images" layer; plate 0 or 1.
    ESceneElement* white() const { return white_; }
    ESceneElement* tooltipBack(int plate) const { return tooltipBack_[plate]; }
    ESceneElement* tooltipLeft(int plate) const { return tooltipLeft_[plate]; }
    ESceneElement* tooltipRight(int plate) const { return tooltipRight_[plate]; }
    // "pointers" layer
    ESceneElement* pointers() const { return pointers_; }
    ESceneElement* pointer(int kind) const { return pointer_[kind]; }
    ESceneElement* pointerLight(int kind) const { return pointerLight_[kind]; }
    // "hud" layer
    ESceneElement* pickupBack() const { return pickupBack_; }
    ESceneElement* pickupFront() const { return pickupFront_; }
    ESceneElement* inventoryBackground() const { return inventoryBackground_; }
    ESceneElement* hudInventoryBackground() const { return hudInventoryBackground_; }
    ESceneElement* hudInventoryLeft() const { return hudInventoryLeft_; }
    ESceneElement* hudInventoryRight() const { return hudInventoryRight_; }
    // Left and top edges of "inventory_background"; 0 without it.
    float inventoryLeft() const { return inventoryLeft_; }
    float inventoryTop() const { return inventoryTop_; }
    ESceneElement* messageBack() const { return messageBack_; }
    ESceneElement* faceIcon() const { return faceIcon_; }
    ESceneElement* messageText() const { return messageText_; }
    float messageMinAlpha() const { return messageMinAlpha_; }
    // "journal" layer
    ESceneElement* objectiveTitle(int index) const { return objectiveTitle_[index]; }
    ESceneElement* objectiveText(int index) const { return objectiveText_[index]; }
    ESceneElement* completedTitle(int index) const { return completedTitle_[index]; }

private:
    ESceneElement* white_{};
    ESceneElement* tooltipBack_[2]{};
    ESceneElement* tooltipLeft_[2]{};
    ESceneElement* tooltipRight_[2]{};
    ESceneElement* pointers_{};
    ESceneElement* pointer_[kPointerCount]{};
    ESceneElement* pointerLight_[kPointerCount]{};
    ESceneElement* pickupBack_{};
    ESceneElement* pickupFront_{};
    ESceneElement* inventoryBackground_{};
    ESceneElement* hudInventoryBackground_{};
    ESceneElement* hudInventoryLeft_{};
    ESceneElement* hudInventoryRight_{};
    float inventoryLeft_{};
    float inventoryTop_{};
    ESceneElement* messageBack_{};
    ESceneElement* faceIcon_{};
    ESceneElement* messageText_{};
    float messageMinAlpha_{};
    ESceneElement* objectiveTitle_[kObjectiveCount]{};
    ESceneElement* objectiveText_[kObjectiveCount]{};
    ESceneElement* completedTitle_[kObjectiveCount]{};
};
