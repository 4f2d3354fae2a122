#pragma once

#include "Core/Base/Values/EValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ESceneElement;
class HoContent;
class HoScene;
class HoScenesMatch3;
class HoScriptFunction;
struct Match3Figure;

// Writes a board's "#mg_match3Properties" in C++ the way a scene script does: a properties
// function "props" with a table element "table" (cell size 10, centred at (100, 100)), kinds
// whose background elements "k<i>" measure 8 x 8, and the fields.
class Match3Properties {
public:
    // records: the scene whose script keeps the functions and lists (null: scene's own).
    Match3Properties(HoScene& scene, int columns, int rows, HoScene* records = nullptr);

    // A kind: its colour, type flags and drop chance; its index.
    int addKind(uint32_t color, uint32_t type = 0, float dropChance = 10);
    // count plain kinds of colours 1..count.
    void addPlainKinds(int count, float dropChance = 10);
    // One item per cell, row by row: a kind index (-1 for none) and the cell type.
    void setFields(const std::vector<int>& kinds, const std::vector<uint32_t>& types = {});
    void set(const char* name, const EValue& value);
    void setNumber(const char* name, float number);
    // The kind's pictures from an element of the scene's file in place of the made one.
    void setKindBackground(int kind, ESceneElement* element);
    void setKindForeground(int kind, ESceneElement* element);
    void setElement(const char* name, ESceneElement* element);
    void remove(const char* name);
    // The properties as a script value, and stored in "#mg_match3Properties".
    EValue value() const;
    void publish();

    HoScene& scene;
    HoScriptFunction* properties;
    ESceneElement* table;
    std::vector<ESceneElement*> kindElements;
    int columns, rows;

private:
    HoScene& records_;
    HoScriptFunction* record(const std::string& name);
    void setItems(const char* name, const std::vector<HoScriptFunction*>& items);

    std::vector<HoScriptFunction*> kinds_;
};

// A scene with a built board: rows of kind digits ("0120..."), '.' for an empty cell, '#' for a
// wall, 's' for an empty spawner; kinds 0-5 are plain colours 1-6. Outside any content set
// unless one is given (then it is the scene's host, but not one of its scenes).
struct Match3Setup {
    explicit Match3Setup(const std::vector<std::string>& layout, int plainKinds = 6, float dropChance = 10,
                         HoContent* content = nullptr);
    // Builds again after the test added kinds or properties.
    void rebuild();
    ~Match3Setup();
    Match3Figure* at(int column, int row);
    // The figures' kind digits as the layout spells them ('.' for empty).
    std::vector<std::string> layout();
    // Ticks until no figure has an effect or moves and no spawner waits to refill (at most limit);
    // the ticks taken, or -1.
    // Board effects step only when the test steps them.
    int settle(int limit = 2000);

    std::unique_ptr<HoScenesMatch3> scene;
    std::unique_ptr<Match3Properties> board;
};

// The particle instances the scene's board has taken from its pools: one per particle slot in use.
int lentParticleInstances(HoScenesMatch3& scene);
