/*
 * Script commands that act on match-3 boards and figures. A handler turns its parameters into
 * boards, figures and numbers through the small readers at the top, checks them, and passes the
 * work on to the board, a cell or a figure's effects. Commands that give something back write it
 * into their first parameter; effect_whirl can write its key to a fourth. The table near the end
 * ties script names to handlers, and registerOnce hands it to the script registry.
 */
#include "MiniGames/Match3Engine/EMatch3Commands.h"

#include "Core/App/HoEngine.h"
#include "Game/Commands/HoCommandArguments.h"
#include "MiniGames/Match3Engine/EMatch3.h"
#include "MiniGames/Match3Engine/Effects/EEffectWhirl.h"
#include "Script/Language/HoScriptCommandDescription.h"
#include "Script/Language/HoScriptRegistry.h"

#include <cmath>
#include <mutex>

using namespace HoCommandArguments;

namespace NSMatch3 {

namespace {

constexpr const char* kTopic = "Mini-games";

// Finds the board behind a function value. The cast checks the real type, so a missing parameter,
// a value of another kind or another sort of function gives null, which the callers test for.
ETable* boardIn(HoScriptContext& context, const HoScriptCommand& command, int position) {
    const EValue* value = read(context, command, position);
    return value ? dynamic_cast<ETable*>(value->asFunction()) : nullptr;
}

// Like boardIn, but for a figure: an ordinary scene element fails the cast and gives null.
EFigure* figureIn(HoScriptContext& context, const HoScriptCommand& command, int position) {
    ESceneElement* element = elementIn(context, command, position);
    return element ? dynamic_cast<EFigure*>(element) : nullptr;
}

// The fallback stands in when the parameter yields no number, so trailing parameters can be left
// out.
float numberAt(HoScriptContext& context, const HoScriptCommand& command, int position, float fallback) {
    return numberOr(read(context, command, position), fallback);
}

// A number parameter as a whole number: its integer part, held inside int.
int wholeAt(HoScriptContext& context, const HoScriptCommand& command, int position, int fallback) {
    // Truncation goes toward zero: 2.9 gives 2 and -0.5 gives 0, so a value just below zero passes
    // a later check for a negative index.
    return truncated(std::trunc(numberAt(context, command, position, float(fallback))));
}

// Finds the board through the element it is built on, so the current scene has to be a match-3
// scene; in any other scene no board is turned.
void cmdDropSide(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementIn(context, command, 0);
    auto* scene = dynamic_cast<EMatch3*>(sceneOf(context.scene()));
    if (ETable* board = scene && element ? scene->boardOn(element) : nullptr) {
        const int side = wholeAt(context, command, 1, 2);
        // Brings any whole number into 0 to 3, since % keeps the sign of a negative: -1 gives (-1
        // + 4) % 4 = 3 and 5 gives 1. A missing side counts as 2, down.
        board->dropSide = ((side % 4) + 4) % 4;
        board->requestEmpty();
    }
    // Reached whether or not a board was found.
    if (HoEngine* engine = HoEngine::instance())
        engine->reportError("radi");
}

// An element without a board changes nothing; the scene's false result is dropped here.
void cmdDealBoard(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementIn(context, command, 0);
    if (auto* scene = dynamic_cast<EMatch3*>(sceneOf(context.scene())); scene && element)
        scene->dealBoard(element);
}

void cmdDetachFigure(HoScriptContext& context, HoScriptCommand& command) {
    ETable* board = boardIn(context, command, 0);
    EFigure* figure = figureIn(context, command, 1);
    // The figure must belong to the board named beside it; otherwise one board would be asked to
    // detach a figure that another board owns.
    if (board && figure && figure->board == board)
        board->detachFigure(figure, numberAt(context, command, 2, 0));
}

void cmdFireLightSurf(HoScriptContext& context, HoScriptCommand& command) {
    ETable* board = boardIn(context, command, 0);
    EField* start = board ? board->slideStart() : nullptr;
    // Counter and length start equal, so the flash begins at its full length. Only the cell the
    // board names as the start is set here.
    if (start)
        start->lightCounter = start->lightLength = numberAt(context, command, 1, 10);
}

// The target is written only after the board and the index have passed, so a bad call leaves the
// script's variable as it was. A missing index becomes -1 and is refused.
void cmdGetFigures(HoScriptContext& context, HoScriptCommand& command) {
    ETable* board = boardIn(context, command, 1);
    const int index = wholeAt(context, command, 2, -1);
    if (!board || index < 0 || index >= layout::kSlots)
        return;
    if (EValue* target = write(context, command, 0))
        target->setArray(board->collectFigures(index));
}

void cmdGetFigure(HoScriptContext& context, HoScriptCommand& command) {
    ETable* board = boardIn(context, command, 1);
    // The parameters come as column, then row. A missing one becomes -1, and the result is tested
    // for null before use.
    EField* cell = board ? board->cellAt(wholeAt(context, command, 2, -1), wholeAt(context, command, 3, -1)) : nullptr;
    if (!cell || !cell->figure)
        return;
    // A figure has two bases, and a script value holds the scene element one. figureIn casts back
    // from it when the script passes the figure to another command.
    if (EValue* target = write(context, command, 0))
        target->setElement(&cell->figure->element());
}

// Parameters after the board are two whole numbers for the cell, then two that keep their
// fractions; missing ones count as 0.
void cmdEmitPulse(HoScriptContext& context, HoScriptCommand& command) {
    if (ETable* board = boardIn(context, command, 0))
        board->emitPulse(wholeAt(context, command, 1, 0), wholeAt(context, command, 2, 0),
                         numberAt(context, command, 3, 0), numberAt(context, command, 4, 0));
}

// Only files a request with the board.
void cmdReset(HoScriptContext& context, HoScriptCommand& command) {
    if (ETable* board = boardIn(context, command, 0))
        board->requestRemix();
}

// Needs no board parameter, because effects are attached to the figure's own tree node.
void cmdEffectWhirl(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementArgument(context, command, 0);
    auto* figure = element ? dynamic_cast<EFigure*>(element) : nullptr;
    if (!figure)
        return;
    // Amplitude first, then seconds. node() picks the tree base, the one cmdEffectEnd later ends
    // effects on.
    EEffect::start<EEffectWhirl>(figure->node(), numberAt(context, command, 1, 0), numberAt(context, command, 2, 0));
    // The whirl's key goes to a fourth parameter when there is one; the table gives three.
    if (command.parameter(3))
        if (EValue* key = write(context, command, 3))
            key->setNumber(float(EEffect::kWhirl));
}

void cmdEffectEnd(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementArgument(context, command, 0);
    auto* figure = element ? dynamic_cast<EFigure*>(element) : nullptr;
    // A missing key becomes -1 and is refused below, so leaving it out does not end some effect by
    // accident.
    const int key = wholeAt(context, command, 1, -1);
    if (figure && key >= 0)
        figure->node().finishEffects(key);
}

void cmdCountByIndex(HoScriptContext& context, HoScriptCommand& command) {
    EValue* target = write(context, command, 0);
    if (!target)
        return;
    // Zero goes in before the other parameters are checked, so a bad board or kind leaves 0 in the
    // target and not an old count. cmdGetFigures differs: it leaves its target alone.
    target->setNumber(0);
    ETable* board = boardIn(context, command, 1);
    const int kind = wholeAt(context, command, 2, -1);
    // The upper bound is inclusive, unlike the index check in cmdGetFigures: a kind id may equal
    // layout::kSlots.
    if (!board || kind < 0 || kind > layout::kSlots)
        return;
    int count = 0;
    // Walks the cells, so a figure that no cell holds is not counted. The comparison is with
    // kindId, not with the element's index.
    for (const EField& cell : board->cells)
        count += cell.figure && cell.figure->kindId == kind ? 1 : 0;
    target->setNumber(float(count));
}

// A row's third string has one character per parameter: "vf**" of get_figure stands for the
// target, the board, the column and the row. A new handler has to read its parameters at the
// positions its string gives. The row with an empty name and no handler ends the table and must
// stay last.
HoScriptCommandDescription gRows[] = {
    {kCommandPlain, "drop_side", "e*", cmdDropSide, kTopic,
     "Turns the board on the element to fall toward a side (0 up, 1 right, 2 down, 3 left) and empties it; "
     "reports \"radi\"."},
    {kCommandPlain, "deal_board", "e", cmdDealBoard, kTopic,
     "Deals the board on the element again as its level record sets it out: its figures, spawners and "
     "drop side."},
    {kCommandPlain, "detach_figure", "fe*", cmdDetachFigure, kTopic,
     "Takes a figure off its board, leaving its cell asleep for the given seconds."},
    {kCommandPlain, "fire_light_surf", "f*", cmdFireLightSurf, kTopic,
     "Sweeps a flash of light across the board, lasting the given ticks (10)."},
    {kCommandPlain, "get_figures", "vf*", cmdGetFigures, kTopic,
     "Stores an array of the board's figures whose index is the number (0 to 29)."},
    {kCommandPlain, "get_figure", "vf**", cmdGetFigure, kTopic,
     "Stores the figure at a column and row of the board, when there is one."},
    {kCommandPlain, "emit_pulse", "f****", cmdEmitPulse, kTopic,
     "Pushes the board's figures away from a cell with a strength, within a radius."},
    {kCommandPlain, "reset", "f", cmdReset, kTopic, "Mixes the board's movable figures without making lines."},
    {kCommandPlain, "effect_whirl", "***", cmdEffectWhirl, kTopic,
     "Whirls a figure with an amplitude for the given seconds (its effect key is 5)."},
    {kCommandPlain, "effect_end", "**", cmdEffectEnd, kTopic, "Ends a figure's effect of the given key at once."},
    {kCommandPlain, "count_by_index", "vf*", cmdCountByIndex, kTopic,
     "Stores the number of the board's figures of a kind id (0 to 30)."},
    {kCommandPlain, "", "", nullptr},
};

} // namespace

namespace EMatch3Commands {

HoScriptCommandDescription* rows() { return gRows; }

// The guard keeps a repeated call from appending the same rows twice.
void registerOnce() {
    static std::once_flag once;
    std::call_once(once, [] { HoScriptRegistry::registerTable(gRows, -1); });
}

} // namespace EMatch3Commands

} // namespace NSMatch3
