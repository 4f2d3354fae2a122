#pragma once

#include "Core/Base/Values/EValue.h"
#include "MiniGames/Common/HoOwnElements.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptLinks.h"

#include <cstdint>
#include <memory>
#include <vector>

class HoContent;
class HoScriptCommand;
class HoScriptFunction;
struct Match3Board;
struct Match3Cell;
struct Match3Figure;
struct Match3FigureKind;
struct Match3Image;

// A match-3 board played over a painted scene ("alt_ho_match3", "match3_*").
//
// The scene's script describes the board in "#mg_match3Properties" (a function value whose
// properties say the table element, the size, the kinds and the fields); the first tick that
// finds it complete builds the board, later ticks read the pointer, swap figures and run the
// board step (matches, falls, refills, hints). The board is not saved: a loaded scene builds it
// afresh. Scripts steer it through the natives "match3_reset", "match3_skipTutorial",
// "match3_hintPosition", "match3_fieldInputEnable", "match3_changeFigure" and hear about it
// through "onSelected", "onClick", "onMove", "onStartDestroying", "onDestroyed", "onDroped" and
// "onResetFigures".
//
// Ownership: the scene owns the board frame, cells, kinds, figure pool (never grown while the
// board exists, so figure and cell pointers stay valid until a reset) and the board effects;
// each figure owns its effects. Kinds, cells and the board borrow the scene's elements: the table
// and the kinds' pictures are taken only from the scene's own. The description is held by a
// handle, as the script may name another scene's function there.
class HoScenesMatch3 : public HoScene {
public:
    class Effect;
    class EffectMove;
    class EffectShake;
    class EffectImplode;
    class EffectExpand;
    class EffectRemoveFigure;
    class EffectPingPong;
    class EffectChangeFigure;
    class EffectThunderbolt;
    class EffectBomb;
    class EffectTimer;
    class EffectShakeTable;
    class EffectPool;
    // Effects live in the scene's pool: once it has grown to a board's busiest moment, making
    // and finishing effects allocates nothing.
    struct EffectDeleter {
        EffectPool* pool = nullptr;
        void operator()(Effect* effect) const;
    };
    using EffectPtr = std::unique_ptr<Effect, EffectDeleter>;
    // A new effect of the scene (constructor arguments after the scene).
    template <class T, class... Args>
    EffectPtr makeEffect(Args&&... args);

    // content: null for a scene outside any content set (tests, tools).
    explicit HoScenesMatch3(HoContent* content);
    ~HoScenesMatch3() override;
    // The factory's creator for the class key "HoScenesMatch3".
    static std::unique_ptr<HoScene> create(HoContent* content);

    // HoScene: the base tick, then the build (until built), the tutorial, input and the board
    // step. Drawing adds the figures and one step of each board effect. Settings bind the natives.
    void tickScene() override;
    void draw(float alpha, ESceneGroup* group, bool setView) override;
    void applySettings() override;
    void clear() override;

    // --- Building (HoScenesMatch3Build.cpp) ---
    // Builds the board from a properties value; false (the board stays unbuilt) when it is
    // incomplete or wrong, reported as the board's data says.
    bool buildBoard(const EValue* properties);
    // Fills the effect slots and the kept storage for a busy board before play.
    void keepRoomForPlay();
    // Frees the board and its effects; the next tick builds again (or at once from properties).
    // Asked while figures or board effects are being stepped, it runs when that walk ends.
    void reset(const EValue* properties);

    // --- Board rules (HoScenesMatch3Rules.cpp) ---
    // The first pattern the figure completes standing at (column, row), or -1. Moving figures
    // and the figure itself do not count.
    int matchAt(const Match3Figure* figure, int column, int row) const;
    // The first pattern that fits arms of matching figures reaching left, right, up and down
    // (0 to 2 cells each), or -1.
    static int patternForReach(int left, int right, int up, int down);
    // Removes the match the figure completes where it stands (moving figures count).
    void destroyMatch(Match3Figure* figure);
    void destroyFigure(Match3Figure* figure, bool transform, uint32_t kindType);
    void trySwap(Match3Figure* figure, int column, int row);
    bool fallStep(Match3Figure* figure);
    bool canBeFilledFromAbove(const Match3Cell& cell) const;
    void spawnFigure(Match3Cell& cell);
    // A figure that has a move making a match (the largest first), or null; reshuffles a
    // full board without moves.
    Match3Figure* findHintFigure();
    // The figure in the current tutorial stage's hint cell; null when none.
    Match3Figure* tutorialHintFigure();
    // The figure's neighbour cell that makes findHintFigure's match; false when none.
    bool hintTarget(const Match3Figure* figure, int& column, int& row);
    void stepBoard();
    // One step of each board effect (the scene's drawing runs it after the figures).
    void stepBoardEffects();

    // --- Pointer and selection (HoScenesMatch3Input.cpp) ---
    void updatePointer();
    void updateHover();
    void onPointerPressed();
    void onPointerDragged();
    void onPointerReleased();
    void showSelection();
    void clearSelection();
    // The cell under a board position; false off the board.
    bool cellUnder(float boardX, float boardY, int& column, int& row) const;
    void placeOnScreen(Match3Figure& figure) const;

    // --- Figures ---
    Match3Figure* takeFreeFigure();
    void releaseFigure(Match3Figure& figure);
    Match3Cell* placeFigure(Match3Figure* figure, int index);
    Match3Figure* createFigure(int kind, int column, int row);
    // Adds an effect to a figure's list; a move, implode, expand or ping-pong finishes the
    // figure's earlier effects (they still run their finish).
    static void addEffect(Match3Figure& figure, EffectPtr effect);
    void addBoardEffect(EffectPtr effect);
    // Gives the figure a kind's colour, type, size and pictures.
    void changeKind(Match3Figure& figure, int kind);
    // Starts a table shake, or makes the running one 50 steps longer.
    void shakeTable();

    // --- Picture slots (HoScenesMatch3Images.cpp) ---
    // mode 2: the kind's foreground (when it has one), else its background.
    void setFigureImage(Match3Figure& figure, Match3Image& slot, int kind, int mode);
    // The kind's background in the overlay slot for duration updates (0: until hidden).
    void showOverlay(Match3Figure& figure, int kind, float duration);
    void resetImageFrame(Match3Image& slot);
    // A particle slot's instance: one step per board step, fed while its duration lasts,
    // handed back when it has died.
    void stepParticleImages(Match3Figure& figure);
    // Every particle instance of the figure's slots goes back to the pools.
    void releaseParticleImages(Match3Figure& figure);
    // A particle element stands at its figure's screen centre while its instance starts, steps
    // or draws, and goes back to where it was.
    struct ParticleStage {
        ParticleStage(ESceneElement& element, const Match3Figure& figure);
        ~ParticleStage();
        ParticleStage(const ParticleStage&) = delete;
        ParticleStage& operator=(const ParticleStage&) = delete;
        ESceneElement& element;
        EValue x, y;
    };
    // --- Drawing (HoScenesMatch3Draw.cpp) ---
    // Layers 0 to 3, figures in pool order: main, second, overlay, each one quad through the
    // engine's batch at the scene's draw alpha.
    void drawFigures();
    // Moves an animated slot's sheet on by the content clock and counts the update; false when
    // its duration is over (the slot is hidden then).
    bool updateImageFrame(Match3Image& slot);
    // Between them the batch draws at the scene's alpha with the table's angle read once.
    void beginQuads();
    void endQuads();
    void drawSlot(Match3Figure& figure, Match3Image& slot);
    // Draws the thunderbolt's beams (its step runs while the scene draws).
    void drawBeams(EffectThunderbolt& bolt, Match3Cell& cell);

    // The moving speed now: "movingSpeed" when it is a positive number, else 20.
    float movingSpeed() const;
    // The callbacks of the figure (type flags, kind, screen centre, column, row).
    void callFigureCallback(const char* name, const Match3Figure& figure, bool withScreenOffset);
    void callPlain(const char* name);

    // A scene variable's number; fallback when it holds none.
    float variableNumber(const char* name, float fallback) const;

    // --- What tests, bots and effects read ---
    // Null outside the board (defined in Match3Types.h: the searches call it in their loops).
    Match3Cell* cellAt(int column, int row);
    const Match3Cell* cellAt(int column, int row) const;
    Match3Cell* cells();
    int cellCount() const;
    std::vector<Match3Figure>& pool() { return pool_; }
    const std::vector<Match3FigureKind>& kinds() const { return kinds_; }
    Match3Board* board() const { return board_.get(); }
    ESceneElement* tableElement() const;
    bool built() const { return built_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    float cellWidth() const { return cellWidth_; }
    float cellHeight() const { return cellHeight_; }
    int tickCount() const { return tickCount_; }
    int inputBlockedUntil() const { return inputBlockedUntil_; }
    int destroyedCount() const { return destroyedCount_; }
    bool tutorialActive() const { return tutorialActive_; }
    Match3Figure* firstSelected() const { return firstSelected_; }
    Match3Figure* secondSelected() const { return secondSelected_; }
    Match3Figure* tutorialFigure(int stage) const { return tutorial_[stage - 1]; }
    Match3Figure* thunderboltImage() const { return thunderboltImage_; }
    const std::vector<EffectPtr>& boardEffects() const { return boardEffects_; }
    EffectShakeTable* runningTableShake() const { return runningTableShake_; }
    void setRunningTableShake(EffectShakeTable* shake) { runningTableShake_ = shake; }
    const std::vector<int>& dropTable() const { return dropTable_; }
    int dropTotal() const { return dropTotal_; }
    float boardPointerX() const { return pointerBoardX_; }
    float boardPointerY() const { return pointerBoardY_; }
    // The content clock in milliseconds (0 outside a content set).
    double clock() const;
    // The screen offset added to pointer x and to "onDestroyed"'s position.
    static float screenOffsetX();
    static float screenOffsetY();

    // The match patterns: six steps, then (count, special).
    static constexpr int kPatternCount = 32;
    static constexpr int kPatternSteps = 6;
    static constexpr int kFirstLinePattern = 26; // the lines of three, each way
    static const int8_t kPatterns[kPatternCount][kPatternSteps + 1][2];
    static constexpr int kTutorialRefills = 9;
    static const int kTutorialPositions[kTutorialRefills];
    static constexpr int kHintSlots = 100;
    static constexpr int kMaxSide = 100;
    static constexpr int kTopLayer = 3;

    int selectionKind = -1;
    int explosionKind = -1;
    int hintSpecialKind = -1;

private:
    static void nativeReset(void* scene, HoScriptCommand* command);
    static void nativeSkipTutorial(void* scene, HoScriptCommand* command);
    static void nativeHintPosition(void* scene, HoScriptCommand* command);
    static void nativeFieldInputEnable(void* scene, HoScriptCommand* command);
    static void nativeChangeFigure(void* scene, HoScriptCommand* command);

    void init();
    void freeBoard();
    void updateTutorial();
    void enableCell(int column, int row, bool enabled);
    void tickInput();
    void stepFigure(Match3Cell& cell);
    void runPendingReset();
    // The hint search's copy of the board: still figures' colours in a padded grid.
    void fillHintGrid();
    // matchAt for a figure of that colour over the grid.
    int gridMatchAt(int64_t color, int column, int row) const;
    // A number property of the board's properties; fallback when absent or not a number.
    float propertyNumber(const char* internedName, float fallback) const;
    const EValue* property(const EValue* properties, const char* internedName) const;
    // Build steps.
    bool readKinds(const EValue* figures);
    // fields: null, not an array (no fields), or one item per cell.
    bool fieldsFit(const EValue* fields) const;
    void readFields(const EValue* fields);
    void readSpecialFigures(const EValue* properties);
    Match3Figure* makeLooseFigure(int kind, int layer);
    bool readKindIndex(const EValue* value, int& kind) const;

    HoContent* content_;
    std::unique_ptr<EffectPool> effectPool_; // first made, last gone: effects go back to it
    std::unique_ptr<Match3Board> board_;
    bool built_ = false;
    bool active_ = false;
    int columns_ = 10;
    int rows_ = 10;
    std::vector<Match3Cell> cells_;
    std::vector<int64_t> hintGrid_; // (columns + 4) x (rows + 4), refilled by each hint search
    Match3Cell* cellData_ = nullptr; // cells_'s, once built
    std::vector<Match3Figure> pool_;
    std::vector<Match3FigureKind> kinds_;
    float cellWidth_ = 0, cellHeight_ = 0, cellDiagonal_ = 0, diagonalRatio_ = 1;
    Match3Figure* pressed_ = nullptr;
    Match3Figure* firstSelected_ = nullptr;
    Match3Figure* secondSelected_ = nullptr;
    Match3Figure* hovered_ = nullptr;
    Match3Figure* tutorial_[3] = {};
    bool tutorialActive_ = false;
    int refillStep_ = 0;
    float pressX_ = 0, pressY_ = 0;
    int tickCount_ = 0;
    float pointerLastX_ = 0, pointerLastY_ = 0;
    float pointerScreenX_ = 0, pointerScreenY_ = 0;
    float pointerBoardX_ = 0, pointerBoardY_ = 0;
    bool pressedEdge_ = false, releasedEdge_ = false, previousButton_ = false, pointerMoved_ = false;
    std::vector<EffectPtr> boardEffects_;
    Match3Figure* thunderboltImage_ = nullptr;
    int inputBlockedUntil_ = 0;
    std::vector<int> dropTable_;
    int dropTotal_ = 0;
    float idleCounter_ = 0;
    int destroyedCount_ = 0;
    EffectShakeTable* runningTableShake_ = nullptr;
    HoScriptFunctionLink properties_; // the built board's properties; null before
    HoOwnElements own_{"match3", "the table or a figure's picture"};
    // Figure and board effects run script callbacks; a reset asked meanwhile waits for the walk.
    int walking_ = 0;
    float drawAlpha_ = 1; // the scene's alpha while it draws
    float tableAngle_ = 0; // the table's angle, read by beginQuads
    bool resetPending_ = false;
    EValue pendingProperties_;
};
