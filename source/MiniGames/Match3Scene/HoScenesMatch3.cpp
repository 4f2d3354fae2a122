// The match-3 scene: its life, the tick, the figure pool, the natives and the callbacks.
#include "MiniGames/Match3Scene/HoScenesMatch3.h"

#include "Core/App/HoScreen.h"
#include "Game/Content/HoContent.h"
#include "MiniGames/Match3Scene/HoScenesMatch3Effects.h"
#include "Script/Language/HoScriptCommand.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

#include <cmath>

HoScenesMatch3::HoScenesMatch3(HoContent* content)
    : HoScene(sceneHostOf(content)), content_(content), effectPool_(std::make_unique<EffectPool>()) {
    init();
}

HoScenesMatch3::~HoScenesMatch3() {
    freeBoard();
}

std::unique_ptr<HoScene> HoScenesMatch3::create(HoContent* content) {
    return std::make_unique<HoScenesMatch3>(content);
}

// Puts the play state back to its unbuilt values but releases nothing, so freeBoard has to run
// first when a board exists. The tick count, the walk depth and a pending reset are left as they
// are.
void HoScenesMatch3::init() {
    built_ = active_ = false;
    columns_ = rows_ = 10;
    cellWidth_ = cellHeight_ = cellDiagonal_ = 0;
    diagonalRatio_ = 1;
    pressed_ = firstSelected_ = secondSelected_ = hovered_ = nullptr;
    tutorial_[0] = tutorial_[1] = tutorial_[2] = nullptr;
    tutorialActive_ = false;
    refillStep_ = 0;
    pressX_ = pressY_ = 0;
    thunderboltImage_ = nullptr;
    selectionKind = explosionKind = hintSpecialKind = -1;
    inputBlockedUntil_ = 0;
    dropTotal_ = 0;
    idleCounter_ = 0;
    destroyedCount_ = 0;
    runningTableShake_ = nullptr;
    properties_.reset();
}

void HoScenesMatch3::freeBoard() {
    // A running table shake puts the table back before the board goes.
    if (runningTableShake_)
        runningTableShake_->restore();
    // This pointer only borrows an effect that boardEffects_ owns, so the restore above and this
    // line both come before the list is cleared.
    runningTableShake_ = nullptr;
    boardEffects_.clear();
    // Figures in use go through releaseFigure, which hands their particle instances back, before
    // the pool's records are destroyed.
    for (Match3Figure& figure : pool_)
        if (!figure.free)
            releaseFigure(figure);
    pool_.clear();
    cells_.clear();
    cellData_ = nullptr;
    kinds_.clear();
    dropTable_.clear();
    board_.reset();
}

void HoScenesMatch3::reset(const EValue* properties) {
    // Inside a walk the callers still hold figures, cells and effects, so the request is only
    // stored. The value is kept as well, and a second request in the same walk replaces the first.
    if (walking_ > 0) {
        resetPending_ = true;
        pendingProperties_.assign(properties);
        return;
    }
    freeBoard();
    init();
    // New settings: what the old ones caused is told again should it come again.
    toldCauses().forget();
    // Without properties the board stays unbuilt here, and the next tick builds it from the scene
    // variable.
    if (properties && !properties->isNone())
        buildBoard(properties);
}

void HoScenesMatch3::runPendingReset() {
    if (walking_ > 0 || !resetPending_)
        return;
    // The flag is dropped before the reset runs, so one request cannot run twice, and the local
    // copy keeps the value readable once the member is emptied.
    resetPending_ = false;
    const EValue properties = pendingProperties_;
    pendingProperties_.setNone();
    reset(&properties);
}

void HoScenesMatch3::clear() {
    freeBoard();
    init();
    HoScene::clear();
}

void HoScenesMatch3::applySettings() {
    HoScriptContext* context = scriptContext();
    const struct {
        const char* name;
        HoScriptNativeCallback callback;
    } natives[] = {{"match3_reset", &nativeReset},
                   {"match3_skipTutorial", &nativeSkipTutorial},
                   {"match3_hintPosition", &nativeHintPosition},
                   {"match3_fieldInputEnable", &nativeFieldInputEnable},
                   {"match3_changeFigure", &nativeChangeFigure}};
    for (const auto& native : natives) {
        HoScriptFunction* function = context->findOrCreateFunction(native.name);
        function->nativeCallback = native.callback;
        // The natives are static, so the scene travels as the callback argument and each native
        // casts it back.
        function->callbackArgument = this;
    }
    HoScene::applySettings();
}

// --- The tick ---

void HoScenesMatch3::tickScene() {
    HoScene::tickScene();
    const bool held = content_ && content_->host().leftButtonHeld();
    pressedEdge_ = releasedEdge_ = false;
    // An edge lasts one tick. It is worked out before the build check, so a button held since
    // before the board was built gives no press on the first played tick.
    if (held != previousButton_) {
        pressedEdge_ = held;
        releasedEdge_ = !held;
    }
    ++tickCount_;
    previousButton_ = held;
    if (!built_) {
        HoSceneVariable* variable = findVariable("#mg_match3Properties");
        // A build that fails leaves built_ false, so it is tried again on the next tick. A build
        // that succeeds also ends this tick, and play starts with the following one.
        buildBoard(variable ? variable->value : nullptr);
        return;
    }
    updateTutorial();
    // The limit itself is still blocked: with a limit of 120, tick 120 ignores input and tick 121
    // reads it.
    if (tickCount_ > inputBlockedUntil_)
        tickInput();
    if (!built_)
        return; // a script reset the board from a callback
    active_ = true;
    stepBoard();
}

void HoScenesMatch3::tickInput() {
    // Handlers can run script callbacks, and a raised depth makes a reset asked there wait. Each
    // later handler checks resetPending_, so a board about to go gets no more input, and the reset
    // runs once the depth is back.
    ++walking_;
    updateHover();
    updatePointer();
    if (pressedEdge_ && !resetPending_)
        onPointerPressed();
    // previousButton_ already holds this tick's state here, so this means the button is down now.
    if (previousButton_ && pointerMoved_ && pressed_ && !resetPending_)
        onPointerDragged();
    if (releasedEdge_ && !resetPending_)
        onPointerReleased();
    --walking_;
    runPendingReset();
}

void HoScenesMatch3::enableCell(int column, int row, bool enabled) {
    if (Match3Cell* cell = cellAt(column, row))
        cell->inputEnabled = enabled;
}

void HoScenesMatch3::updateTutorial() {
    // The first tutorial figure still set decides the stage, and each stage leaves just two cells
    // open. The second and third branches repeat on each tick of their stage, so a script that
    // disables cell (3, 6) in stage two finds it enabled again on the next tick. When no figure is
    // left, the last branch opens the whole board once.
    if (tutorial_[0] && !tutorialActive_) {
        refillStep_ = 0;
        for (Match3Cell& cell : cells_)
            cell.inputEnabled = false;
        enableCell(4, 3, true);
        enableCell(4, 4, true);
        tutorialActive_ = true;
    } else if (tutorial_[1] && !tutorial_[0]) {
        enableCell(4, 3, false);
        enableCell(4, 4, false);
        enableCell(3, 6, true);
        enableCell(3, 7, true);
    } else if (tutorial_[2] && !tutorial_[1]) {
        enableCell(3, 6, false);
        enableCell(3, 7, false);
        enableCell(5, 5, true);
        enableCell(5, 6, true);
    } else if (!tutorial_[2] && tutorialActive_) {
        for (Match3Cell& cell : cells_)
            cell.inputEnabled = true;
        tutorialActive_ = false;
    }
}

// --- The figure pool ---

Match3Figure* HoScenesMatch3::takeFreeFigure() {
    // The pool is not grown here: with every record in use the result is null, and callers must
    // expect that.
    for (Match3Figure& figure : pool_)
        if (figure.free) {
            figure.free = false;
            return &figure;
        }
    return nullptr;
}

void HoScenesMatch3::releaseFigure(Match3Figure& figure) {
    // Particle instances go back to their pools before the slots that refer to them are reset.
    releaseParticleImages(figure);
    figure.free = true;
    figure.moving = figure.landed = figure.destroying = false;
    figure.cell = nullptr;
    figure.x = figure.y = figure.width = figure.height = 0;
    figure.scaleX = figure.scaleY = 1;
    figure.angle = 0;
    figure.layer = 0;
    figure.color = figure.type = 0;
    figure.kindIndex = 0;
    figure.overlay.reset(false);
    figure.main.reset(false);
    figure.second.reset(true);
    ++figure.uses;
    figure.effects.clear(); // keeps its room: no allocation when the record is used again
    // Only the hover and press pointers are dropped here. Code that keeps the figure elsewhere
    // clears its own pointer, as nativeSkipTutorial does with tutorial_.
    if (hovered_ == &figure)
        hovered_ = nullptr;
    if (pressed_ == &figure)
        pressed_ = nullptr;
}

// Puts a figure into the cell at a row-major index and releases any other figure standing there.
// The figure's earlier cell is not touched, so a caller that moves a figure must empty that cell
// itself.
Match3Cell* HoScenesMatch3::placeFigure(Match3Figure* figure, int index) {
    if (!figure || index < 0 || index >= cellCount())
        return nullptr;
    Match3Cell& cell = cells_[size_t(index)];
    if (cell.figure && cell.figure != figure) {
        Match3Figure* old = cell.figure;
        // releaseFigure does not clear the cell's pointer to the figure, so the link is cut here
        // first.
        cell.figure = nullptr;
        releaseFigure(*old);
    }
    cell.occupied = true;
    cell.figure = figure;
    figure->cell = &cell;
    return &cell;
}

Match3Figure* HoScenesMatch3::createFigure(int kind, int column, int row) {
    if (kind < 0 || size_t(kind) >= kinds_.size())
        return nullptr;
    Match3Figure* figure = takeFreeFigure();
    if (!figure)
        return nullptr;
    changeKind(*figure, kind);
    figure->moving = false;
    const int index = row * columns_ + column;
    // The column needs its own check because the index would wrap: with 10 columns, column 10 of
    // row 2 gives 30, which is column 0 of row 3. Off the board the figure is still returned,
    // taken from the pool but without a cell.
    if (index >= 0 && column >= 0 && column < columns_)
        if (Match3Cell* cell = placeFigure(figure, index)) {
            figure->x = cell->centerX;
            figure->y = cell->centerY;
        }
    return figure;
}

void HoScenesMatch3::addEffect(Match3Figure& figure, EffectPtr effect) {
    if (!effect)
        return;
    const bool cancels = effect->cancelsOthers();
    figure.effects.push_back(std::move(effect));
    // Earlier effects are only marked, not removed, as the list may be being walked. The bound i +
    // 1 leaves out the effect just added.
    if (cancels)
        for (size_t i = 0; i + 1 < figure.effects.size(); ++i)
            figure.effects[i]->finished = true;
}

void HoScenesMatch3::addBoardEffect(EffectPtr effect) {
    if (effect)
        boardEffects_.push_back(std::move(effect));
}

void HoScenesMatch3::shakeTable() {
    if (runningTableShake_ && !runningTableShake_->finished) {
        runningTableShake_->duration += 50;
        return;
    }
    EffectPtr shake = makeEffect<EffectShakeTable>();
    // The raw pointer is taken before ownership moves to the list. It stays good when the list
    // reallocates, because only the owning pointers move.
    runningTableShake_ = static_cast<EffectShakeTable*>(shake.get());
    addBoardEffect(std::move(shake));
}

void HoScenesMatch3::stepBoardEffects() {
    ++walking_;
    // The size is read again on each round because a step or finish may add effects, and the walk
    // stops as soon as a reset is pending.
    for (size_t i = 0; i < boardEffects_.size() && !resetPending_;) {
        Effect* effect = boardEffects_[i].get();
        if (!effect->finished) {
            effect->step();
            ++i;
            continue;
        }
        // The effect leaves the list before its finish runs, so the finish can add effects without
        // disturbing this entry. The index stays put, since the next effect has moved into its
        // place. An effect that ends during its step is finished on the next call.
        EffectPtr held = std::move(boardEffects_[i]);
        boardEffects_.erase(boardEffects_.begin() + std::ptrdiff_t(i));
        held->finish();
    }
    --walking_;
    runPendingReset();
}

// --- Settings the board reads live ---

float HoScenesMatch3::propertyNumber(const char* internedName, float fallback) const {
    HoScriptFunction* properties = properties_.get();
    if (!properties)
        return fallback;
    ENamedValue* value = properties->properties.findOrCreate(internedName, false);
    return value && value->value.kind() == vtNumber ? value->value.number() : fallback;
}

float HoScenesMatch3::movingSpeed() const {
    // Not a positive number: a zero speed would divide by zero in every move.
    const float speed = propertyNumber(match3Names().movingSpeed, 20);
    return speed > 0 && std::isfinite(speed) ? speed : 20;
}

float HoScenesMatch3::variableNumber(const char* name, float fallback) const {
    const HoSceneVariable* variable = findVariable(name);
    return variable && variable->value && variable->value->kind() == vtNumber ? variable->value->number() : fallback;
}

double HoScenesMatch3::clock() const {
    return content_ ? content_->tickState().elapsedTime() : 0;
}

float HoScenesMatch3::screenOffsetX() {
    return screenLeft;
}

float HoScenesMatch3::screenOffsetY() {
    return screenTop;
}

Match3Cell* HoScenesMatch3::cells() {
    return cells_.data();
}

int HoScenesMatch3::cellCount() const {
    return int(cells_.size());
}


ESceneElement* HoScenesMatch3::tableElement() const {
    return board_ ? board_->table : nullptr;
}

// --- Callbacks ---

void HoScenesMatch3::callFigureCallback(const char* name, const Match3Figure& figure, bool withScreenOffset) {
    HoScriptContext* context = scriptContext();
    HoScriptFunction* function = context ? context->findOrCreateFunction(name) : nullptr;
    // A function that declares no parameters is not called.
    if (!function || function->formalCount() == 0)
        return;
    EValue values[6];
    values[0].setNumber(float(figure.type));
    values[1].setNumber(figure.kindIndex);
    values[2].setNumber(figure.screenX + (withScreenOffset ? screenOffsetX() : 0));
    values[3].setNumber(figure.screenY + (withScreenOffset ? screenOffsetY() : 0));
    values[4].setNumber(figure.cell ? float(figure.cell->column) : 0);
    values[5].setNumber(figure.cell ? float(figure.cell->row) : 0);
    // The raised depth keeps the figure and its cell alive if the script asks for a reset. The
    // reset is not run here, as the caller may still be using them.
    ++walking_;
    function->callWith(values, 6);
    --walking_;
}

void HoScenesMatch3::callPlain(const char* name) {
    HoScriptContext* context = scriptContext();
    if (HoScriptFunction* function = context ? context->findOrCreateFunction(name) : nullptr) {
        ++walking_;
        function->call(false, nullptr);
        --walking_;
    }
}

// --- Natives ---

namespace {

const EValue* match3Argument(HoScenesMatch3& scene, HoScriptCommand* command, int position) {
    HoScriptContext* context = scene.scriptContext();
    return command && context ? context->resolveValue(command->parameter(position), kResolveRead) : nullptr;
}

// Script parameters count from 1, so numbers[0] comes from parameter 1. On false, the entries from
// the failing one on are left unset, and callers must not read them.
bool match3Numbers(HoScenesMatch3& scene, HoScriptCommand* command, int count, float* numbers) {
    for (int i = 0; i < count; ++i) {
        const EValue* value = match3Argument(scene, command, i + 1);
        if (!value || value->kind() != vtNumber)
            return false;
        numbers[i] = value->number();
    }
    return true;
}

// A cell coordinate from a script number; out of int range counts as outside the board.
int match3Cell(float number) {
    // NaN fails both comparisons and gives -1. The cast truncates toward zero, so 3.9 gives 3 and
    // -0.5 gives 0.
    return number > -1e6f && number < 1e6f ? int(number) : -1;
}

} // namespace

void HoScenesMatch3::nativeReset(void* scene, HoScriptCommand* command) {
    auto* self = static_cast<HoScenesMatch3*>(scene);
    // An absent argument arrives as null, which frees the board and leaves the build to the next
    // tick.
    self->reset(match3Argument(*self, command, 1));
}

void HoScenesMatch3::nativeSkipTutorial(void* scene, HoScriptCommand*) {
    auto* self = static_cast<HoScenesMatch3*>(scene);
    for (Match3Figure*& figure : self->tutorial_) {
        if (figure)
            self->releaseFigure(*figure);
        // With all three entries null, the next updateTutorial takes its last branch and opens the
        // cells again.
        figure = nullptr;
    }
}

void HoScenesMatch3::nativeHintPosition(void* scene, HoScriptCommand* command) {
    auto* self = static_cast<HoScenesMatch3*>(scene);
    HoScriptContext* context = self->scriptContext();
    Match3Figure* figure = nullptr;
    // While the tutorial runs, the free search is not used, even when the stage's cell has no
    // figure; the script then gets 0, 0, 0.
    if (self->tutorialActive_)
        figure = self->tutorialHintFigure();
    else if (self->built_)
        figure = self->findHintFigure();
    const float found = figure ? 1.0f : 0.0f;
    const float x = figure ? figure->screenX + screenOffsetX() : 0;
    const float y = figure ? figure->screenY + screenOffsetY() : 0;
    const float results[3] = {found, x, y};
    // The results are written into the script's own variables, parameters 1 to 3, and one that
    // does not resolve is skipped.
    for (int i = 0; i < 3; ++i)
        if (EValue* variable = command && context ? context->resolveValue(command->parameter(i + 1), kResolveWrite) : nullptr)
            variable->setNumber(results[i]);
}

Match3Figure* HoScenesMatch3::tutorialHintFigure() {
    Match3Cell* cell = nullptr;
    if (tutorial_[0])
        cell = columns_ >= 5 && rows_ >= 5 ? cellAt(4, 4) : nullptr;
    else if (tutorial_[1])
        cell = columns_ > 3 && rows_ > 7 ? cellAt(3, 7) : nullptr;
    else if (tutorial_[2])
        cell = columns_ >= 6 && rows_ >= 6 ? cellAt(5, 5) : nullptr;
    return cell && cell->occupied ? cell->figure : nullptr;
}

void HoScenesMatch3::nativeFieldInputEnable(void* scene, HoScriptCommand* command) {
    auto* self = static_cast<HoScenesMatch3*>(scene);
    float numbers[3];
    // Truncation would turn a column of -0.5 into 0, so negative columns are refused before the
    // conversion.
    if (!match3Numbers(*self, command, 3, numbers) || numbers[0] < 0)
        return;
    if (Match3Cell* cell = self->cellAt(match3Cell(numbers[0]), match3Cell(numbers[1])))
        cell->inputEnabled = numbers[2] > 0;
}

void HoScenesMatch3::nativeChangeFigure(void* scene, HoScriptCommand* command) {
    auto* self = static_cast<HoScenesMatch3*>(scene);
    float numbers[4];
    if (!match3Numbers(*self, command, 4, numbers) || numbers[2] < 0)
        return;
    Match3Cell* cell = self->cellAt(match3Cell(numbers[2]), match3Cell(numbers[3]));
    if (!cell || !cell->occupied || !cell->figure)
        return;
    // The arguments are colour, type, column and row. Scripts pass floats, so the stored values
    // are converted to float before comparing. The first kind that agrees in both is used, and
    // without one the figure stays as it is.
    for (size_t kind = 0; kind < self->kinds_.size(); ++kind)
        if (float(self->kinds_[kind].type) == numbers[1] && float(self->kinds_[kind].color) == numbers[0]) {
            addEffect(*cell->figure, self->makeEffect<EffectChangeFigure>(cell->figure, int(kind)));
            return;
        }
}
