// The ball-chain scene: its life, set-up, the tick, the gun, the two places and the events.
#include "MiniGames/BallChain/HoSceneZuma.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoTrig.h"
#include "Core/Base/Containers/EKeptStorage.h"
#include "Core/Base/Text/ENumbers.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/Scenes/HoSceneValues.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KRandom.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/ESceneGroup.h"
#include "SceneObjects/Scene/HoSceneInputRecord.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

#include <algorithm>
#include <cmath>

namespace {

// The fallback serves twice: bindOptions writes it into a cell that holds no number, and option
// returns it should the cell stop holding one later.
struct ZumaOption {
    const char* name;
    float fallback;
};

// By HoSceneZuma::Option.
const ZumaOption kZumaOptions[HoSceneZuma::kOptionCount] = {
    {"#zuma_enable", 0},           {"#zuma_special_chance", 3},     {"#zuma_bomb_radius", 10},
    {"#zuma_slow_duration", 200},  {"#zuma_bomb_chanse", 3},        {"#zuma_slow_chanse", 3},
    {"#zuma_start_speed", 40},     {"#zuma_normal_speed_after", 50}, {"#zuma_normal_speed", 1},
    {"#zuma_backward_speed", 5},   {"#zuma_bullet_speed", 40},      {"#zuma_balls_rotate", 1},
};

// The order is that of particles_, which bindOptions fills by index.
const char* const kZumaParticles[5] = {"#zuma_special_particle", "#zuma_destroying_particle",
                                       "#zuma_bomb_particle", "#zuma_barrier_particle", "#zuma_slow_particle"};

// Anything but a number counts as 0, so an unset coordinate or angle still gives usable
// arithmetic.
float zumaNumber(const EValue& value) {
    return value.kind() == vtNumber ? value.number() : 0;
}

} // namespace

// --- Figures ---

HoSceneZuma::Figure::Figure(HoSceneZuma* owner, ESceneElement* element)
    : HoFigure(owner, element, nullptr), zuma(owner), baseAngle(element ? zumaNumber(element->angle) : 0) {}

// Brings a spare figure back to the state of a new one. Each field that play changes has to be
// reset here, or a recycled ball would carry over its last life.
void HoSceneZuma::Figure::renew(ESceneElement* source) {
    rebind(source);
    previousX = previousY = 0;
    // No clamped index equals -1, so the next moveTo cannot take its early return and does place
    // the ball.
    pathIndex = -1;
    kind = kPlaceholder;
    colour = 0;
    dying = false;
    life = fadeDelay = 0;
    previousPathIndex = 0;
    // Read after rebind, so that it is the angle the figure has with its new source.
    baseAngle = angle;
    pullingBack = false;
}

// Puts the figure on path point k, clamped to the path. Without a path only the index is set and
// the position stays as it was.
void HoSceneZuma::Figure::moveTo(int k) {
    if (zuma->path_.empty()) {
        pathIndex = 0;
        return;
    }
    k = zuma->clampIndex(k);
    if (k == pathIndex)
        return; // most balls stand still most ticks
    const PathPoint& point = zuma->path_[size_t(k)];
    const bool rotate = zuma->option(kBallsRotate) != 0;
    if (children.empty()) {
        // A plain ball: nothing to carry along.
        x = point.x;
        y = point.y;
        // The path's direction is added to the figure's own angle: direction 90 and base angle 15
        // give 105. With "#zuma_balls_rotate" at 0 the angle is left alone.
        if (rotate)
            angle = zuma->directions_[size_t(k)] + baseAngle;
    } else {
        // A figure with children goes through the setters, so that they move and turn with it.
        setX(point.x);
        setY(point.y);
        if (rotate)
            setRotation(zuma->directions_[size_t(k)] + baseAngle);
    }
    pathIndex = k;
}

// Converts without undefined behaviour: NaN gives 0, and the limits of one thousand million fit an
// int. The cast drops the fraction, so -2.7 gives -2.
int HoSceneZuma::whole(float x) {
    if (!(x == x))
        return 0;
    return int(std::clamp(x, -1e9f, 1e9f));
}

// With 10 points, -3 gives 0 and 25 gives 9. An empty path also gives 0, which is then no valid
// index, so callers must check the path before using it.
int HoSceneZuma::clampIndex(int k) const {
    return path_.empty() ? 0 : std::clamp(k, 0, int(path_.size()) - 1);
}

// Takes a spare figure when there is one and allocates otherwise. The caller owns the result and
// still has to place it.
HoSceneZuma::FigurePtr HoSceneZuma::makeFigure(ESceneElement* element, int kind, int colour) {
    FigurePtr figure;
    if (!spare_.empty()) {
        // One of the same element keeps its picture's reference as it is.
        size_t pick = spare_.size() - 1;
        // Searched from the newest backwards. Without a match the newest is used, which is also
        // the cheapest to erase.
        for (size_t i = spare_.size(); i-- > 0;)
            if (spare_[i]->element == element) {
                pick = i;
                break;
            }
        figure = std::move(spare_[pick]);
        spare_.erase(spare_.begin() + std::ptrdiff_t(pick));
        figure->renew(element);
    } else {
        figure = std::make_unique<Figure>(this, element);
    }
    figure->kind = kind;
    figure->colour = colour;
    return figure;
}

// Null for a colour outside the ball list, so callers must check the result, as fire does.
HoSceneZuma::FigurePtr HoSceneZuma::makeBall(int colour) {
    if (colour < 0 || colour >= ballKindCount())
        return nullptr;
    return makeFigure(ballElement(colour), Figure::kBall, colour);
}

void HoSceneZuma::retire(FigurePtr figure) {
    // Kept for the next ball: spawning and firing then allocate nothing once the game runs.
    constexpr size_t kSpareLimit = 256;
    // A figure that finds no room is destroyed when this function returns. The limit equals the
    // room setupBoard reserves, so push_back does not have to grow the vector.
    if (figure && spare_.size() < kSpareLimit)
        spare_.push_back(std::move(figure));
}

// --- Life ---

HoSceneZuma::HoSceneZuma(HoContent* content) : HoScene(sceneHostOf(content)), content_(content) {
    // Natives, option cells and the placeholder therefore exist before the first tick.
    resetGame();
}

// No reset follows here, since resetGame would build a new placeholder and install the natives
// again in a scene that is going away.
HoSceneZuma::~HoSceneZuma() {
    clearGame(false);
    spare_.clear();
    picture_.reset();
    places_.giveBack();
}

std::unique_ptr<HoScene> HoSceneZuma::create(HoContent* content) {
    return std::make_unique<HoSceneZuma>(content);
}

void HoSceneZuma::clear() {
    // Figures hold the elements' images: they go before the pools.
    clearGame(false);
    spare_.clear();
    picture_.reset();
    places_.giveBack();
    HoScene::clear();
    // Comes after the base clear, so that the natives and variables it looks up are those of the
    // cleared scene.
    resetGame();
}

// Puts the game back to the state before set-up; with setUp_ false the next tick starts trying
// setupBoard again. The chain, the dying balls and the markers are not touched here, so a running
// game must go through clearGame.
void HoSceneZuma::resetGame() {
    setUp_ = false;
    controlPoints_.reset();
    ballKinds_.reset();
    specialKinds_.reset();
    gun_ = renderElement_ = bombElement_ = slowElement_ = nullptr;
    found_ = {};
    places_.forget();
    shot_.reset();
    barriers_.reset();
    path_.clear();
    directions_.clear();
    pathLength_ = 0;
    // A new game: what the old settings caused is told again should it come again.
    toldCauses().forget();
    unusablePoints_.clear();
    startIndex_ = 100;
    slowTimer_ = 0;
    spawned_ = 0;
    insertIndex_ = -1;
    placeholderStore_ = std::make_unique<Figure>(this, nullptr);
    // Ball colours start at 0, so -1 matches none of them.
    placeholderStore_->colour = -1;
    // A plain pointer beside the owner: it still finds the placeholder while the chain holds it.
    placeholder_ = placeholderStore_.get();
    inserting_ = false;
    installNatives();
    bindOptions();
    destroyed_ = special_ = false;
    resetPending_ = false;
}

// Destruction and clear pass false, because they have more to give back before or instead of a new
// game; "zuma_reset" passes true.
void HoSceneZuma::clearGame(bool thenReset) {
    // While inserting the placeholder stands in the chain and goes with it.
    placeholderStore_.reset();
    placeholder_ = nullptr;
    inserting_ = false;
    insertIndex_ = -1;
    chain_.clear();
    dying_.clear();
    markers_.clear();
    shot_.reset();
    path_.clear();
    directions_.clear();
    pathLength_ = 0;
    if (thenReset)
        resetGame();
}

void HoSceneZuma::installNatives() {
    HoScriptContext* context = scriptContext();
    const struct {
        const char* name;
        HoScriptNativeCallback callback;
    } natives[] = {{"zuma_reset", &nativeReset}, {"swap_bullets", &nativeSwapBullets}};
    for (const auto& native : natives) {
        HoScriptFunction* function = context->findOrCreateFunction(native.name);
        function->nativeCallback = native.callback;
        // The natives get this pointer back as a void* and cast it to HoSceneZuma, so exactly that
        // type must be stored.
        function->callbackArgument = this;
    }
}

void HoSceneZuma::bindOptions() {
    for (int i = 0; i < kOptionCount; ++i) {
        HoSceneVariable* variable = findOrCreateVariable(kZumaOptions[i].name);
        options_[i] = variable ? variable->value : nullptr;
        // Only a cell without a number gets the fallback, so a value set by the scene or a script
        // survives a reset.
        if (options_[i] && options_[i]->kind() != vtNumber)
            options_[i]->setNumber(kZumaOptions[i].fallback);
    }
    for (int i = 0; i < 5; ++i) {
        HoSceneVariable* variable = findOrCreateVariable(kZumaParticles[i]);
        particles_[i] = variable ? variable->value : nullptr;
    }
    HoSceneVariable* ignore = findOrCreateVariable("#click_ignore_region");
    clickIgnore_ = ignore ? ignore->value : nullptr;
}

// Read from the script cell at each call, so a script may change a setting during play.
float HoSceneZuma::option(int which) const {
    return EValue::numberOr(options_[which], kZumaOptions[which].fallback);
}

void HoSceneZuma::nativeReset(void* scene, HoScriptCommand*) {
    auto* self = static_cast<HoSceneZuma*>(scene);
    // From an event the tick is walking the chain: the reset waits for the tick's end.
    if (self->walking_)
        self->resetPending_ = true;
    else
        self->clearGame(true);
}

// Needs no delay as the reset does: it changes only the two colours and their pictures, not the
// chain.
void HoSceneZuma::nativeSwapBullets(void* scene, HoScriptCommand*) {
    static_cast<HoSceneZuma*>(scene)->swapBullets();
}

// tickScene calls this last, when none of its loops still holds a place in the chain.
void HoSceneZuma::runPendingReset() {
    if (!resetPending_)
        return;
    resetPending_ = false;
    clearGame(true);
}

// --- The render element's picture and the places' pictures ---

ESceneElement* HoSceneZuma::found(ESceneElement*& cell, const char* name) {
    // A name that is not found leaves the cell null and is looked up again next time. resetGame
    // empties the cells.
    if (!cell)
        cell = findElement(name);
    return cell;
}

void HoSceneZuma::bindRenderElement() {
    ESceneElement* element = found(found_.render, "render");
    // renderElement_ stays null until the picture can be shown, and setupBoard keeps coming back
    // here for as long as it is.
    if (picture_.show(element, [this] { return std::make_unique<HoRenderImage>(this); }))
        renderElement_ = element;
}

// Slot 0 shows the ball to be fired now, slot 1 the one after it.
void HoSceneZuma::showBall(int slot, ESceneElement* ball) {
    places_.show(slot, ball);
}

// --- Set-up ---

int HoSceneZuma::ballKindCount() const {
    const EValueArray* kinds = ballKinds_.get();
    return kinds ? kinds->count() : 0;
}

ESceneElement* HoSceneZuma::ballElement(int colour) const {
    return ownElement(arrayItem(ballKinds_.get(), colour));
}

ESceneElement* HoSceneZuma::ownElement(const EValue* value) const {
    return own_.take(*this, value);
}

// Accepts two shapes of "$ball", told apart by the first item. A flat list of elements serves as
// both normal and special balls; in a list of lists the first holds the normal balls and the
// second, if present, the special ones.
void HoSceneZuma::bindBallKinds() {
    const EValue* balls = HoSceneValues::keptCell(this, found_.balls, "$ball");
    EValueArray* outer = balls ? balls->asArray() : nullptr;
    if (!outer || outer->count() == 0)
        return; // an empty list names no kind
    const EValue* first = arrayItem(outer, 0);
    if (EValueArray* kinds = first ? first->asArray() : nullptr) {
        const EValue* second = outer->count() > 1 ? arrayItem(outer, 1) : nullptr;
        ballKinds_ = kinds;
        specialKinds_ = second ? second->asArray() : nullptr;
    } else {
        ballKinds_ = specialKinds_ = outer;
    }
    // Back to null, so that setupBoard does not take an empty list for a bound one and tries
    // again.
    if (ballKindCount() == 0)
        ballKinds_ = specialKinds_ = nullptr;
}

// Width times horizontal scale: a width of 40 at scale 1.5 counts as 60, and a negative scale
// counts as 0. The bomb and slow elements join in only once setupBoard has found them.
float HoSceneZuma::largestDiameter() const {
    float largest = 0;
    auto consider = [&largest](const ESceneElement* element) {
        if (element)
            largest = std::max(largest, element->baseWidth * std::max(0.0f, EValue::readNumber(&element->transform.scaleX)));
    };
    for (const EValueArray* kinds : {ballKinds_.get(), specialKinds_.get()})
        for (int i = 0; kinds && i < kinds->count(); ++i)
            if (const EValue* item = arrayItem(kinds, i))
                consider(item->asElement());
    consider(bombElement_);
    consider(slowElement_);
    return largest;
}

// Called every tick until it succeeds. Each call fetches only what is still lacking, so elements
// and variables may turn up in any order; nothing is started until all required parts are there.
bool HoSceneZuma::setupBoard() {
    if (!controlPoints_) {
        const HoSceneVariable* points = findVariable("#zuma_main_points");
        controlPoints_ = points && points->value ? points->value->asArray() : nullptr;
    }
    if (!ballKinds_)
        bindBallKinds();
    if (!renderElement_ && tickCounter > 1)
        bindRenderElement();
    places_.bind(*this);
    if (!gun_)
        gun_ = findElement("gun");
    if (pathLength_ == 0 && controlPoints_)
        buildPath();
    if (!controlPoints_ || !ballKinds_ || !renderElement_ || !gun_ || pathLength_ == 0 || !places_.bound())
        return false;
    // An element without a picture is treated like a missing one. Both extras are optional and do
    // not hold up the set-up.
    auto withImage = [](ESceneElement* element) { return element && element->renderable ? element : nullptr; };
    bombElement_ = withImage(found(found_.bomb, "bomb"));
    slowElement_ = withImage(found(found_.slow, "slow"));
    // Balls come in at point 100 and leave 100 points before the end: a shorter path would
    // put them past it.
    const float needed = 200 + largestDiameter();
    // The path must be strictly longer: with a largest ball of 60, 260 points are refused and 261
    // accepted. The negated test also refuses NaN.
    if (!(float(pathCount()) > needed)) {
        if (toldCauses().first("zuma: path"))
            KLog::print("zuma: the path has %d points, it needs more than %g", pathCount(), double(needed));
        return false;
    }
    const int count = ballKindCount();
    currentColour_ = 0;
    // With one kind both colours are 0, otherwise the game opens with 0 and 1.
    nextColour_ = std::min(1, count - 1);
    showBall(0, ballElement(currentColour_));
    showBall(1, ballElement(nextColour_));
    const HoSceneVariable* barriers = findVariable("#zuma_barriers");
    barriers_ = barriers && barriers->value ? barriers->value->asGroup() : nullptr;
    // Room for a long chain once the game can run; a scene that never sets up keeps none.
    chain_.reserve(512);
    dying_.reserve(512);
    spare_.reserve(256);
    keepRoomForBalls();
    setUp_ = true;
    return true;
}

void HoSceneZuma::keepRoomForBalls() const {
    // A path full of balls may burst at once, each with its particles: the kept storage holds
    // them all before play, so that the first long match does not allocate.
    constexpr int kMostKept = 1024;
    // A path of 3000 points and balls of 60 give 50 + 8 = 58. The divisor is at least 1, so balls
    // without a size do not divide by zero.
    const int most = std::clamp(int(float(pathCount()) / std::max(1.0f, largestDiameter())) + 8, 8, kMostKept);
    EKeptStorage::reserveFor<Figure>(most);
    for (const EValue* particle : particles_)
        HoFigure::keepRoomForChildren(most, particle ? particle->asElement() : nullptr);
}

// --- The tick ---

void HoSceneZuma::tickScene() {
    HoScene::tickScene();
    if (!setUp_) {
        setupBoard();
        return;
    }
    // From here until it is lowered, "zuma_reset" called by an event only leaves a request,
    // because clearing the chain would destroy figures these loops are using.
    walking_ = true;
    // Reported at the start of the tick after the flags were raised, and lowered at once so that
    // one destruction is told once.
    if (destroyed_) {
        raiseHaveSpecial();
        destroyed_ = special_ = false;
    }
    for (size_t i = 0; i < chain_.size(); ++i)
        chain_[i]->update();
    // The ball reported as first is the last entry of the chain.
    if (!chain_.empty())
        raiseFirstBallPosition(*chain_.back());
    for (size_t i = 0; i < dying_.size(); ++i)
        dying_[i]->update();
    aim();
    // With "#zuma_enable" at 0 the figures still update and the gun still follows the pointer, but
    // nothing advances and clicks are not taken.
    if (option(kEnable) != 0) {
        advanceChain();
        updateShot();
        updateDying();
        // Comes after updateShot, so a shot fired now makes its first move on the next tick.
        takeClick();
    }
    if (shot_)
        shot_->update();
    walking_ = false;
    runPendingReset();
}

void HoSceneZuma::takeClick() {
    HoSceneInputRecord* record = content_ ? &content_->input().record() : nullptr;
    float x = 0, y = 0;
    pointer(x, y);
    if (record && record->click && !clickIgnored(x, y))
        fire();
    HoEngine* engine = HoEngine::instance();
    // fire has had its turn already: if both buttons come in one tick, the new shot blocks the
    // swap.
    if (engine && engine->input.buttonPressed[1] && !shot_ && setUp_)
        swapBullets();
}

// Entries that are not elements are skipped, and without a region list no click is ignored.
bool HoSceneZuma::clickIgnored(float x, float y) const {
    const EValueArray* regions = clickIgnore_ ? clickIgnore_->asArray() : nullptr;
    for (int i = 0; regions && i < regions->count(); ++i) {
        const EValue* item = arrayItem(regions, i);
        ESceneElement* element = item ? item->asElement() : nullptr;
        if (element && element->hitTest(x, y))
            return true;
    }
    return false;
}

void HoSceneZuma::pointer(float& x, float& y) const {
    x = y = 0;
    if (content_)
        content_->host().pointerPosition(x, y);
}

// --- Gun, places ---

void HoSceneZuma::aim() {
    if (!gun_)
        return;
    float x = 0, y = 0;
    pointer(x, y);
    // The x difference comes first, so 0 degrees points towards growing y and 90 towards growing
    // x. fire uses the same convention.
    gun_->angle.setNumber(std::atan2(x - zumaNumber(gun_->x), y - zumaNumber(gun_->y)) * kDegreesPerRadian);
}

// One shot at a time: nothing happens while shot_ is set.
void HoSceneZuma::fire() {
    if (shot_ || !gun_)
        return;
    float x = 0, y = 0;
    pointer(x, y);
    const float gunX = zumaNumber(gun_->x), gunY = zumaNumber(gun_->y);
    const float a = std::atan2(x - gunX, y - gunY) * kDegreesPerRadian;
    shot_ = makeBall(currentColour_);
    if (!shot_)
        return;
    if (places_.place(0))
        places_.place(0)->setVisible(false, 0, false, nullptr);
    shot_->setX(gunX);
    shot_->setY(gunY);
    float speed = option(kBulletSpeed);
    // A shot slower than a pixel a tick never leaves the gun, and no other can be fired.
    if (!(std::fabs(speed) >= 1)) {
        if (toldCauses().first("zuma: bullet speed"))
            KLog::print("zuma: #zuma_bullet_speed %g leaves the shot standing; the default %g is used", double(speed),
                        double(kZumaOptions[kBulletSpeed].fallback));
        speed = kZumaOptions[kBulletSpeed].fallback;
    }
    // Sine belongs to x and cosine to y because the angle is measured from the y axis: 90 degrees
    // at speed 40 gives (40, 0).
    velocityX_ = tableSin(a) * speed;
    velocityY_ = tableCos(a) * speed;
    // Raised last, when the shot already stands at the gun and has its velocity.
    raiseBall("onGunFired", *shot_);
}

void HoSceneZuma::chooseNext() {
    const int count = ballKindCount();
    // A visible first place means its ball has not been fired, so the colours stay and a repeated
    // call changes nothing.
    if (count <= 0 || (places_.place(0) && places_.place(0)->visible))
        return;
    // With one kind the colour repeats.
    int drawn = 0;
    if (count > 1)
        do
            drawn = KRandom::rand() % count;
        while (drawn == nextColour_);
    currentColour_ = nextColour_;
    nextColour_ = drawn;
    showBall(0, ballElement(currentColour_));
    showBall(1, ballElement(nextColour_));
    if (places_.place(0))
        places_.place(0)->setVisible(true, 0, false, nullptr);
}

// Refused while a shot is out, since the first place is then hidden and waits for chooseNext.
void HoSceneZuma::swapBullets() {
    if (shot_ || !setUp_)
        return;
    showBall(0, ballElement(nextColour_));
    showBall(1, ballElement(currentColour_));
    std::swap(currentColour_, nextColour_);
}

// --- Events ---

HoScriptFunction* HoSceneZuma::declared(const char* name) {
    // The lookup creates a function when there is none, so its existence says nothing; only
    // funStatement shows that a script gave it a body.
    HoScriptContext* context = scriptContext();
    HoScriptFunction* function = context ? context->findOrCreateFunction(name) : nullptr;
    return function && function->funStatement ? function : nullptr;
}

// Handlers receive kind, colour, x and y, in that order.
void HoSceneZuma::raiseBall(const char* event, const Figure& ball) {
    if (HoScriptFunction* function = declared(event)) {
        EValue values[4];
        values[0].setNumber(float(ball.kind));
        values[1].setNumber(float(ball.colour));
        values[2].setNumber(ball.x);
        values[3].setNumber(ball.y);
        function->callWith(values, 4);
    }
}

void HoSceneZuma::raiseFirstBallPosition(const Figure& ball) {
    HoScriptFunction* function = declared("first_ball_position");
    if (!function)
        return;
    EValue values[7];
    values[0].setNumber(float(ball.kind));
    values[1].setNumber(float(ball.colour));
    values[2].setNumber(ball.x);
    values[3].setNumber(ball.y);
    // The progress in percent: index 600 on a path of 1200 points gives 600 / 12 = 50. setupBoard
    // has refused short paths, so the count is not 0 here.
    values[4].setNumber(float(ball.pathIndex) / (float(pathCount()) * 0.01f));
    values[5].setNumber(float(pathCount()));
    values[6].setNumber(float(ball.pathIndex));
    function->callWith(values, 7);
}

void HoSceneZuma::raiseHaveSpecial() {
    HoScriptFunction* function = declared("have_special");
    // A handler declared without a parameter is not called at all, as it could not receive the
    // answer of 1 or 0.
    if (function && function->formalCount() >= 1) {
        EValue value;
        value.setNumber(special_ ? 1.0f : 0.0f);
        function->callWith(&value, 1);
    }
}
