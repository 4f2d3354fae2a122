#pragma once

#include "Game/Inventory/HoInventoryItem.h"
#include "Script/Runtime/HoScriptLinks.h"

#include <memory>
#include <vector>

class HoFigure;
class HoScene;

// An item with a close-up scene of its own (a scene registered under the item's name in the
// inventory folder): a click in the bar opens that scene instead of taking the item, unless
// "disable_scene" is a non-zero number. Its picture follows the numbered "state" that scripts
// set (one picture per "_sNN" list line), and it is framed by the groups "back", "front_active"
// and "front_inactive" of the shared template scene "inventory_plus". Without that template the
// item stays unloaded and is not drawn. The scenes are the content set's (borrowed).
class HoPlusInventoryItem : public HoInventoryItem {
public:
    // Strips a "_sNN" ending from name; hover pointer "hud.inventory.item.hover_pointer" (default 1).
    // itemScene stays null when no scene has the item's name (the list loader then drops the item).
    HoPlusInventoryItem(HoContent* content, const char* name);
    ~HoPlusInventoryItem() override;

    // The state number of a name ending in "_s" and two digits; -1 for any other name.
    static int stateSuffix(const char* name);
    // The plus item behind item; null for any other kind (or null).
    static HoPlusInventoryItem* of(HoInventoryItem* item);

    // For the hint search: the close-up to search while the item is picked, unused and opens on
    // click; null otherwise and for any other kind of item.
    static HoScene* pendingHintScene(HoInventoryItem* item);
    // For the hint search: a plus item whose "disable_scene" is the number 1 is never the hint.
    static bool refusesItemHint(HoInventoryItem* item);

    // A click in the bar opens the close-up ("disable_scene" is not a non-zero number).
    bool opensScene() const;
    // The selection goes, "on_click_item" of the close-up runs and the close-up opens (or, when
    // open, closes).
    void openScene();

    void refresh() override;
    void load() override;
    void unload() override;
    void update() override;
    void render(float zoomFactor) override;
    EValue* getMember(const char* internedName) override;
    bool serializeBinary(HoBinaryArchive& archive) override;
    bool serializeXml(HoXmlArchive& archive) override;
    void collectFiles(std::vector<const char*>& files) override;

    EValue stateValue, markActiveValue, isPlusValue, disableSceneValue, disableTemplateValue;
    HoScene* itemScene = nullptr;     // null when no scene has the item's name
    HoScene* templateScene = nullptr; // "inventory_plus" while loaded; null otherwise
    std::unique_ptr<HoFigure> templateBackFigure, frontActiveFigure, frontInactiveFigure; // null when no group
    uint32_t steps = 0;
    // The close-up's "always_check": null until first needed and after the close-up's clear,
    // which makes a new one.
    HoScriptFunctionLink alwaysCheck;
    // The state numbers of the "_sNN" list lines, in list order.
    std::vector<int32_t> stateNumbers;
    // One picture per state, 1..N whatever the numbers say (references held while loaded).
    std::vector<HoTexture*> stateImages;
    int32_t currentState = 0;

private:
    // "data/<folder>/<inventory><name>_sNN.png".
    std::string statePicture(int32_t number) const;
    bool templateHidden() const;
};
