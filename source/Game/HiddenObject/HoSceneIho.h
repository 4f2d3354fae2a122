#pragma once

#include "Game/HiddenObject/HoIhoSharedNames.h"
#include "SceneObjects/Scene/HoScene.h"

#include <memory>
#include <string>
#include <vector>

class HoContent;
class HoInventoryIhoItem;
class HoScriptFunction;

// A piece-collecting hidden-object scene ("iho", "iho_*"): each "sil_<name>" element stands
// for an item of the scene's own strip, and each "iho_<name>" element is a piece of it, in the
// scene or in its close-ups (the whole name when an item has it, else the name without an
// "_NN" ending). Found pieces fly into the item's cell; a completed item is taken from the strip
// and used in the scene; when every item is used the scene calls "iho_finished" (once; again
// after loading a save in which all are used). While the scene is the main scene the interface
// draws its strip instead of the inventory bar, and its strip update replaces the bar's scroll.
//
// Each scene holding pieces gets one generated task per item, "iho_<item>", that includes the
// game's "task_iho_inventory"; an item or element name that is not letters, digits and "_"
// gets no task (logged).
//
// Ownership: the scene owns its items (deleted by clear and the destructor, before the pools of
// the elements they borrow); they borrow the elements of this scene and of its close-ups. The
// content set is borrowed.
class HoSceneIho : public HoScene {
public:
    // content: null for a scene outside any content set (tests, tools).
    explicit HoSceneIho(HoContent* content);
    ~HoSceneIho() override;
    // The factory's creator for the class key "HoSceneIho".
    static std::unique_ptr<HoScene> create(HoContent* content);

    void clear() override;
    // HoScene's, then the strip's settings, one item per "sil_" element, this scene's pieces.
    void applySettings() override;
    void onContentInit() override { refreshInventory(); }
    // HoScene's, then each item that no piece of the scene or its close-ups belongs to: it is
    // never complete, so the search never finishes; and each bare piece whose name took the
    // click from a piece (HoIhoSharedNames).
    void reportSetUpMistakes() override;
    // Resources: HoScene's already take the close-ups (zoom zones, not gameplay) along.
    // Sorts the items and fits each into its cell.
    void refreshInventory() override;
    void markUsableElements() override;
    // The scene's own item of that name; null for none (close-ups reach it through parent).
    HoInventoryItem* findInventoryItem(const char* itemName) override;
    // HoScene's state, then the items by name. A save with another item count, an unknown
    // name or a failing item does not read (binary); XML skips unknown names.
    bool serializeBinary(HoBinaryArchive& archive) override;
    bool serializeXml(HoXmlArchive& archive) override;
    void drawItemStrip() override;

    // Binds the "iho_" elements of scene (this one or a close-up) to the items as pieces.
    void bindSceneItems(HoScene* scene) override;
    // Once a step while the scene is the main scene. It runs as the scene's own code: a clear of
    // the scene that the items' take hook asks (its items go) waits until it returns.
    void updateItemStrip();
    // Stable sort by "index"; the open items are numbered 0, 1, 2 ... in that order.
    void sortItems();
    HoInventoryIhoItem* findItem(const char* itemName) const;
    HoContent* contentSet() const { return content_; }
    const std::vector<std::unique_ptr<HoInventoryIhoItem>>& itemList() const { return items_; }
    // Steps of a re-centring and of a used item's closing cell: at least 1.
    int scrollSteps() const;
    // A name the generated task text may carry: letters, digits and "_" only.
    static bool isScriptName(const std::string& name);

    float stripX = 0, stripY = 0, stripW = 0, stripH = 0;
    float cellW = 0, cellH = 0, cellMargin = 10;
    int visibleCells = 5;
    int shownCount = 5;
    float scrollStep = 1, scrollOffset = 0, scrollLeft = 0;
    int stepCount = 0;
    bool finished = false;
    HoScriptFunction* fnFinished = nullptr; // null before applySettings
    EValue* inputBlock = nullptr;           // "#e_block_iho_inventory_input"; null before applySettings

protected:
    void deleteOwnRecords() override { deleteItems(); }

private:
    void deleteItems();
    // The variable the task made for the item of piece n (the piece's name, or its name less the
    // number) in scene is declared over: "$"n, or a variable of the bare piece n alone when $n is
    // the list of other items' pieces.
    std::string pieceVariable(HoScene& scene, ESceneElement& piece, const std::string& n) const;
    // Clears the content set's links to the items: the hovered and clickable item, and
    // everywhere also the held, used and revealed item and the flights' items.
    void forgetItems(bool everywhere);

    HoContent* content_; // null outside a content set
    std::vector<std::unique_ptr<HoInventoryIhoItem>> items_;
    // The names of the "iho_" elements bound since the last settings pass that name no item:
    // a misspelt piece, offered for an item that has none.
    std::vector<std::string> unclaimedPieces_;
    HoIhoSharedNames sharedNames_;
};
