#pragma once

#include "Core/Base/Containers/EArray.h"
#include "Core/Base/Values/EValue.h"

#include <memory>
#include <vector>

class EFigure;
class ESceneElement;
class HoEffect;
class HoSceneMahjong;
class HoScriptContext;
class HoScriptFunction;
class MahjongLayer;
struct MahjongCell;
struct MahjongTiles;

// The mahjong board: a stack of layers of half-tile cells over the scene's "table", a
// symmetric pile laid by a seeded growth, faces given by simulating the removal of free pairs
// (so every deal can be cleared), and the play: selection, matches, shuffles and hints.
//
// Geometry comes from scene variables ("#e_cols_count", "#e_rows_count", "#e_x_offset",
// "#e_y_offset", "#e_x_shadow", "#e_y_shadow", "mj_floor_shadow") and faces from the elements
// "mj_normal_NN" and "mj_special_NN". Random choices come from KRandom::rand in a fixed order,
// so a seed replays a deal.
//
// Ownership: the scene owns the board; the board owns the bottom layer (which owns the rest).
// Templates, table and selection elements are the scene's.
class MahjongBoard {
public:
    explicit MahjongBoard(HoSceneMahjong& scene);
    ~MahjongBoard();
    MahjongBoard(const MahjongBoard&) = delete;
    MahjongBoard& operator=(const MahjongBoard&) = delete;

    // A table, a normal and a special template exist; nothing else works without them.
    bool valid() const { return valid_; }

    // --- Deal (MahjongDeal.cpp) ---
    // Lays out count tiles (0: as many as are placed, at least 10; odd counts round up) on at
    // most maxLayers layers, four-fold symmetric around the centre.
    void deal(int count, int maxLayers);
    // Gives faces so that the recorded pairs clear the board; specialPairs special pairs (the
    // centre pair among them). tries failed simulations redeal the layout.
    void assignFaces(int tries, int specialPairs);
    // Puts every tile at its cell at once.
    void placeAllTiles();
    // Free: nothing lies on it and its left or right side is open. simulated: tiles the face
    // simulation took count as gone.
    bool isFree(const EFigure* tile, bool simulated = false) const;

    // --- Play (MahjongPlay.cpp) ---
    // One update step: dying tiles, stuck boards, the End key, the pointer, refills beside a
    // hidden-object scene, the selection pulse.
    void step();
    void clickTile(EFigure* tile, bool free);
    void startShuffle();
    // The first free pair in the search order (later tile first); false when none. Allocates
    // nothing once the board has run a step.
    bool findFreePair(EFigure*& a, EFigure*& b);
    // Points two markers at a free pair; false without one.
    bool findHint(EArray<ESceneElement*, 0>& goThere);

    // --- State ---
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    float cellWidth() const { return cellWidth_; }
    float cellHeight() const { return cellHeight_; }
    float tileWidth() const { return tileWidth_; }
    float tileHeight() const { return tileHeight_; }
    float boardWidth() const { return boardWidth_; }
    float boardHeight() const { return boardHeight_; }
    MahjongLayer* bottom() const { return bottom_.get(); }
    MahjongLayer* top() const;
    int layerCount() const;
    MahjongTiles& tiles() const;
    // The pairs of the last face simulation, in their removal order (first, second, ...).
    const std::vector<EFigure*>& pairs() const { return pairs_; }
    const std::vector<ESceneElement*>& normalTemplates() const { return normal_; }
    const std::vector<ESceneElement*>& specialTemplates() const { return special_; }
    ESceneElement* table() const { return table_; }
    HoSceneMahjong& scene() const { return scene_; }
    EFigure* selected() const { return selected_; }
    bool shuffling() const { return shuffling_; }
    bool inputEnabled = false;
    // The explode settings every board's matches use (one holder for the run).
    static EValue& explodeSettings();

    // --- Used by the layers ---
    float xOffset() const { return xOffset_; }
    float yOffset() const { return yOffset_; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // Takes a tile off its cells and layer into the pool (countdown -1) or the dying list.
    void takeOff(EFigure* tile, bool dying, int countdown);

private:
    void readGeometry();
    void collectTemplates();
    void reportMissingElements() const;
    void prepareSelection();
    void fillExplodeSettings();
    // Deal steps.
    void shrinkTo(int target);
    bool placeAt(MahjongLayer* layer, int column, int row);
    void placeWithMirrors(MahjongLayer* layer, int column, int row);
    bool growPass(int maxLayers, int dc, int dr, const bool directions[9]);
    bool growOnTop();
    void removeEmptyLayers();
    void shadeLayers();
    // Room for a board's play before it starts: lists, kept effects, the trace.
    void keepRoomForPlay();
    // Face steps.
    int specialPairCount(int specialPairs);
    // Removes free pairs in a random order; stacked: when a single tile is free, it pairs with a
    // tile that only it holds down. True when the board empties.
    bool simulateRemoval(bool stacked);
    bool freeStackedPartner();
    // Takes two random free tiles as the next pair, with a random normal face.
    void pairRandomFreeTiles();
    void pairAtRandom();
    void giveFace(EFigure* tile, int face, bool special);
    void giveSpecialPairs(int count);
    // Play steps.
    void handlePointer();
    void select(EFigure* tile);
    void deselect();
    void match(EFigure* first, EFigure* second);
    void explode(EFigure* tile);
    void writeTrace();
    // The trace's array, made when missing (null without a script context); context: the
    // main scene's.
    EValueArray* traceArray(HoScriptContext*& context);
    void reserveTrace(int tiles);
    void refillBesideSearch();
    void moveTilesBack();
    // The second of two stuck tiles moves two columns aside, or on a narrow board the upper one
    // to a place of its layer where both are free; false when no such place exists.
    bool moveLastPairApart();
    // Puts the tile in the two free cells and moves the tiles back; false when a cell is missing
    // or taken, or (with an other tile) the two would not both be free there.
    bool moveTileTo(EFigure* tile, MahjongCell* top, MahjongCell* bottom, const EFigure* other);
    // The last two tiles that no place frees leave as a match.
    void finishLastPair();
    // On a deal with stacked pairs and no free pair: a free tile and a tile of its face that
    // only it holds down are set apart in the upper one's layer, or go as a match; false when
    // there is no such pair.
    bool freeStackedPair();
    // The upper tile takes the first place of its layer where both tiles are free.
    bool setApart(EFigure* upper, EFigure* other);
    void setBlockedHighlight(float value);
    static void onShuffledOut(HoEffect* effect);
    static void onShuffledBack(HoEffect* effect);
    static void onExploded(HoEffect* effect);
    void callEvent(int which);

    HoSceneMahjong& scene_;
    std::vector<ESceneElement*> normal_, special_;
    ESceneElement* table_ = nullptr;
    ESceneElement* selection_ = nullptr;
    std::vector<ESceneElement*> selectionTree_; // the selection and its descendants
    float boardWidth_ = 0, boardHeight_ = 0;
    float scaleX_ = 1, scaleY_ = 1;
    float tileWidth_ = 0, tileHeight_ = 0;
    float cellWidth_ = 0, cellHeight_ = 0;
    float xOffset_ = 20, yOffset_ = 10, xShadow_ = 0, yShadow_ = 0;
    int columns_ = 15, rows_ = 15;
    bool valid_ = false;
    std::unique_ptr<MahjongLayer> bottom_;
    EFigure* selected_ = nullptr;
    bool shuffling_ = false;
    // The deal's faces needed stacked pairs (set apart in play when no free pair is left).
    bool freesStackedPairs_ = false;
    // The tile whose move ends the current half of a shuffle; null when none runs.
    EFigure* lastMoved_ = nullptr;
    bool shuffledOut_ = false;
    HoScriptFunction* events_[5] = {};
    float pulse_ = 0; // the selected tile's highlight phase
    // Working lists of the face simulation and of the free-pair search (kept for reuse).
    std::vector<EFigure*> free_, blocked_, pairs_, freeTiles_;
};
