#pragma once

#include "MiniGames/Common/HoBoardPicture.h"
#include "MiniGames/Common/HoGunPlaces.h"
#include "MiniGames/Common/HoOwnElements.h"
#include "SceneObjects/Figures/HoFigure.h"
#include "SceneObjects/Renderables/HoSceneImage.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptLinks.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class ESceneElement;
class HoContent;
class HoScriptCommand;
class HoScriptFunction;

// The bubble shooter (the scene named "bubbleshooter").
//
// Bubbles hang from the top of the table ("#_table") in a hexagonal grid; the gun ("gun")
// turns to the pointer within an arc and a click shoots the bubble on "place_00". Shots bounce
// off the side walls, stick where they touch, three or more of one colour pop and bubbles cut
// off from the top row fall. New rows push in after "#_new_bubbles_after" shots; a bubble at
// the gun's level starts the game-over restart. Rows come from a layout drawn in ";###" lines
// of the scene's own script (HoSceneBubbleShooterLayouts.cpp) or at random. The script tunes
// the game through scene variables read at each use and hears about it through the event
// functions it declares. The grid is not saved: a loaded scene sets the game up afresh.
//
// Ownership: the scene owns every bubble (board, popping, falling, shot), the fields, the
// layouts and the board renderable; bubbles borrow the scene's elements, so they go before the
// scene's pools (clear, destructor), and take only the scene's own as kinds and particles. Option
// cells are borrowed from the scene's context; the kinds' list is held by a handle, as the script
// may set another scene's list there.
class HoSceneBubbleShooter : public HoScene {
public:
    struct Field;

    // A bubble: on the board, popping, falling or in flight.
    class Figure : public HoFigure {
    public:
        // element: a bubble kind (its "god", "nodrop", "nosticky", "square" read), or null.
        Figure(HoSceneBubbleShooter* owner, ESceneElement* element);

        HoSceneBubbleShooter* bubbles;
        int colour = 0;
        int stamp = 0; // a tick-counter value: visit mark of the fills, then the pop's timer
        bool started = false;
        HoSceneBubbleShooter::Field* field = nullptr; // null off the board
        float distance = 0;     // from the blast point
        bool god = false, nodrop = false, nosticky = false, square = false;
        float previousX = 0, previousY = 0;
    };
    using FigurePtr = std::unique_ptr<Figure>;

    struct Field {
        float x = 0, y = 0;
        Figure* bubble = nullptr; // null when empty
        int row = 0, column = 0;
        bool disabled = false;
    };

    // A hand-drawn level: cells row by row, 255 for none.
    struct Layout {
        int width = 0, height = 0;
        int lowestRow = 0, highestRow = 0;
        std::vector<uint8_t> cells;
        // The cell's kind, -1 for none or outside the layout.
        int cell(int x, int y) const;
    };
    static constexpr int kLayoutCount = 100;
    using LayoutTable = std::array<std::unique_ptr<Layout>, kLayoutCount>;

    // content: null for a scene outside any content set (fuzzing, benchmarks).
    explicit HoSceneBubbleShooter(HoContent* content);
    ~HoSceneBubbleShooter() override;
    static std::unique_ptr<HoScene> create(HoContent* content);

    void tickScene() override;
    // The game's state first (its figures hold the elements' pictures), then the scene's.
    void clear() override;
    // Binds the natives; then the scene's settings.
    void applySettings() override;

    // --- The game (HoSceneBubbleShooter.cpp) ---
    void resetGame();
    // Frees the bubbles, the fields, the shot and the layouts: the game's state only.
    void clearGame();
    bool setupBoard();
    void aimGun();
    void fire();
    void chooseNext();
    void swapBubbles();
    void checkGameOver(bool force);
    void drawBoard(float alpha);

    // --- Grid and rules (HoSceneBubbleShooterGrid.cpp, HoSceneBubbleShooterShot.cpp) ---
    bool buildGrid();
    // Fills the kept storage for a board of bubbles all in play at once.
    void keepRoomForBubbles() const;
    // count random rows from the top (start mode).
    void addRandomRows(int count);
    void addNewRow();
    void updateShot();
    void updateFalling();
    void updatePopping();
    void keepMinimumRows();
    bool checkHit(float x, float y);
    // Null when no free field is nearer than the view's width.
    Field* findFreeField(float x, float y);
    void matchFrom(Figure* bubble);
    void dropUnconnected();
    void bounceOff(const Figure& bubble);
    // The blast of the shot's kind (its "bomb" in diameters) around the shot.
    void explodeBomb(const Figure& shot);
    void sweepCannonball();
    bool isRowEmpty(int row) const;
    // The six neighbours of a field (left, right, above, below, the diagonal above and below),
    // by the current parity; null outside the grid.
    void neighbours(const Field& field, Field* (&out)[6]) const;

    // --- Layouts (HoSceneBubbleShooterLayouts.cpp) ---
    bool loadLayouts();
    // Reads the layouts of a script's text into the scene's table (as loadLayouts does with the
    // scene's own script); true when one was read.
    bool loadLayoutText(std::string_view text);
    // Reads every ";###" line of the text into the table; true when one was read.
    static bool parseLayouts(std::string_view text, LayoutTable& table);
    void fillFromLayout();
    // The layout "#_combination" names; null when none.
    const Layout* currentLayout() const;

    // --- What tests, bots and benchmarks read ---
    bool isSetUp() const { return setUp_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    float diameter() const { return diameter_; }
    float radius() const { return radius_; }
    float rowHeight() const { return rowHeight_; }
    Field& field(int column, int row) { return *fields_[size_t(row * columns_ + column)]; }
    const std::vector<Field*>& fields() const { return fields_; }
    std::vector<FigurePtr>& board() { return board_; }
    std::vector<FigurePtr>& popping() { return popping_; }
    std::vector<FigurePtr>& falling() { return falling_; }
    Figure* shot() const { return shot_.get(); }
    float shotDirectionX() const { return directionX_; }
    float shotDirectionY() const { return directionY_; }
    int currentColour() const { return currentColour_; }
    int nextColour() const { return nextColour_; }
    int busyCount() const { return busy_; }
    int dangerIndex() const { return dangerIndex_; }
    bool parity() const { return parity_; }
    int layoutRow() const { return layoutRow_; }
    int resetTime() const { return resetTime_; }
    float aimX() const { return aimX_; }
    float aimY() const { return aimY_; }
    int fireCooldown() const { return fireCooldown_; }
    const LayoutTable* layouts() const { return layouts_.get(); }
    ESceneElement* gun() const { return gun_; }
    ESceneElement* place(int i) const { return places_.place(i); }
    ESceneElement* table() const;
    // Table edges: left, top, right, bottom.
    float tableLeft() const { return corners_[0]; }
    float tableTop() const { return corners_[1]; }
    float tableRight() const { return corners_[2]; }
    float tableBottom() const { return corners_[5]; }
    int kindCount() const;
    // The kind's element, null outside the kinds or when it is another scene's (told once).
    ESceneElement* kindElement(int colour) const;
    // The pop's particle ("#_destroying_element"), null when it is another scene's (told once).
    ESceneElement* destroyingElement() const;
    // A kind property as a number (created with 0 when missing).
    static float kindNumber(ESceneElement* kind, const char* property);
    // A bubble of that kind in the field, on the board; null for no such kind.
    Figure* placeBubble(Field& field, int kind);
    // The shot as firing makes it, at (x, y) with the direction of angle degrees.
    Figure* makeShot(int colour, float x, float y, float angle);
    enum Option {
        kBulletSpeed, kDropSpeed, kStickyCeiling, kNewBubblesAfter, kStartRandomRows, kSpecialChance, kSpecialRow,
        kSpecial, kOptionCount
    };
    float option(int which) const;
    static float optionDefault(int which);
    // The whole part of a number from data within lo..hi (NaN: lo).
    static int wholeWithin(float value, int lo, int hi);

private:
    static void nativeReset(void* scene, HoScriptCommand* command);
    static void nativeSwap(void* scene, HoScriptCommand* command);
    static void nativeNewRow(void* scene, HoScriptCommand* command);
    static void nativeEffectReset(void* scene, HoScriptCommand* command);
    void installNatives();
    void bindOptions();
    void bindKinds();
    // A colour for the gun: a kind without "gunshot_disable"; -1 when there is none.
    int drawGunColour() const;
    void showPlaces();
    void restart();
    // What a native asked while the tick walked the lists, run at the tick's end.
    void runPending();

    // Grid helpers.
    void setBubble(Field& field, FigurePtr bubble);
    // The flood fill from start, stamped with the tick counter, into collected_: every bubble it
    // touches, or (sameColour) those of its colour that are not "god".
    void stampFrom(Figure* start, bool sameColour);
    void toPopping(FigurePtr bubble, bool started);
    FigurePtr takeFromBoard(Figure* bubble);
    void endShot(bool newRowCheck);
    void newRowCheck();
    void stickShot(bool cannonball);
    // One random row's kinds into rowKinds_ (-1: none).
    void randomRowKinds();
    // Whether the kind is plain (no cannonball, bomb, god or square), asked once per row: nothing
    // runs between a row's draws that could change a kind.
    bool isPlain(int kind);

    // Events.
    HoScriptFunction* declared(const char* name);
    void raise(const char* event, const Figure* bubble);
    // Bubble events pass colour, x, y; a colour below 0 passes nothing.
    void raiseAt(const char* event, int colour, float x, float y);

    HoContent* content_;
    bool setUp_ = false;
    std::vector<FigurePtr> board_, popping_, falling_;
    ESceneElement* renderElement_ = nullptr;
    std::unique_ptr<LayoutTable> layouts_;
    bool layoutsLoaded_ = false;
    EValue* combination_ = nullptr;
    int busy_ = 0;
    EValueArrayLink kinds_;
    FigurePtr shot_;
    float directionX_ = 0, directionY_ = 1;
    EValue* options_[kOptionCount] = {};
    float radius_ = 1, diameter_ = 2, rowHeight_ = 0;
    EValue* table_ = nullptr;
    EValue* destroying_ = nullptr;
    // Cells of the variables read every tick, kept once they exist until the next reset.
    struct Cells {
        EValue *enable = nullptr, *gunEnable = nullptr, *minimumRows = nullptr;
    } cells_;
    int resetTime_ = 0;
    int specialColumn_ = 0, randomRowCounter_ = 0;
    ESceneElement* gun_ = nullptr;
    HoGunPlaces places_;
    int currentColour_ = 0, nextColour_ = 0;
    std::vector<Field> fieldStore_;
    std::vector<Field*> fields_; // row by row; new rows move the pointers
    int columns_ = 0, rows_ = 0;
    float corners_[8] = {};
    float aimX_ = 0, aimY_ = 0;
    float blastX_ = 0, blastY_ = 0;
    bool parity_ = true;
    float shots_ = 0;
    bool cannonball_ = false;
    int layoutRow_ = 0;
    int dangerIndex_ = -1; // -1: no field lies below the gun's level
    float hitDistance_ = 0;
    int fireCooldown_ = 0;
    int disabledRowModifier_ = 0;
    int lastContactTick_ = -10;
    int popDelay_ = 0;
    HoOwnElements own_{"bubbleshooter", "a bubble or a particle"};
    HoBoardPicture picture_;
    // Scratch for the fills (kept to allocate nothing per shot).
    std::vector<Figure*> collected_;
    std::vector<int> rowKinds_;
    std::vector<float> rowX_;
    std::vector<signed char> rowPlain_; // by kind: -1 not asked yet this row
    bool walking_ = false;
    bool resetPending_ = false, newRowPending_ = false, effectResetPending_ = false;
};

// The render element's picture while the bubble shooter plays: it draws the board.
class HoRenderBubbleShuter : public HoBoardImage<HoSceneBubbleShooter> {
public:
    using HoBoardImage::HoBoardImage;
};
