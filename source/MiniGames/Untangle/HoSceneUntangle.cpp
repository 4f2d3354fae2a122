/*
 * Keeps the strings tied between pins, tests them in pairs for tangles and ends the game once none
 * is left. prepare collects the pins and arms the puzzle through active_; addString then fills
 * strings_, and tickScene marks the tangles and calls the script's game-over function. The
 * per-tick marking and the count that scripts read share one test, tangle, which works from the
 * pins' places at the moment of the call.
 */
#include "MiniGames/Untangle/HoSceneUntangle.h"

#include "Core/App/HoEngine.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/Scenes/HoSceneValues.h"
#include "MiniGames/Untangle/UntangleGeometry.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "Script/Language/HoScriptFunction.h"

#include <cstring>
#include <utility>

namespace {

constexpr char kPinPrefix[] = "untangle_pin_";

// The message callback hears text each time; the log tells it once, as a mistake of the scene
// file, which lacks what the puzzle needs.
void tellSceneMistake(const HoScene& scene, const char* text) {
    if (HoEngine* engine = HoEngine::instance())
        engine->reportScriptError(text, HoAuthorReport::errorText(scene.sceneFile(), 0, text).c_str());
}

UntangleGeometry::Point pinPlace(const ESceneElement* pin) {
    return {EValue::readNumber(&pin->x), EValue::readNumber(&pin->y)};
}

} // namespace

HoSceneUntangle::HoSceneUntangle(HoContent* content) : HoScene(sceneHostOf(content)) {
    isUntangle = true;
}

HoSceneUntangle::~HoSceneUntangle() {
    // Figures hold the elements' images: they go before the pools.
    dropStrings();
}

std::unique_ptr<HoScene> HoSceneUntangle::create(HoContent* content) {
    return std::make_unique<HoSceneUntangle>(content);
}

// The figures go before the base class clears the scene, in the same order as on destruction;
// pins_ holds plain pointers, so it is emptied here too.
void HoSceneUntangle::clear() {
    dropStrings();
    pins_.clear();
    active_ = false;
    HoScene::clear();
}

void HoSceneUntangle::dropStrings() {
    strings_.clear();
}

// The pins are collected only here, so an element added later is not in pins_ until the next call.
// addString does not check its ends against this list.
void HoSceneUntangle::prepare() {
    dropStrings();
    pins_.clear();
    for (ESceneElement* element : heldPointers(elements()))
        if (element && element->name && std::strncmp(element->name, kPinPrefix, sizeof kPinPrefix - 1) == 0)
            pins_.push_back(element);
    if (pins_.empty()) {
        tellSceneMistake(*this, "This scene is Untangle mini game but has no pins. Player can't play it.");
        active_ = false;
        return;
    }
    active_ = true;
    readSettings();
}

// A cell that is missing or not a number leaves the earlier value in place. The two switches are
// on only for exactly 1; another number turns them off.
void HoSceneUntangle::readSettings() {
    const EValue* low = HoSceneValues::cell(this, "#UNTANGLE_LOW_ANGLE");
    if (low && low->kind() == vtNumber)
        lowAngle_ = low->number();
    const EValue* keep = HoSceneValues::cell(this, "#UNTANGLE_KEEP_STRINGS");
    if (keep && keep->kind() == vtNumber)
        keepStrings_ = keep->number() == 1;
    const EValue* stretch = HoSceneValues::cell(this, "#UNTANGLE_STRETCH_STRINGS");
    if (stretch && stretch->kind() == vtNumber)
        stretchStrings_ = stretch->number() == 1;
}

// prepare sets active_ again, so a game already won can be played and won once more.
void HoSceneUntangle::clearUntangleStrings() {
    dropStrings();
    pins_.clear();
    prepare();
}

bool HoSceneUntangle::addString(ESceneElement* start, ESceneElement* end) {
    // A lazy scene prepares itself before its init sets these: the strings init ties read them.
    readSettings();
    ESceneElement* plainBase = findElement("untangle_string");
    ESceneElement* tangledBase = findElement("untangle_string_tangled");
    if (!plainBase || !tangledBase) {
        tellSceneMistake(*this, "new_untangle_string() called but cannot find base elements in scene.");
        return false;
    }
    // A string from a pin to itself has no direction and would tangle with every other.
    if (start && start == end)
        return false;
    // A save's strings come on top of those the init script ties: a second string between the
    // same pins would cross the first for ever.
    for (const auto& string : strings_)
        if ((string->start == start && string->end == end) || (string->start == end && string->end == start))
            return false;
    auto string = std::make_unique<UntangleString>();
    string->start = start;
    string->end = end;
    // Copied into the string, so a later change of the setting affects only strings tied
    // afterwards.
    string->stretch = stretchStrings_;
    if (string->stretch) {
        // Changes the shared base elements themselves, before the figures are made from them.
        plainBase->transform.pivotX.setNumber(1.0f);
        tangledBase->transform.pivotX.setNumber(1.0f);
    }
    string->plain = std::make_unique<HoFigure>(this, plainBase, nullptr);
    string->tangledFigure = std::make_unique<HoFigure>(this, tangledBase, nullptr);
    stringDepth_ = EValue::readNumber(&plainBase->z);
    strings_.push_back(std::move(string));
    return true;
}

// A string missing an end tangles with nothing, so it does not hold up the end of the game.
bool HoSceneUntangle::tangle(const UntangleString& one, const UntangleString& other) const {
    if (!one.start || !one.end || !other.start || !other.end)
        return false;
    // Each way round, as rounding may tell a near miss differently from either side.
    for (const auto& [a, b] : {std::pair{&one, &other}, std::pair{&other, &one}}) {
        const ESceneElement *aStart = a->start.get(), *aEnd = a->end.get();
        const ESceneElement *bStart = b->start.get(), *bEnd = b->end.get();
        if (UntangleGeometry::crosses(pinPlace(aStart), pinPlace(aEnd), pinPlace(bStart), pinPlace(bEnd)))
            return true;
        // The comparison is strict: with lowAngle_ at 10, an angle of 8 tangles and one of exactly
        // 10 does not.
        if (lowAngle_ > UntangleGeometry::sharedPinAngle(aStart, pinPlace(aStart), aEnd, pinPlace(aEnd), bStart,
                                                          pinPlace(bStart), bEnd, pinPlace(bEnd)))
            return true;
    }
    return false;
}

// The marks are cleared first because the loop only sets them. It does not stop at the first
// tangle, as the other tangled strings need their marks too; starting j at i + 1 tests 4 strings
// as 6 pairs.
bool HoSceneUntangle::markTangles() {
    for (auto& string : strings_)
        string->tangled = false;
    bool any = false;
    for (size_t i = 0; i < strings_.size(); ++i) {
        for (size_t j = i + 1; j < strings_.size(); ++j) {
            if (tangle(*strings_[i], *strings_[j])) {
                strings_[i]->tangled = strings_[j]->tangled = true;
                any = true;
            }
        }
    }
    return any;
}

// Counts pairs, not strings, and leaves the marks alone: one string crossing two others that are
// clear of each other gives 2, though three strings are tangled.
int HoSceneUntangle::tangledPairs() const {
    int pairs = 0;
    for (size_t i = 0; i < strings_.size(); ++i)
        for (size_t j = i + 1; j < strings_.size(); ++j)
            pairs += tangle(*strings_[i], *strings_[j]) ? 1 : 0;
    return pairs;
}

EValue* HoSceneUntangle::getMember(const char* member) {
    if (member && std::strcmp(member, "tangles") == 0) {
        // Counted afresh at each request into one cell of the scene, so a pointer returned earlier
        // shows the newer number.
        tanglesCell_.setNumber(float(tangledPairs()));
        return &tanglesCell_;
    }
    return HoScene::getMember(member);
}

void HoSceneUntangle::tickScene() {
    HoScene::tickScene();
    if (!active_)
        return;
    const bool tangled = markTangles();
    // Having no strings is not a win, so the game does not end before the script has tied the
    // first one. While the block cell holds 1 the marks are still refreshed and active_ stays set,
    // so the win comes on the first untangled tick after it is lifted.
    if (tangled || strings_.empty() || HoSceneValues::holds(HoSceneValues::cell(this, "#UNTANGLE_BLOCK_CHECK"), 1))
        return;
    // Cleared before the call: if the script's function restarts the puzzle with
    // clearUntangleStrings, the active_ set there must last. The game also ends when the script
    // defines no such function.
    active_ = false;
    if (HoScriptFunction* over = HoSceneValues::definedFunction(this, "on_untangle_game_over")) {
        EValue arguments[2];
        arguments[0].setNumber(1);
        arguments[1].setNumber(0);
        over->callWith(arguments, 2);
    }
}
