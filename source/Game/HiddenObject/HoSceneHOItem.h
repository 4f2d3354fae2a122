#pragma once

#include "Core/Base/Containers/EArray.h"
#include "Core/Saves/HoSaveObject.h"

#include <climits>
#include <cstdint>
#include <string>

class ESceneElement;
class HoSceneHo;

// One name of a hidden-object search and the scene elements that count for it ("ho_key",
// "ho_key|2", ...). Owned by its scene's item list; the elements are borrowed from the scene.
// Saves move its name, slot, counts and label state; the scene rebuilds the element links.
class HoSceneHOItem final : public HoSaveObject {
public:
    HoSceneHOItem(HoSceneHo* owner, std::string itemName) : scene(owner), name(std::move(itemName)) {}

    // Places the item at slot of slots: one to four columns, at most three rows centred on
    // the list's centre, a fourth row continuing below the third row's spacing.
    void layout(int slot, int slots);
    // Puts the item in cell slot of a grid with that many columns and rows.
    void place(int slot, int columns, int rows, float cellW, float cellH, float centreX, float centreY);
    // Columns and rows of a grid of slots.
    static void gridOf(int slots, int& columns, int& rows);

    bool serializeBinary(HoBinaryArchive& archive) override;
    bool serializeXml(HoXmlArchive& archive) override;

    // One of its elements has the property "concealed" as a number above 0.
    bool isConcealed() const;
    bool isComplete() const { return pickedCount == elements.count(); }
    bool isStruckOut() const { return foundCount == elements.count(); }
    // A target to use it on, or a concealed element: such items are pinned first.
    bool isInteractive() const { return hasTarget || isConcealed(); }
    // "sil_<name>", else "sil_" and the name less its first three characters; null for none.
    ESceneElement* findSilhouette() const;

    HoSceneHo* scene;
    std::string name; // the element name cut at its first "|"
    int32_t index = -1;
    float x = 0, y = 0, w = 0, h = 0;
    float homeX = 0, homeY = 0;
    bool enabled = false;
    EArray<ESceneElement*, 0> elements; // borrowed from the scene
    ESceneElement* silhouette = nullptr;   // null when none
    int32_t pulseCount = 0;
    bool pinned = false;
    int32_t order = INT_MAX;
    bool blocked = false;
    bool hasTarget = false;
    int32_t pickedCount = 0;
    int32_t foundCount = 0;
    bool shownThisFrame = false;
    float alpha = 0;
    // The label as last made and its width, kept so that ticks and frames do not build it anew;
    // made again when the found count has changed since (-1: never made).
    std::string label;
    float labelWidth = 0;
    int32_t labelFoundCount = -1;
};
