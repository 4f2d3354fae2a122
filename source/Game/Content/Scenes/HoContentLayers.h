#pragma once

class HoScene;

// The interface layers of a content set, found by their scene names when the set binds them.
// Borrowed from the set's scenes; null when the data has none.
struct HoContentLayers {
    HoScene* images = nullptr;         // "images": the pictures the set draws with (tints, tooltips)
    HoScene* hud = nullptr;            // "hud"
    HoScene* overHud = nullptr;        // "over_hud"
    HoScene* systemMessages = nullptr; // "system_messages"
    HoScene* journal = nullptr;        // "journal"
    HoScene* particles = nullptr;      // "particles": the effects the set starts by name
    HoScene* inventory = nullptr;      // "inventory_scene"
    HoScene* pointers = nullptr;       // "pointers"
};
