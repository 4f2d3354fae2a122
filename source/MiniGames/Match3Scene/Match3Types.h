#pragma once

#include "MiniGames/Match3Scene/HoScenesMatch3.h"

#include <cstdint>
#include <memory>
#include <vector>

class ESceneElement;
class HoParticlePools;
class HoParticleSystemInstance;

// Figure type flags (a kind's "type", copied into its figures).
enum Match3FigureFlag : uint32_t {
    kFigureFixed = 0x1,       // never falls, never selected, swapped or hinted
    kFigureImmune = 0x2,      // bombs and thunderbolts leave it
    kFigurePassable = 0x4,    // a faller moves into its cell as into an empty one
    kFigureSpecial = 0x10,    // what a match of more than three turns its figure into
    kFigureBomb = 0x20,       // destroys its eight neighbours
    kFigureThunderbolt = 0x40, // clears its row and column up to the walls
    kFigureLocked = 0x100,    // cannot be selected or swapped, never hinted
};

// Cell type flags (a field's "type").
enum Match3CellFlag : uint32_t {
    kCellSpawner = 0x1,
    kCellWall = 0x2,
    kCellLocked = 0x4,
};

// The table element as it was when the board was built.
struct Match3Board {
    ESceneElement* table = nullptr;
    float width = 0, height = 0;
    float left = 0, top = 0;
    float scaleX = 1, scaleY = 1;
    float angle = 0;
    float x = 0, y = 0;
};

struct Match3FigureKind {
    ESceneElement* background = nullptr; // null unless an element with an image
    ESceneElement* foreground = nullptr;
    uint32_t color = 0;
    uint32_t type = 0;
    int8_t dropChance = 0;
};

struct Match3Cell {
    bool occupied = false;
    Match3Figure* figure = nullptr; // may stay set while not occupied: the next step releases it
    int column = 0, row = 0;
    float left = 0, top = 0, centerX = 0, centerY = 0;
    ESceneElement* topImage = nullptr;
    ESceneElement* bottomImage = nullptr;
    uint32_t type = 0;
    bool inputEnabled = true;
};

// A slot's particle instance goes back to the pools it came from, once: when it dies, when the
// slot takes another picture or is reset, and when its figure or the scene goes.
struct Match3ParticleReturn {
    HoParticlePools* pools = nullptr;
    void operator()(HoParticleSystemInstance* instance) const;
};
using Match3Particles = std::unique_ptr<HoParticleSystemInstance, Match3ParticleReturn>;

// One picture slot of a figure.
struct Match3Image {
    ESceneElement* element = nullptr; // null: the slot shows nothing
    // Set while the element is a particle element (one with a ".particles" definition) whose
    // instance still runs; the slot then draws its particles, not the picture.
    Match3Particles particles;
    bool visible = false;
    bool animate = false;
    float updatesShown = 0;
    float duration = 0; // updates before it hides; 0 for no limit
    float widthRatio = 1, heightRatio = 1;
    // The sheet cell shown and when it last moved on (content clock, ms).
    int frame = 0;
    double lastAdvance = 0;
    bool firstUpdate = true;
    float source[4] = {0, 0, 0, 0}; // left, top, right, bottom in the picture's pixels
    void reset(bool animated) {
        *this = Match3Image();
        animate = animated;
    }
};

struct Match3Figure {
    bool free = true;
    bool moving = false;
    bool landed = false;
    bool destroying = false;
    Match3Cell* cell = nullptr; // null for the tutorial and thunderbolt figures
    float x = 0, y = 0, width = 0, height = 0;
    float scaleX = 1, scaleY = 1, angle = 0;
    int layer = 0;
    uint32_t color = 0, type = 0;
    float kindIndex = 0;
    Match3Image overlay, main, second;
    std::vector<HoScenesMatch3::EffectPtr> effects;
    // Grows each time the record goes back to the pool: a walk over its effects stops when
    // the figure it began with is gone.
    uint32_t uses = 0;
    float screenWidth = 0, screenHeight = 0;
    float screenLeft = 0, screenRight = 0, screenTop = 0, screenBottom = 0;
    float screenX = 0, screenY = 0;

    bool has(uint32_t flag) const { return (type & flag) != 0; }
};

inline Match3Cell* HoScenesMatch3::cellAt(int column, int row) {
    if (!cellData_ || column < 0 || row < 0 || column >= columns_ || row >= rows_)
        return nullptr;
    return cellData_ + (row * columns_ + column);
}

inline const Match3Cell* HoScenesMatch3::cellAt(int column, int row) const {
    return const_cast<HoScenesMatch3*>(this)->cellAt(column, row);
}

// The interned names the board reads (properties of "#mg_match3Properties" and its items).
struct Match3Names {
    const char* created;
    const char* table;
    const char* cols;
    const char* rows;
    const char* hintTime;
    const char* movingSpeed;
    const char* figures;
    const char* background;
    const char* foreground;
    const char* color;
    const char* type;
    const char* dropChance;
    const char* fields;
    const char* figure;
    const char* bottom;
    const char* top;
    const char* effectThunderbolt;
    const char* effectSelection;
    const char* effectExplosion;
    const char* hintSpecial;
    const char* tutorial[3];
};
const Match3Names& match3Names();
