#pragma once

#include "Core/Base/ERecycler.h"
#include "Core/Base/EValue.h"
#include "MiniGames/Match3Engine/EBoardEvents.h"
#include "MiniGames/Match3Engine/EElement.h"
#include "MiniGames/Match3Engine/EFieldBoard.h"
#include "MiniGames/Match3Engine/EFigure.h"
#include "MiniGames/Match3Engine/EField.h"
#include "MiniGames/Match3Engine/Level/EInfoLayout.h"
#include "Script/Language/HoScriptFunction.h"
#include "SceneObjects/Renderables/HoSceneImage.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class ESceneElement;
class HoScene;

namespace NSMatch3 {

struct EInfoTable;

// A board: a grid of cells laid over one scene element (the board element), whose figures fall
// toward the drop side and enter from the cells' spawners. To scripts it is a function value
// named after the board element. It draws through a renderer that takes the board element's
// image place (the element's own image still draws first) and gives the image back when the
// board goes.
//
// Ownership: cells are one array; figures, detached records and value-list items come from the
// board's pools and are recycled, never freed one by one. Value lists handed to scripts stay
// valid until the start of the next board tick. The board lives no longer than its scene.
class ETable : public EElement, public HoScriptFunction, public EFieldBoard {
public:
    using Templates = std::array<ESceneElement*, layout::kSlots>;

    // Draws the board element's own image (when it has one), then the board.
    class ERenderer : public HoSceneImage {
    public:
        ERenderer(ETable& board, HoRenderable* previous);

        HoTexture* getTexture() override;
        KGraphic* getGraphic() override;
        void getFrameRect(int32_t time, float rect[4]) override;
        bool getLoopTime(int32_t time, int32_t& wrapped) override;
        void acquire() override;
        void release() override;
        void draw(ESceneElement* element, float alpha, const float source[8], const float destination[8]) override;
        void collectFiles(EArray<const char*>& files) override;

        ETable& board;
        HoRenderable* previous; // the scene's; null when the element had no image
    };

    // A figure that left its cell by command: it plays on as a plain scene element for 1000
    // board ticks, then goes back to the pool.
    struct EDetachedFigure {
        EFigure* figure = nullptr;
        uint32_t stamp = 0;
    };

    // Templates: the scene's figure template slots (null entries allowed).
    ETable(HoScene& scene, ESceneElement& element, const Templates& slots);
    ~ETable() override;

    // Placement from the board element, then the children's setup.
    void setup() override;
    void setupFromRecord(const EInfoTable& record);
    void start() override;
    void tick() override;
    void render(float alpha) override;
    // Empties the board: cells, figures, prototypes and markers go back to the pools.
    void clear();

    EFigure* makeFigure(int32_t slot);
    EFigure* spawnFigure(EField& cell, int32_t slot);
    void releaseFigure(EFigure* figure);
    void detachFigure(EFigure* figure, float sleepSeconds);
    // The figures' elements of index (cells in index order that exist and are not busy).
    EValueArray* collectFigures(int32_t index);
    // Pushes the figures around a cell away (radius 0 or less: half the board's diagonal).
    void emitPulse(int32_t column, int32_t row, float strength, float radius);
    void pushFrom(const EField& origin, float strength, float radius);

    // The cell a along the lateral and b along the fall direction from cell; null outside.
    EField* neighbour(const EField& cell, int a, int b) const;
    EField* cellAt(int32_t column, int32_t row);
    // A list that lives until the start of the next board tick.
    EValueArray* newValueList();

    // Both legs of a swap arrived: whether the swap stands (a match); false swaps the figures
    // back. The matching rules decide; until they do, every swap stands.
    bool resolveSwap(EField& cell, EField& other) {
        (void)cell;
        (void)other;
        return true;
    }

    // The two gravity passes (ETableGravity.cpp).
    void applyGravity();
    // The slide pass at one cell of an open line: whether the line stays open below it.
    bool slideInto(EField& cell);
    // Whether a figure is in, moving toward or will come to the cell from upstream. The answer is
    // kept per cell for the rest of the board tick.
    bool isFed(const EField* cell);

    // EFieldBoard
    void clearLater(EField& cell) override;
    void drawOnTop(EElement& figure) override;

    // HoScriptFunction: the board's value cells, else the function's members.
    EValue* getMember(const char* member) override;

    // The pool: a figure reset for use, and back.
    EFigure* takeFigure();
    void giveFigure(EFigure* figure);
    // Drops figure from the live figures, keeping their order.
    void removeLive(EFigure* figure);
    // Figures taken from the pool and not given back.
    int figuresInUse() const { return figuresInUse_; }

    HoScene& boardScene;
    ESceneElement& boardElement;
    Templates templates;
    uint32_t tickCount = 0;
    int32_t idleCount = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t dropSide = 2;
    std::vector<EField> cells; // index column + row * columns
    std::vector<EFigure*> prototypes;
    std::vector<EFigure*> liveFigures;
    EFigure* selectionMarker = nullptr;
    EFigure* hintMarker = nullptr;
    EFigure* pattern = nullptr; // null without a "figure_pattern" element
    EField* selectedCell = nullptr;
    EFigure* selectedFigure = nullptr;
    std::vector<EField*> landed;
    std::vector<EField*> cleared;
    std::vector<EDetachedFigure*> detached;
    EValue columnsCount, rowsCount, dropSideValue, dropSpeed, disableInput, hintTime, hintDuration,
        hintDownArrowTime, requiredDistance;
    EBoardEvents events;
    bool started = false;
    // isFed answers computed this board tick (a counter the tests read).
    uint32_t fedAnswers = 0;

private:
    // Board tick steps that the input and hint rules fill.
    void tickHints() {}
    void tickInput() {}
    void checkLandings();
    void tickMarkers();
    void place();
    void releaseValueLists();
    void releaseMarker(EFigure*& marker);
    void tickDetached();
    void sortLiveFigures();

    std::unique_ptr<ERenderer> renderer_;
    HoRenderable* previousImage_ = nullptr;
    ERecycler<EFigure> figurePool_;
    ERecycler<EDetachedFigure> detachedPool_;
    ERecycler<EValue> itemPool_;
    ERecycler<EValueArray> listPool_;
    std::vector<EValueArray*> valueLists_;
    // isFed per cell for this board tick: 0 not asked, 1 false, 2 true.
    std::vector<uint8_t> fedMemo_;
    int figuresInUse_ = 0;
};

} // namespace NSMatch3
