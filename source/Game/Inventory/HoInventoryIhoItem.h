#pragma once

#include "Game/Inventory/HoInventoryItem.h"
#include "SceneObjects/Drawing/HoTransform.h"
#include "SceneObjects/Element/ESceneLink.h"

#include <cstdint>
#include <vector>

class ESceneElement;
class HoSceneIho;

// An item of a piece-collecting scene: the player finds its pieces in the scene and its
// close-ups, each piece flies into the item's cell of the scene's strip, and the completed item
// can be taken from the strip and used in the scene, where it shrinks away. It never joins the
// inventory bar.
//
// Ownership: the scene owns its items; the item borrows the scene, its element (the "sil_"
// element that stands for it) and, weakly, the pieces' elements.
// A save moves the base's counters and each piece's picked flag by name; a save whose piece
// count differs from the item's fails to read.
class HoInventoryIhoItem : public HoInventoryItem {
public:
    struct Piece {
        // Pieces may lie in a close-up, which can be cleared on its own: both read null then.
        ESceneElementLink element; // drawn: the "picked" copy, or the source itself
        ESceneElementLink source;  // the element the player picks
        const char* name = nullptr;       // the source's name (interned)
        bool inFlight = false;
        bool picked = false;
    };

    // owner: the scene holding it; element: its "sil_" element (name after the first "_").
    HoInventoryIhoItem(HoSceneIho* owner, ESceneElement* element);

    // Adds the piece element stands for: its "picked" copy when that shows an image, else the
    // element itself when it does; always one more of the total.
    void addPiece(ESceneElement* pieceElement);
    // The piece a picked element stands for; null when none.
    Piece* findPiece(const char* elementName);
    // A piece flew in: counted, drawn in the cell from now on; the last one completes the item.
    void takePiece(ESceneElement* pieceElement);
    // One step in the strip with the cell's top-left corner: shrink, zoom on hover, taking
    // the completed item with a click (when inputAllowed), and the placement.
    void updateInStrip(float cellX, float cellY, bool inputAllowed);
    // Hides the element from its scene's drawing and puts it where the item is.
    void copyTransformTo(ESceneElement* target) const;
    // The strip is sizing the item's cell: width 0 or height 0 fits as 0 x 0 with maxZoom 1.
    void fitInCell(float cellW, float cellH, float margin, float stripX, float stripY, float index);

    // In a flight's quad: each piece in flight (returning: each picked piece) at alpha 1.
    void drawFlyingPieces(const float quad[8], bool returning) const;

    // HoInventoryItem
    void refresh() override;
    void update() override {}
    void render(float zoomFactor) override;
    void pick(int32_t, int32_t) override {}
    void onEmptied() override { startShrink(); }
    void onUsedUp() override { startShrink(); }
    bool serializeBinary(HoBinaryArchive& archive) override;
    bool serializeXml(HoXmlArchive& archive) override;

    bool isShrinking() const { return shrinkTimer >= 0; }
    const std::vector<Piece>& pieceList() const { return pieces; }

    HoSceneIho* scene = nullptr;     // the owner
    ESceneElement* element = nullptr; // borrowed from the scene
    HoTransform transform;
    bool taken = false; // taken from the strip during the current hover
    float shrinkTime = 0, shrinkTimer = -1;
    float growTime = 0, growTimer = -1; // never started: items enter at full size
    int32_t stripIndex = 0;
    bool shown = false;
    float maxZoom = 0;
    std::vector<Piece> pieces;

private:
    void startShrink();
    // Sets the transform's size and its scale against the element's size.
    void sizeTransform(float w, float h);
    // A shrinking item is saved as used.
    void settleBeforeSave();
    void drawElement(ESceneElement* drawn, const float quad[8]) const;
};
