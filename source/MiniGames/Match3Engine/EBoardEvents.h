#pragma once

#include "Core/Base/Values/EValue.h"

#include <initializer_list>

class HoScene;
class HoScriptFunction;

namespace NSMatch3 {

class EFigure;
class ETable;

// The script functions a board raises (found, or made empty, in its scene's script context
// when the board is built), and the scene's "#e_m3_return" cell that carries the verdict.
struct EBoardEvents {
    void lookUp(HoScene& scene);

    HoScriptFunction* onSelect = nullptr;
    HoScriptFunction* onDiselect = nullptr;
    HoScriptFunction* onDrag = nullptr;
    HoScriptFunction* onDrop = nullptr;
    HoScriptFunction* onDropToBorder = nullptr;
    HoScriptFunction* onSpawn = nullptr;
    HoScriptFunction* onMix = nullptr;
    HoScriptFunction* onMatch = nullptr;
    HoScriptFunction* onIdleReset = nullptr;
    HoScriptFunction* onArrowNeeded = nullptr;
    EValue* verdict = nullptr; // "#e_m3_return"; null before lookUp
};

// One argument of an event, read as its signature letter says: "T" the board, "F" a figure
// (none for null), "d" a number, "A" a value list, "&" a reference to a cell whose value goes in
// and comes back; any other letter takes the cell's value as it is.
struct EEventArgument {
    EEventArgument(ETable& table) : board(&table) {}
    EEventArgument(EFigure* piece) : figure(piece), isFigure(true) {}
    EEventArgument(float value) : number(value) {}
    EEventArgument(EValueArray* values) : list(values) {}
    EEventArgument(EValue* value) : cell(value) {}

    ETable* board = nullptr;
    EFigure* figure = nullptr;
    bool isFigure = false;
    float number = 0;
    EValueArray* list = nullptr;
    EValue* cell = nullptr;
};

// Raises one event of a board with its arguments by signature: only the formals the function
// declares receive values, and a "&" cell takes back what its formal holds after the call (an
// undeclared one stays as it was). True unless the script left "#e_m3_return" other than a
// number other than 0; a script that does not touch it agrees.
bool raiseEvent(ETable& board, HoScriptFunction* event, const char* signature,
                std::initializer_list<EEventArgument> arguments);

} // namespace NSMatch3
