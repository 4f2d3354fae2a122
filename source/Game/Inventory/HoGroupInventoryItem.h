#pragma once

#include "Game/Inventory/HoInventoryItem.h"
#include "SceneObjects/Element/ESceneLink.h"

#include <vector>

class ESceneGroup;

// An item drawn from a group of elements of the "inventory_scene" layer rather than a picture:
// the group named like the item, whose member "<name>_root" is placed and scaled into the item's
// slot, and for a multi item the part groups "<name>_NN" with their roots "<name>_root_NN".
// Every member of the main group must hang below its root (at any depth); members of a part
// group must be direct children of theirs. A failed check is reported through the engine's
// error report and leaves the groups gathered so far. The groups and elements are the scene's
// (borrowed); an item without groups draws nothing but counts, picks and saves.
class HoGroupInventoryItem : public HoInventoryItem {
public:
    HoGroupInventoryItem(HoContent* content, const char* name);
    ~HoGroupInventoryItem() override;

    void refresh() override;
    void load() override;
    void unload() override;
    void update() override;
    void render(float zoomFactor) override;
    // The groups, placed on the pointer by update while the item is held.
    void renderHeld(const float quad[8], float alpha) override;

    // The main group first, then the part groups 1, 2, ... up to the first missing one.
    std::vector<ESceneGroup*> groups;
    // The root of each group, same order; a script may add another scene's element to the group.
    std::vector<ESceneElementLink> roots;
    // A root of no width or height cannot be scaled into the slot: its group is not drawn.
    std::vector<bool> drawable;

private:
    // Appends the group with its root element rootName, or reports why not; false on a report.
    bool gather(ESceneGroup* group, const std::string& rootName, bool directChildrenOnly);
    void report(const std::string& text) const;
    // Every member of every group sets its resources up (take) or releases them.
    void memberResources(bool take);
    void drawGroup(size_t index, float alpha);
    void drawGroups(float alpha);
};
