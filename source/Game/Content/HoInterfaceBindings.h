#pragma once

class EValue;
class ESceneElement;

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

// Cells of system variables a content set keeps (in the game scene's context unless noted).
// Borrowed from the scenes' variables; null until initSystemVariables binds them.
struct HoContentCells {
    EValue* overrideInventoryAnim = nullptr; // "#e_override_inventory_anim"
    EValue* pointerX = nullptr;              // "##pointer_x"
    EValue* pointerY = nullptr;              // "##pointer_y"
    EValue* transitionScene = nullptr;       // "##transition_scene"
    EValue* inventoryIndex = nullptr;        // "##inventory_index"
    EValue* forceInventory = nullptr;        // "#force_inventory"
    EValue* instantHintsCount = nullptr;     // "#instant_hints_count"
    EValue* inventoryScene = nullptr;        // "##inventory_scene"
    EValue* paused = nullptr;                // "##paused"
    EValue* saveDisabled = nullptr;          // "##save_disabled"
    // In the "hud" layer's context; null without a hud.
    EValue* hintShown = nullptr;             // "#hint_shown"
    EValue* hintForGlitter = nullptr;        // "#hint_for_glitter"
    EValue* hintElement = nullptr;           // "#hint_element"
    EValue* hintElementItem = nullptr;       // "#hint_element_item"
    EValue* hintGlitterElement = nullptr;    // "#hint_glitter_element"
};

// Interface elements of the layers, found by name when the set loads; null when the layer or
// the element is missing. The interface drawing takes their images.
struct HoInterfaceBindings {
    static constexpr int kPointerCount = 16;
    static constexpr int kObjectiveCount = 10;

    // "images" layer
    ESceneElement* white = nullptr;
    ESceneElement* tooltipBack[2] = {};
    ESceneElement* tooltipLeft[2] = {};
    ESceneElement* tooltipRight[2] = {};
    // "pointers" layer
    ESceneElement* pointers = nullptr;
    ESceneElement* pointer[kPointerCount] = {};
    ESceneElement* pointerLight[kPointerCount] = {};
    // "hud" layer
    ESceneElement* pickupBack = nullptr;
    ESceneElement* pickupFront = nullptr;
    ESceneElement* inventoryBackground = nullptr;
    ESceneElement* hudInventoryBackground = nullptr;
    ESceneElement* hudInventoryLeft = nullptr;
    ESceneElement* hudInventoryRight = nullptr;
    float inventoryLeft = 0; // left and top edges of "inventory_background"
    float inventoryTop = 0;
    ESceneElement* messageBack = nullptr;
    ESceneElement* faceIcon = nullptr;
    ESceneElement* messageText = nullptr;
    float messageMinAlpha = 0; // "hud.msg.min_alpha"
    // "journal" layer
    ESceneElement* objectiveTitle[kObjectiveCount] = {};
    ESceneElement* objectiveText[kObjectiveCount] = {};
    ESceneElement* completedTitle[kObjectiveCount] = {};
};
