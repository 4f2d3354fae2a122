// The bubble-shooter scene: its life, set-up, the tick, the gun, the two places, the game-over
// restart and the events.
#include "MiniGames/BubbleShooter/HoSceneBubbleShooter.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoTrig.h"
#include "Core/Base/Containers/EKeptStorage.h"
#include "Core/Base/Text/ENumbers.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/Scenes/HoSceneValues.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KRandom.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoSceneInputRecord.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

#include <algorithm>
#include <cmath>

namespace {

// Rows are found by position alone, so a new option needs its row in the same place as its entry
// in the enum.
struct BubbleOption {
    const char* name;
    float fallback;
};

// By HoSceneBubbleShooter::Option.
const BubbleOption kBubbleOptions[HoSceneBubbleShooter::kOptionCount] = {
    {"#_bullet_speed", 20},          {"#_drop_speed", 20},        {"#_sticky_ceiling", 0},
    {"#_new_bubbles_after", 5},      {"#e_start_with_random_rows", 3}, {"#e_special_chance", 2},
    {"#e_special_row", 1},           {"#e_special", 0},
};

// Nothing is converted: a text holding "5" reads as 0, just as an empty cell does.
float numberIn(const EValue& value) {
    return value.kind() == vtNumber ? value.number() : 0;
}

} // namespace

// --- Figures ---

HoSceneBubbleShooter::Figure::Figure(HoSceneBubbleShooter* owner, ESceneElement* element)
    : HoFigure(owner, element, nullptr), bubbles(owner) {
    // Without an element the four flags keep their false defaults and the bubble has no special
    // behaviour.
    if (!element)
        return;
    god = kindNumber(element, "god") != 0;
    nodrop = kindNumber(element, "nodrop") != 0;
    nosticky = kindNumber(element, "nosticky") != 0;
    square = kindNumber(element, "square") != 0;
}

// A null kind reads as 0, so callers can pass the result of kindElement straight in. Because the
// lookup may create the property, asking is not a pure read of the element.
float HoSceneBubbleShooter::kindNumber(ESceneElement* kind, const char* property) {
    ENamedValue* value = kind ? kind->findProperty(property, true) : nullptr;
    return value ? numberIn(value->value) : 0;
}

// --- Life ---

HoSceneBubbleShooter::HoSceneBubbleShooter(HoContent* content) : HoScene(sceneHostOf(content)), content_(content) {
    resetGame();
}

HoSceneBubbleShooter::~HoSceneBubbleShooter() {
    clearGame();
    places_.giveBack();
    picture_.reset();
}

std::unique_ptr<HoScene> HoSceneBubbleShooter::create(HoContent* content) {
    return std::make_unique<HoSceneBubbleShooter>(content);
}

// resetGame has to come last: it looks up option cells and script functions again, and ones bound
// before HoScene::clear could be left pointing at what that call removes.
void HoSceneBubbleShooter::clear() {
    clearGame();
    places_.giveBack();
    picture_.giveBack();
    HoScene::clear();
    resetGame();
}

void HoSceneBubbleShooter::applySettings() {
    installNatives();
    HoScene::applySettings();
}

// Puts the state back to "not set up", so that the next ticks run setupBoard again. It frees no
// bubbles or fields, so clearGame goes first when a game has been running. The pending flags and
// walking_ are left alone, as runPending calls this in the middle of its own round.
void HoSceneBubbleShooter::resetGame() {
    setUp_ = false;
    layoutsLoaded_ = false;
    parity_ = true;
    columns_ = rows_ = 0;
    renderElement_ = gun_ = nullptr;
    places_.forget();
    kinds_.reset();
    shot_.reset();
    radius_ = 1;
    diameter_ = 2;
    currentColour_ = nextColour_ = 0;
    hitDistance_ = 0;
    shots_ = 0;
    layoutRow_ = 0;
    // With -1 the scan in checkGameOver starts at the end of the fields and finds nothing.
    dangerIndex_ = -1;
    // 0 means that no restart is waiting; an empty board alone then does not cause one.
    resetTime_ = 0;
    specialColumn_ = randomRowCounter_ = 0;
    busy_ = 0;
    cannonball_ = false;
    layouts_ = std::make_unique<LayoutTable>();
    fireCooldown_ = 0;
    popDelay_ = 0;
    // A new game: what the old settings caused is told again should it come again.
    toldCauses().forget();
    cells_ = {};
    bindOptions();
    installNatives();
    disabledRowModifier_ =
        wholeWithin(HoEngine::configuredFloat("bubbleshooter.ios.disabled_row_modifier", 0), -1000000, 1000000);
}

// Leaves layouts_ null and setUp_ as it was, so unless the scene is being destroyed, resetGame
// must follow before the game is used again.
void HoSceneBubbleShooter::clearGame() {
    shot_.reset();
    board_.clear();
    popping_.clear();
    falling_.clear();
    fieldStore_.clear();
    fields_.clear();
    columns_ = rows_ = 0;
    layouts_.reset();
}

// May run repeatedly: each function is found by name and the same two fields are written again.
// Without a script context it does nothing, and a later call from applySettings or resetGame can
// still bind them.
void HoSceneBubbleShooter::installNatives() {
    HoScriptContext* context = scriptContext();
    if (!context)
        return;
    const struct {
        const char* name;
        HoScriptNativeCallback callback;
    } natives[] = {{"bubbleshooter_reset", &nativeReset},
                   {"e_switch_bubble", &nativeSwap},
                   {"change_bubble_in_gun", &nativeSwap},
                   {"e_new_row", &nativeNewRow},
                   {"bubbleshooter_effect_reset", &nativeEffectReset}};
    for (const auto& native : natives) {
        HoScriptFunction* function = context->findOrCreateFunction(native.name);
        function->nativeCallback = native.callback;
        // The natives cast this void pointer straight back to HoSceneBubbleShooter, so it must be
        // stored as exactly that type and not as a base class pointer.
        function->callbackArgument = this;
    }
}

// Runs at each reset too, so a 0 that a script wrote during the last game turns into the default
// again: "#_new_bubbles_after" goes from 0 to 5, while a 7 stays 7. onReset is raised after this,
// which gives the script a place to write its 0 once more.
void HoSceneBubbleShooter::bindOptions() {
    for (int i = 0; i < kOptionCount; ++i) {
        HoSceneVariable* variable = findOrCreateVariable(kBubbleOptions[i].name);
        options_[i] = variable ? variable->value : nullptr;
        // A 0 (or no number) reads as the default; a script that wants 0 writes it afterwards.
        if (options_[i] && numberIn(*options_[i]) == 0)
            options_[i]->setNumber(kBubbleOptions[i].fallback);
    }
    HoSceneVariable* combination = findOrCreateVariable("#_combination");
    combination_ = combination ? combination->value : nullptr;
    HoSceneVariable* table = findOrCreateVariable("#_table");
    table_ = table ? table->value : nullptr;
    HoSceneVariable* destroying = findOrCreateVariable("#_destroying_element");
    destroying_ = destroying ? destroying->value : nullptr;
}

// Both tests are negated so that NaN, which fails any comparison, leaves at the first one. They
// come before the cast because converting a float outside int's range is undefined. Within 0..10,
// 7.9 gives 7, -3 gives 0 and 25 gives 10.
int HoSceneBubbleShooter::wholeWithin(float value, int lo, int hi) {
    if (!(value >= float(lo)))
        return lo;
    if (!(value <= float(hi)))
        return hi;
    return int(value);
}

float HoSceneBubbleShooter::optionDefault(int which) {
    return kBubbleOptions[which].fallback;
}

// An unbound option reads as 0, not as its default.
float HoSceneBubbleShooter::option(int which) const {
    return options_[which] ? numberIn(*options_[which]) : 0;
}

// Natives asked while the tick or an event walks the lists wait for its end.
void HoSceneBubbleShooter::nativeReset(void* scene, HoScriptCommand*) {
    auto* self = static_cast<HoSceneBubbleShooter*>(scene);
    self->resetPending_ = true;
    if (!self->walking_)
        self->runPending();
}

void HoSceneBubbleShooter::nativeSwap(void* scene, HoScriptCommand*) {
    // Not deferred like the other natives: a swap exchanges two colours and leaves the bubble
    // lists as they are.
    static_cast<HoSceneBubbleShooter*>(scene)->swapBubbles();
}

void HoSceneBubbleShooter::nativeNewRow(void* scene, HoScriptCommand*) {
    auto* self = static_cast<HoSceneBubbleShooter*>(scene);
    self->newRowPending_ = true;
    if (!self->walking_)
        self->runPending();
}

void HoSceneBubbleShooter::nativeEffectReset(void* scene, HoScriptCommand*) {
    auto* self = static_cast<HoSceneBubbleShooter*>(scene);
    self->effectResetPending_ = true;
    if (!self->walking_)
        self->runPending();
}

void HoSceneBubbleShooter::runPending() {
    // Each may raise events that ask again: a bounded number of rounds.
    for (int round = 0; round < 4 && (resetPending_ || newRowPending_ || effectResetPending_); ++round) {
        // Keeps natives called from the events below to setting their flags, and keeps raiseAt
        // from entering this function a second time.
        walking_ = true;
        if (resetPending_) {
            // A row or an effect asked of the old board is dropped with it. The flags are cleared
            // before onReset is raised, so what that event asks for is kept.
            resetPending_ = newRowPending_ = effectResetPending_ = false;
            clearGame();
            resetGame();
            raise("onReset", nullptr);
        }
        if (newRowPending_) {
            newRowPending_ = false;
            // After a reset there is no grid until setupBoard has run, so the request is used up
            // without a row.
            if (setUp_)
                addNewRow();
        }
        if (effectResetPending_) {
            effectResetPending_ = false;
            if (setUp_)
                checkGameOver(true);
        }
        walking_ = false;
    }
    // Whatever is still asked after the fourth round is dropped. An onReset that itself calls
    // bubbleshooter_reset thus gets four resets and not an endless loop.
    resetPending_ = newRowPending_ = effectResetPending_ = false;
}

// --- Set-up ---

int HoSceneBubbleShooter::kindCount() const {
    const EValueArray* kinds = kinds_.get();
    return kinds ? kinds->count() : 0;
}

ESceneElement* HoSceneBubbleShooter::kindElement(int colour) const {
    // Covers the -1 of "no colour" as well as a colour left over from a longer list, since the
    // script can change the list during play.
    if (colour < 0 || colour >= kindCount())
        return nullptr;
    return own_.take(*this, arrayItem(kinds_.get(), colour));
}

ESceneElement* HoSceneBubbleShooter::destroyingElement() const {
    return own_.take(*this, destroying_);
}

ESceneElement* HoSceneBubbleShooter::table() const {
    return table_ ? table_->asElement() : nullptr;
}

void HoSceneBubbleShooter::bindKinds() {
    const HoSceneVariable* variable = findVariable("$bubble");
    EValueArray* outer = variable && variable->value ? variable->value->asArray() : nullptr;
    if (!outer || outer->count() == 0)
        return;
    const EValue* first = arrayItem(outer, 0);
    EValueArray* inner = first ? first->asArray() : nullptr;
    // "$bubble" may hold the kinds directly or a list of lists, of which the first is used: [a, b]
    // gives a and b, and [[a, b], [c]] gives a and b too.
    kinds_ = inner ? inner : outer;
    // An empty list counts as no list, so setupBoard looks for the kinds again on its next try.
    if (kindCount() == 0)
        kinds_.reset();
}

// Draws again until a permitted kind comes up, which gives each permitted kind the same chance.
// The first loop proves that there is one, as otherwise the second would not end.
int HoSceneBubbleShooter::drawGunColour() const {
    const int count = kindCount();
    bool any = false;
    for (int k = 0; k < count && !any; ++k)
        any = kindElement(k) && kindNumber(kindElement(k), "gunshot_disable") == 0;
    if (!any)
        return -1;
    int colour = 0;
    do
        colour = KRandom::rand() % count;
    while (!kindElement(colour) || kindNumber(kindElement(colour), "gunshot_disable") != 0);
    return colour;
}

void HoSceneBubbleShooter::showPlaces() {
    places_.show(0, kindElement(currentColour_));
    places_.show(1, kindElement(nextColour_));
}

// tickScene calls this each tick until it returns true. Parts already found are kept between
// tries, so elements, the table or the kinds may turn up at different times.
bool HoSceneBubbleShooter::setupBoard() {
    if (!layoutsLoaded_) {
        loadLayouts();
        layoutsLoaded_ = true;
    }
    if (!renderElement_) {
        ESceneElement* element = findElement("render");
        // renderElement_ is set only when the picture was taken on, so a failed attempt is
        // repeated on the next try.
        if (picture_.show(element, [this] { return std::make_unique<HoRenderBubbleShuter>(this); }))
            renderElement_ = element;
    }
    if (!gun_)
        gun_ = findElement("gun");
    places_.bind(*this);
    if (!kinds_)
        bindKinds();
    if (!renderElement_ || !gun_ || !places_.bound() || !table() || !kinds_ || !kindElement(0))
        return false;
    if (drawGunColour() < 0) {
        // The draw would never end.
        toldCauses().log("bubbleshooter: every bubble kind has gunshot_disable; the game does not start");
        return false;
    }
    if (!buildGrid())
        return false;
    // Room for a full board once the game can run; a scene that never sets up keeps none.
    for (auto* list : {&board_, &popping_, &falling_})
        list->reserve(1024);
    collected_.reserve(1024);
    keepRoomForBubbles();
    fillFromLayout();
    currentColour_ = drawGunColour();
    nextColour_ = drawGunColour();
    showPlaces();
    setUp_ = true;
    // Three quarters of a diameter: 40 gives 30. It must follow buildGrid, as before that
    // diameter_ may still hold the 2 from resetGame.
    hitDistance_ = diameter_ - diameter_ * 0.25f;
    return true;
}

void HoSceneBubbleShooter::keepRoomForBubbles() const {
    // Every field's bubble may be shot, pop with its burst or fall at once: the kept storage
    // holds them all before play, so that the first large pop does not allocate.
    constexpr int kMostKept = 1024;
    // The extra one is for the shot in flight. A grid of 12 by 10 reserves 121, while 40 by 30
    // would need 1201 and is held to 1024.
    const int most = std::min(columns_ * rows_ + 1, kMostKept);
    EKeptStorage::reserveFor<Figure>(most);
    HoFigure::keepRoomForChildren(most, destroyingElement());
}

// --- The tick ---

void HoSceneBubbleShooter::tickScene() {
    HoScene::tickScene();
    if (tickCounter < 2)
        return;
    if (!setUp_) {
        setupBoard();
        // Set-up takes a tick of its own; play begins with the next one.
        return;
    }
    if (HoSceneValues::holds(HoSceneValues::keptCell(this, cells_.enable, "#bubbleshooter_enable"), 0))
        return;
    // From here to the end of the tick, script natives that would free or shift bubbles only leave
    // a request, so the loops below keep valid iterators.
    walking_ = true;
    aimGun();
    HoEngine* engine = HoEngine::instance();
    if (engine && engine->input.buttonPressed[1])
        swapBubbles();
    updateShot();
    updateFalling();
    updatePopping();
    keepMinimumRows();
    if (shot_)
        shot_->update();
    for (auto* list : {&board_, &popping_, &falling_})
        for (const FigurePtr& figure : *list)
            figure->update();
    // Must stay behind the loops: it can move the whole board to the popping list or, through
    // restart, empty all the lists.
    checkGameOver(false);
    // setUp_ is asked again because the check above may have restarted the game, which leaves no
    // grid and no gun.
    if (setUp_ && !HoSceneValues::holds(HoSceneValues::keptCell(this, cells_.gunEnable, "#bubbleshooter_gun_enable"), 0)) {
        const HoSceneInputRecord* record = content_ ? &content_->input().record() : nullptr;
        if (record && record->click)
            fire();
        // Counts down after the click is handled, and only while the gun is enabled. A cooldown of
        // 3 refuses clicks on three such ticks and lets the fourth through; values below 0 do no
        // harm, as fire tests for more than 0.
        --fireCooldown_;
    }
    walking_ = false;
    runPending();
}

// --- Gun, places ---

void HoSceneBubbleShooter::aimGun() {
    if (!gun_)
        return;
    float px = 0, py = 0;
    if (content_)
        content_->host().pointerPosition(px, py);
    if (!std::isfinite(px))
        px = 0;
    if (!std::isfinite(py))
        py = 0;
    const float gx = numberIn(gun_->x), gy = numberIn(gun_->y);
    // The x difference goes first, so 0 degrees points towards growing y and 180 straight up. A
    // pointer 100 above the gun gives 180; one 100 up and 100 to the left gives -135, which
    // becomes 225 below. makeShot uses the same convention with sine for x and cosine for y.
    float a = std::atan2(px - gx, py - gy) * kDegreesPerRadian;
    if (a < 0)
        a += 360;
    // Outside the arc of 100 to 260 the gun rests just past its end, and the return below keeps
    // the last aim point. A pointer at 90 degrees shows the gun at 99.9, and a click still shoots
    // at the former point.
    gun_->angle.setNumber(a > 260 ? 260.1f : a < 100 ? 99.9f : a);
    if (a < 100 || a > 260)
        return;
    // The aim line through the gun and the pointer meets the top edge, or a side edge when
    // that point lies beyond it. Edges are lines through two corners.
    const double m = (double(py) - gy + 0.000001) / (double(px) - gx + 0.000001);
    // corners_ holds x, y pairs going round the table: 0 is top left, 2 top right, 4 bottom right
    // and 6 bottom left. from and to are such indices.
    auto meet = [&](int from, int to, double& x, double& y) {
        const double x1 = corners_[from], y1 = corners_[from + 1];
        // The small additions turn a vertical edge into a very steep one instead of a division by
        // zero: a side 400 high gets a slope of about 400 million.
        const double edge = (corners_[to + 1] - y1 + 0.000001) / (corners_[to] - x1 + 0.000001);
        if (edge == m)
            return false;
        // Solves gy + m * (x - gx) = y1 + edge * (x - x1) for x; equal slopes, which have no
        // single crossing, were turned away above.
        x = (m * gx - edge * x1 + y1 - gy) / (m - edge);
        // y from the flatter line: the steep one would multiply x's rounding.
        y = std::abs(edge) < std::abs(m) ? y1 + edge * (x - x1) : gy + m * (x - gx);
        return true;
    };
    double x = 0, y = 0;
    if (!meet(0, 2, x, y))
        return;
    if (x < tableLeft() && !meet(0, 6, x, y))
        return;
    // With the gun at (300, 400), the pointer at (400, 300) and a table from x 0 to 600 with its
    // top at y 0, the slope is -1 and the top edge would be met at x 700. That lies beyond 600, so
    // the right edge is used and the aim point becomes (600, 100).
    if (x > tableRight() && !meet(2, 4, x, y))
        return;
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    aimX_ = float(x);
    aimY_ = float(y);
}

// Replaces a shot already in flight; fire rules that out beforehand. For an unknown colour nothing
// changes and null comes back.
HoSceneBubbleShooter::Figure* HoSceneBubbleShooter::makeShot(int colour, float x, float y, float angle) {
    ESceneElement* kind = kindElement(colour);
    if (!kind)
        return nullptr;
    shot_ = std::make_unique<Figure>(this, kind);
    shot_->colour = colour;
    shot_->stamp = tickCounter;
    directionX_ = tableSin(angle);
    directionY_ = tableCos(angle);
    shot_->setX(x);
    shot_->setY(y);
    cannonball_ = kindNumber(kind, "cannonball") != 0;
    return shot_.get();
}

void HoSceneBubbleShooter::fire() {
    ESceneElement* place0 = places_.place(0);
    if (fireCooldown_ > 0 || shot_ || busy_ != 0 || !setUp_ || !place0)
        return;
    const float cx = numberIn(place0->cx), cy = numberIn(place0->cy);
    // Measured from the centre of the place and not taken from the gun's own angle, so the shot
    // heads for the aim point even when the place is off the gun's pivot.
    const float a = std::atan2(aimX_ - cx, aimY_ - cy) * kDegreesPerRadian;
    if (!makeShot(currentColour_, cx, cy, a))
        return;
    // The hidden place is also the sign that a reload is due: chooseNext returns at once while it
    // is visible.
    place0->setVisible(false, 0, false, nullptr);
    shots_ += 1;
    raise("onGunFired", shot_.get());
}

void HoSceneBubbleShooter::chooseNext() {
    const int count = kindCount();
    ESceneElement* place0 = places_.place(0);
    if (count <= 0 || (place0 && place0->visible))
        return;
    // Weighted kinds by their chance; the free ones (no chance, not disabled, not the next
    // colour, on the board) share what is left of 100.
    float sum = 0;
    int freeCount = 0;
    auto present = [this](int k) {
        for (const Field* field : fields_)
            if (field->bubble && field->bubble->colour == k)
                return true;
        return false;
    };
    // nextColour_ is still the bubble about to move into the gun, so a kind without a chance of
    // its own does not come twice running through this draw.
    auto isFree = [&](int k, float chance) {
        return chance <= 0 && kindNumber(kindElement(k), "gunshot_disable") == 0 && k != nextColour_ && present(k);
    };
    for (int k = 0; k < count; ++k) {
        const float chance = kindNumber(kindElement(k), "chance");
        if (isFree(k, chance))
            ++freeCount;
        else
            sum += chance;
    }
    float scale = 1;
    // Chances above 100 in total are scaled down and leave nothing for the free kinds: 150 and 50
    // give a scale of 2 and weights of 75 and 25.
    if (sum > 100) {
        scale = sum * 0.01f;
        sum = 100;
    }
    // One kind with a chance of 20 and four free kinds leave 80 to share, 20 for each.
    const float freeWeight = freeCount > 0 ? (100 - sum) / float(freeCount) : 0;
    const int roll = KRandom::rand() % 100;
    float running = 0;
    int choice = 0;
    for (int k = 0; k < count; ++k) {
        const float chance = kindNumber(kindElement(k), "chance");
        const float weight = chance > 0 ? chance : isFree(k, chance) ? freeWeight : 0;
        running += weight / scale;
        // The roll is 0 to 99 and the comparison strict, so a first kind of weight 20 gets exactly
        // the rolls 0 to 19. A roll that the weights do not reach leaves the choice at kind 0.
        if (running > float(roll)) {
            choice = k;
            break;
        }
    }
    // The old next colour has to move into the gun before the drawn one overwrites it.
    currentColour_ = nextColour_;
    nextColour_ = choice;
    showPlaces();
    if (place0) {
        place0->setVisible(true, 0, false, nullptr);
        raiseAt("onGunAddFigure", currentColour_, numberIn(place0->cx), numberIn(place0->cy));
    }
}

void HoSceneBubbleShooter::swapBubbles() {
    if (shot_ || !setUp_)
        return;
    std::swap(currentColour_, nextColour_);
    showPlaces();
    raise("onGunChangeFigure", nullptr);
}

// --- Game over ---

void HoSceneBubbleShooter::checkGameOver(bool force) {
    bool over = force;
    // Fields lie row by row, so the scan from dangerIndex_ to the end covers that row's remainder
    // and all rows below it.
    for (size_t i = dangerIndex_ < 0 ? fields_.size() : size_t(dangerIndex_); !over && i < fields_.size(); ++i)
        over = fields_[i]->bubble != nullptr;
    if (over) {
        raise("onStartReset", nullptr);
        ESceneElement* destroying = destroyingElement();
        for (size_t i = fields_.size(); i-- > 0;) {
            Figure* bubble = fields_[i]->bubble;
            if (!bubble)
                continue;
            // The bubble pointer stays valid after this, as taken now owns the figure and then
            // hands it to the popping list.
            FigurePtr taken = takeFromBoard(bubble);
            if (destroying) {
                auto child = std::make_unique<HoFigure>(this, destroying, nullptr);
                child->setX(bubble->x);
                child->setY(bubble->y);
                bubble->addChild(std::move(child));
                bubble->stamp = tickCounter + 1000;
            }
            toPopping(std::move(taken), true);
            ++busy_;
        }
        // One more than the bubbles moved, so 30 bubbles add 31 and even an empty board blocks
        // fire; resetGame sets the count back to 0.
        ++busy_;
        board_.clear();
        // A game over at tick 1000 sets 1200, and the strict comparison below lets the restart
        // happen from tick 1201, provided the board is empty.
        resetTime_ = tickCounter + 200;
    }
    if (board_.empty() && resetTime_ != 0 && resetTime_ < tickCounter)
        restart();
}

// Leaves the scene without a grid; the next tick that gets as far as the set-up builds a new one.
// onReset comes last so that the script meets the fresh state and can write its options.
void HoSceneBubbleShooter::restart() {
    resetTime_ = 0;
    clearGame();
    resetGame();
    raise("onReset", nullptr);
}

// --- Events ---

HoScriptFunction* HoSceneBubbleShooter::declared(const char* name) {
    HoScriptContext* context = scriptContext();
    HoScriptFunction* function = context ? context->findOrCreateFunction(name) : nullptr;
    // The lookup creates a missing function, so a non-null result does not mean that the script
    // declares the event; a body does.
    return function && function->funStatement ? function : nullptr;
}

void HoSceneBubbleShooter::raise(const char* event, const Figure* bubble) {
    if (bubble)
        raiseAt(event, bubble->colour, bubble->x, bubble->y);
    else
        raiseAt(event, -1, 0, 0);
}

void HoSceneBubbleShooter::raiseAt(const char* event, int colour, float x, float y) {
    HoScriptFunction* function = declared(event);
    if (!function)
        return;
    // Remembering the old value lets events nest: an event raised inside the tick or inside
    // another event leaves the requests to the outer one. Outside both, they run right here and
    // may free bubbles, so a caller there must not use a Figure pointer afterwards.
    const bool was = walking_;
    walking_ = true;
    EValue values[3];
    values[0].setNumber(float(colour));
    values[1].setNumber(x);
    values[2].setNumber(y);
    // Events without a bubble fill no parameter.
    function->callWith(values, colour >= 0 ? 3 : 0);
    walking_ = was;
    if (!walking_)
        runPending();
}
