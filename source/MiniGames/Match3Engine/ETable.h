#pragma once

#include "Core/Base/Containers/ERecycler.h"
#include "Core/Base/Values/EValue.h"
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
// named after the board element, which reads as nothing once the board goes. It draws through a
// renderer that takes the board element's image place (the element's own image still draws
// first) and gives the image back when the board goes.
//
// Ownership: cells are one array; figures, detached records and value-list items come from the
// board's pools and are recycled, never freed one by one. Value lists handed to scripts, their
// items and what a script writes into them live in the board's memory until the start of the
// next board tick: a list or an item cell kept longer (in a variable of any scene, or copied
// into another list) reads as nothing from then on, as after the board goes. The board lives no
// longer than its scene.
class ETable : public EElement, public HoScriptFunction, public EFieldBoard {
public:
    using Templates = std::array<ESceneElement*, layout::kSlots>;

    // Draws the board element's own image (when it has one), then the board.
    class ERenderer : public HoSceneImage {
    public:
        ERenderer(ETable& board, const HoRenderableLink& previous);

        HoTexture* getTexture() override;
        KGraphic* getGraphic() override;
        void getFrameRect(int32_t time, float rect[4]) override;
        bool getLoopTime(int32_t time, int32_t& wrapped) override;
        void acquire() override;
        void release() override;
        void draw(ESceneElement* element, float alpha, const float source[8], const float destination[8]) override;
        void collectFiles(EArray<const char*>& files) override;

        ETable& board;
        // The element's own; null when it had none, or once it goes (a clone's is another scene's).
        HoRenderableLink previous;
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
    // Room in the pools and the kept store for a whole board busy at once.
    void keepRoomForPlay();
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
    // The column and row steps of (a, b) under the drop side.
    void offsetOf(int a, int b, int& columnStep, int& rowStep) const;
    // (a, b) of the board direction codes: 0 upstream, 1 and 3 lateral, 2 downstream.
    static constexpr int kCodeSteps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    EField* cellAt(int32_t column, int32_t row);
    // A list that lives until the start of the next board tick.
    EValueArray* newValueList();
    // A cell of the table's naming element, for a list.
    EValuePosition listItem(ESceneElement& element);

    // --- Player moves and matching (ETableMatching.cpp) ---
    // A hint candidate: swapping cell and partner makes a line of total cells (both lists).
    struct EHint {
        EField* cell = nullptr;
        EField* partner = nullptr;
        int32_t total = 0;
        int32_t direction = 0; // direction code from cell to partner
    };
    static constexpr int kMaxHints = 20;

    // The board direction code that leads to the neighbour on that screen side (0 up, 1 right,
    // 2 down, 3 left) under the current drop side.
    int rotateDirection(int screenDirection) const;
    // The cell at a board direction code (0 upstream, 1 and 3 lateral, 2 downstream); null outside.
    EField* step(const EField& cell, int code) const;
    // Pointer and button against the board element: hover, press, drag, release.
    void inputStep();
    // A press on a cell (null: outside the board): selects, drops the selection or asks a swap.
    void select(EField* cell);
    void requestSwap(EField& cell, int code);
    // The selected cell a exchanges its figure with b when the script agrees.
    void swap(EField& a, EField& b);
    // Whether the cell stands in a line of three or more; appends the line to out. With a
    // partner the partner's figure is taken as standing in the cell. Forced: only figures and
    // kinds count, not the cells' states.
    bool findMatches(EField& cell, std::vector<EField*>& out, EField* partner, bool forced);
    // Both legs of a swap arrived: whether the swap stands (a match); false swaps the figures back.
    bool resolveSwap(EField& a, EField& b);
    bool isMatchable(const EField& cell) const;

    // --- Idle time, hints and remix (ETableHints.cpp) ---
    void updateHint();
    // Rebuilds the hint candidates; their count.
    int findHints();
    const EHint* hints() const { return hints_.data(); }
    int hintCount() const { return hintCount_; }
    // Exchanges movable figures at random, undoing each exchange that makes a line.
    void remix();
    // Empties every cell: effects deleted, figures released; gravity refills them.
    void emptyCells();
    // remix and emptyCells for commands: asked from an event handler of this board's tick or
    // set-up, they run at its end, since the pass walks the cells and figures they touch.
    void requestRemix();
    void requestEmpty();
    // Deals the board again from the record, as when it started, its "drop_side" member set to the
    // record's side; asked inside this board's pass, it runs at the pass's end. The record must
    // outlive the board (the level file's, or the default).
    void requestDeal(const EInfoTable& record);
    // The cell where the slide pass starts, where the light sweep begins; null without cells.
    EField* slideStart();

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
    // The board's own lifetime, which its function value and its figures carry: it ends when the
    // board goes, so that a board kept by a script reads as nothing after a second settings pass.
    uint32_t memoryLifetime() const override { return lifetime_.stamp(); }
    // The board element's picture before the board took its place (null: none), and the board's.
    HoRenderable* previousImage() const { return renderer_->previous.get(); }
    const ERenderer* renderer() const { return renderer_.get(); }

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
    // Input: the pressed point (board-element units along its axes), the press, the cell pressed
    // and the cell under the pointer; null when none.
    float pressedX = 0;
    float pressedY = 0;
    bool pressed = false;
    EField* pressedCell = nullptr;
    EField* hoveredCell = nullptr;
    float hoverLevel = 1;
    // isFed answers computed this board tick (a counter the tests read).
    uint32_t fedAnswers = 0;

private:
    void tickHints();
    void checkLandings();
    void checkLanding(EField& cell);
    // Whether no existing cell lies downstream of the cell, up to the board's edge.
    bool atBorder(const EField& cell) const;
    // The figures of the cells as a value list for an event.
    EValueArray* figureList(const std::vector<EField*>& cells);
    void dropSelection();
    void runDeferred();
    void deal(const EInfoTable& record);
    void tickMarkers();
    void place();
    void releaseValueLists();
    void releaseMarker(EFigure*& marker);
    void tickDetached();
    void sortLiveFigures();

    std::unique_ptr<ERenderer> renderer_; // carries the board's lifetime
    ERecycler<EFigure> figurePool_;
    ELifetime lifetime_; // after the figure pool: it ends before the figures go
    ERecycler<EDetachedFigure> detachedPool_;
    ERecycler<EValue> itemPool_;
    ERecycler<EValueArray> listPool_;
    std::vector<EValueArray*> valueLists_;
    // The lifetime of the lists handed out and their item cells: renewed when the board takes
    // them back; declared after the pools, so that it ends before they go.
    ELifetime listsLifetime_;
    // isFed per cell for this board tick: 0 not asked, 1 false, 2 true.
    std::vector<uint8_t> fedMemo_;
    int figuresInUse_ = 0;
    // Scratch of the match and hint searches: each board has its own, since a set built on the
    // content-change thread may raise events while main-thread boards search.
    std::array<EField*, layout::kGridSide> axisA_{}, axisB_{};
    std::vector<EField*> scratch_, scratchOther_;
    std::array<EHint, kMaxHints> hints_{};
    int hintCount_ = 0;
    // The hint search's view of the cells: a matchable cell's kind id, else kNotMatchable.
    static constexpr int32_t kNotMatchable = INT32_MIN;
    std::vector<int32_t> hintKinds_;
    // Inside tick or set-up: a remix or emptying asked meanwhile runs at its end, since the
    // pass walks the cells and figures those would move or release.
    int passDepth_ = 0;
    bool remixPending_ = false;
    bool emptyPending_ = false;
    const EInfoTable* dealPending_ = nullptr; // null when no deal is asked
};

} // namespace NSMatch3
