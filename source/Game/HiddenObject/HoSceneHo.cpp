// A hidden-object scene's search: script interface, choosing the items, finishing.
#include "Game/HiddenObject/HoSceneHo.h"

#include "Core/Base/Text/EStartsWith.h"
#include "Core/App/HoEngine.h"
#include "Core/App/HoScreen.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Game/Content/HoContent.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KRandom.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Element/HoSceneElementHoInfo.h"
#include "SceneObjects/Scene/HoSceneInputRecord.h"
#include "Script/HoSceneCode.h"
#include "Script/Language/HoScriptCommand.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptSignal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

constexpr int kNamedObjects = 12; // "#ho_forced_object_01".."12", "#ho_ignore_object_01".."12"

// The text is cut at 63 characters, so formats must stay short: "#ho_forced_object_%.2d" with 3
// gives "#ho_forced_object_03".
std::string numberedName(const char* format, int number) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, number);
    return buffer;
}

// The item an element counts for: its name up to the first "|".
std::string itemNameOf(const char* elementName) {
    // "ho_key|2" gives "ho_key". Without a "|" find() returns npos and the whole name stays; a
    // null name gives an empty one.
    std::string name(elementName ? elementName : "");
    return name.substr(0, name.find('|'));
}

// Half away from zero, held inside int.
int roundedArgument(const EValue* value, int fallback) {
    if (!value || value->kind() != vtNumber)
        return fallback;
    const double x = value->number();
    const double r = std::trunc(x > 0 ? x + 0.5 : x - 0.5);
    // Not-a-number differs from itself and takes the fallback. The clamp has to come before the
    // cast, since converting a double outside int's range is undefined. 2.5 becomes 3 and -2.5
    // becomes -3.
    if (!(r == r))
        return fallback;
    return int(std::clamp(r, double(INT32_MIN), double(INT32_MAX)));
}

// A 32-bit draw of the kit's generator as a fraction of 2^32.
double unitRandom() {
    return double(KRandom::getRandom()) / 4294967296.0;
}

} // namespace

HoSceneHo::HoSceneHo(HoContent* content) : HoScene(sceneHostOf(content)), content_(content) {
    isHo = true;
    totalItems.setNumber(0);
    currentIterationValue.setNumber(0);
}

// The elements are still there while this body runs, as the base class is destroyed after it, so
// their records can be unlinked from the items before those go.
HoSceneHo::~HoSceneHo() {
    deleteItems();
}

std::unique_ptr<HoScene> HoSceneHo::create(HoContent* content) {
    return std::make_unique<HoSceneHo>(content);
}

void HoSceneHo::clear() {
    HoScene::clear();
    deleteItems();
    retiredItems_.clear(); // a clear waits until none of the scene's code runs
    clearSilhouettes();
    // These point into the script context's variables and functions. They are dropped with the
    // scene's contents and looked up again by applySettings(); their readers must allow for null
    // in between.
    blockRender_ = overridePick_ = disableItems_ = silhouetteSwitch_ = nullptr;
    onEnableItem_ = onRemoveSilhouette_ = nullptr;
    mhoBackground = nullptr;
}

EValue* HoSceneHo::getMember(const char* member) {
    if (member && std::strcmp(member, "total_items") == 0)
        return &totalItems;
    if (member && std::strcmp(member, "current_iteration") == 0) {
        // The script gets a copy refreshed from the integer on each read, so writing to it does
        // not move the search to another iteration. total_items above is the live value itself.
        currentIterationValue.setNumber(float(currentIteration));
        return &currentIterationValue;
    }
    return HoScene::getMember(member);
}

// Needs the script context to exist, as it is used here without a test. The scene passes itself as
// the callback argument, and the native functions cast that pointer straight back to HoSceneHo.
void HoSceneHo::applySettings() {
    HoScriptContext* context = scriptContext();
    const struct {
        const char* name;
        HoScriptNativeCallback callback;
    } natives[] = {{"ho_do_init", &nativeDoInit},
                   {"ho_reset", &nativeReset},
                   {"ho_find_random_item", &nativeFindRandomItem},
                   {"ho_pick_next_item", &nativePickNextItem},
                   {"e_ho_get_item", &nativeGetItem}};
    for (const auto& native : natives) {
        HoScriptFunction* function = context->findOrCreateFunction(native.name);
        function->nativeCallback = native.callback;
        function->callbackArgument = this;
    }
    for (const char* name : {"#ho_iterations_delay", "#ho_found_object", "#ho_next_slot_delay", "#sil_refresh_after"})
        findOrCreateVariable(name);
    // The value pointers are kept so that the tick can read the switches without a lookup by name.
    disableItems_ = findOrCreateVariable("#e_ho_disable_items")->value;
    silhouetteSwitch_ = findOrCreateVariable("#ho_is_siluete")->value;
    HoScene::applySettings();
    // Runs no script: the blocks of the fades it ends run after the walk.
    FadeBlocks blocks;
    for (int at = 0; at < elements().count(); ++at)
        if (ESceneElement* element = elements()[at].get();
            startsWith(element->name, "sil_") || startsWith(element->name, "picked_ho_"))
            setShown(element, false, blocks);
    runFadeBlocks(blocks);
    blockRender_ = findOrCreateVariable("#e_block_ho_inventory_render")->value;
    overridePick_ = findOrCreateVariable("#e_override_ho_pick")->value;
    onEnableItem_ = context->findOrCreateFunction("e_on_enable_ho_item");
    onRemoveSilhouette_ = context->findOrCreateFunction("e_on_remove_sil_ho_item");
}

void HoSceneHo::onContentInit() {
    HoEngine* engine = HoEngine::instance();
    counterOffsetX = engine ? engine->configFloat("hud.sil_inventory.num.counter.x", 0) : 0;
    counterOffsetY = engine ? engine->configFloat("hud.sil_inventory.num.counter.y", 0) : 0;
    // The configured offset read just above serves as the fallback here, so a scene's own variable
    // wins over the configuration, and a missing or non-number variable leaves the configured
    // value.
    counterOffsetX = variableNumber("#e_sil_inventory_counter_x", counterOffsetX);
    counterOffsetY = variableNumber("#e_sil_inventory_counter_y", counterOffsetY);
}

float HoSceneHo::variableNumber(const char* variableName, float fallback) const {
    const HoSceneVariable* variable = findVariable(variableName);
    const EValue* value = variable ? variable->value : nullptr;
    return value && value->kind() == vtNumber ? value->number() : fallback;
}

const char* HoSceneHo::variableText(const char* variableName) const {
    const HoSceneVariable* variable = findVariable(variableName);
    return variable && variable->value ? variable->value->text() : nullptr;
}

bool HoSceneHo::propertyAbove0(const ESceneElement* element, const char* propertyName) {
    ENamedValue* property = const_cast<ESceneElement*>(element)->findProperty(HoEngine::intern(propertyName), false);
    return property && property->value.kind() == vtNumber && property->value.number() > 0;
}

HoSceneHOItem* HoSceneHo::findItem(const std::string& itemName) const {
    for (const auto& item : items_)
        if (item->name == itemName)
            return item.get();
    return nullptr;
}

// Unlinks the element records, then moves the items aside instead of freeing them: a loop further
// up the stack, such as the one in start(), may still hold an item while a script it called
// replaces the search. The silhouette list holds plain pointers to the items and is emptied with
// them.
void HoSceneHo::deleteItems() {
    for (ESceneElement* element : heldPointers(elements()))
        if (element->hoInfo)
            element->hoInfo->item = nullptr;
    // Lists replaced earlier go once no Walk may hold them, so a scene that does not tick (a load
    // from another scene's menu) keeps at most one.
    if (walks_ == 0)
        retiredItems_.clear();
    std::move(items_.begin(), items_.end(), std::back_inserter(retiredItems_));
    items_.clear();
    silhouettes_.clear();
    ++listStamp_;
}

// Does nothing for a null element, so callers may pass a target that was not found. A fade block
// of a fade still running is not run here but added to blocks, and the caller must hand those to
// runFadeBlocks() or they are lost.
void HoSceneHo::setShown(ESceneElement* element, bool visible, FadeBlocks& blocks, int32_t length) {
    if (!element)
        return;
    // Showing or hiding ends a running fade and would run its block here: taken first, it waits.
    if (HoScriptClosure* block = element->fadeClosure;
        block && element->scene && element->fadeCounter < element->fadeLength) {
        element->fadeClosure = nullptr;
        element->endFade();
        blocks.emplace_back(element->scene, block);
    }
    element->setVisible(visible, length, false, nullptr);
}

void HoSceneHo::runFadeBlocks(FadeBlocks& blocks) {
    if (blocks.empty())
        return;
    HoSceneCode running(this);
    // The list is this walk's own local: no script reaches it.
    for (const auto& [scene, block] : blocks)
        scene->runClosure(block);
    blocks.clear();
}

// Frees the item at once, unlike deleteItems(), so its pointers in the element records and the
// silhouette list have to go first. Later items move down one place, which is why callers walk the
// list from its end. A record already linked to another item is left alone.
void HoSceneHo::removeItemAt(int index) {
    HoSceneHOItem* item = items_[size_t(index)].get();
    for (ESceneElement* element : item->elements)
        if (element->hoInfo && element->hoInfo->item == item)
            element->hoInfo->item = nullptr;
    silhouettes_.removeOrdered(item);
    items_.erase(items_.begin() + index);
}

// --- Script interface ---

void HoSceneHo::initFromCommand(HoScriptCommand* command) {
    // Parameters count from 1: debug, number of shown items, then the two iteration numbers. A
    // missing or non-number argument takes its fallback, so a bare ho_do_init is a search for 12
    // shown items without debug or iterations.
    HoScriptContext* context = scriptContext();
    auto argument = [&](int position, int fallback) {
        const EValue* value = command ? context->resolveValue(command->parameter(position), kResolveRead) : nullptr;
        return roundedArgument(value, fallback);
    };
    doInit(argument(1, 0) != 0, argument(2, 12), argument(3, 0), argument(4, 0));
    // Comes after doInit(), which sets the totalIterations that the report checks the groups
    // against.
    if (command)
        reportDeadSearch(command->sourceName ? command->sourceName : "", command->line);
}

// A search with nothing to find finishes as it starts, and an iteration without its group has
// nothing to find: told at the line that starts the search.
void HoSceneHo::reportDeadSearch(const std::string& file, int line) {
    const std::string sceneName = scriptName() ? scriptName() : "";
    bool objects = false;
    for (const ESceneElement* element : heldPointers(elements()))
        objects = objects || startsWith(element->name, "ho_");
    if (!objects) {
        HoAuthorReport::report(file, line, "the search of scene " + sceneName +
                                               " has no element ho_<name> to find: it finishes at once");
        return;
    }
    for (int k = 1; k <= totalIterations; ++k)
        if (!findGroup(numberedName("ho_iteration_%d", k).c_str()))
            HoAuthorReport::report(file, line, "ho_do_init names " + std::to_string(totalIterations) +
                                                   " iterations, but scene " + sceneName + " has no group " +
                                                   numberedName("ho_iteration_%d", k) +
                                                   ": that iteration has nothing to find and finishes at once");
}

void HoSceneHo::nativeDoInit(void* scene, HoScriptCommand* command) {
    auto* self = static_cast<HoSceneHo*>(scene);
    if (self->isHo)
        self->initFromCommand(command);
}

// reset() has to come first: it clears the marks of earlier searches, so their elements can be
// collected again. ho_do_init alone leaves the marked ones out.
void HoSceneHo::nativeReset(void* scene, HoScriptCommand* command) {
    auto* self = static_cast<HoSceneHo*>(scene);
    if (!self->isHo)
        return;
    self->reset();
    self->initFromCommand(command);
}

void HoSceneHo::nativeFindRandomItem(void* scene, HoScriptCommand*) {
    auto* self = static_cast<HoSceneHo*>(scene);
    if (self->isHo)
        self->findRandomItem();
}

void HoSceneHo::nativePickNextItem(void* scene, HoScriptCommand*) {
    auto* self = static_cast<HoSceneHo*>(scene);
    if (self->isHo)
        self->pickNextItem();
}

void HoSceneHo::nativeGetItem(void* scene, HoScriptCommand* command) {
    auto* self = static_cast<HoSceneHo*>(scene);
    HoScriptContext* context = self->scriptContext();
    EValue* variable = command ? context->resolveValue(command->parameter(1), kResolveWrite) : nullptr;
    if (!variable)
        return;
    const EValue* index = context->resolveValue(command->parameter(2), kResolveRead);
    ESceneElement* element = nullptr;
    // The index counts from 0 and its fraction is dropped: 1.7 reads item 1. A negative, too large
    // or not-a-number index fails these comparisons, and the script's variable is then set to none
    // instead of keeping an old element.
    if (self->isHo && index && index->kind() == vtNumber && index->number() >= 0 &&
        index->number() < float(self->items_.size()))
        element = self->getItemElement(int(index->number()));
    if (element)
        variable->setElement(element);
    else
        variable->setNone();
}

ESceneElement* HoSceneHo::getItemElement(int index) const {
    if (index < 0 || size_t(index) >= items_.size() || items_[size_t(index)]->elements.count() == 0)
        return nullptr;
    return items_[size_t(index)]->elements[0];
}

// The variable is set before the call because the script function gets no argument and can learn
// the element only from there.
void HoSceneHo::callWithFoundObject(const char* functionName, ESceneElement* element) {
    findOrCreateVariable("#ho_found_object")->value->setElement(element);
    scriptContext()->findOrCreateFunction(functionName)->call(false, nullptr);
}

// --- The search ---

void HoSceneHo::doInit(bool debug, int count, int a, int b) {
    // Two forms share these arguments. With a = 2 and b = 5 the search goes on after iteration 2
    // of 5, and nextIteration() then makes it 3. With a = 3 and b = 0 the test fails and a is the
    // number of iterations. The count is narrowed to 16 bits, so 65537 becomes 1.
    if (0 <= a && a < int16_t(b)) {
        currentIteration = a;
        currentIterationValue.setNumber(float(a));
        totalIterations = int16_t(b);
    } else {
        totalIterations = int16_t(a);
    }
    // False means that a script run inside start() replaced this search; writing the variables
    // below would then overwrite those of the newer one.
    if (!start(debug, count))
        return;
    findOrCreateVariable("#DEBUG_MODE")->value->setNumber(debug ? 1 : 0);
    findOrCreateVariable("#NUM_OBJECTS")->value->setNumber(float(count));
    findOrCreateVariable("#TOTAL_ITERATIONS")->value->setNumber(float(totalIterations));
    scriptContext()->findOrCreateSignal("ho_init")->pending = 1;
}

// Builds the list in stages: collect the candidates, count the total, cut the list by choice or by
// iteration, order it, then lay out and link the items. Scripts can run in the collecting,
// iteration and linking stages, so stands() is asked after them, and once it fails the list
// belongs to someone else.
bool HoSceneHo::start(bool debug, int count) {
    started = true;
    finished = false;
    deleteItems();
    clearSilhouettes();
    Walk walk(*this);
    collectItems(debug); // the blocks of the fades it ends run at its end
    if (!walk.stands())
        return false;
    // Counted once per search, over every iteration group.
    if (totalItemsPending && totalIterations >= 1) {
        // Has to run before nextIteration(), which removes the items of the other groups. Elements
        // are counted, not names: "ho_key" with "ho_key|2" adds 2. An item belongs to a group by
        // its first element alone.
        iterationsCounted = totalIterations;
        float total = totalItems.kind() == vtNumber ? totalItems.number() : 0;
        for (int k = 1; k <= totalIterations; ++k) {
            ESceneGroup* group = findGroup(numberedName("ho_iteration_%d", k).c_str());
            for (const auto& item : items_)
                if (group && item->elements.count() > 0 && group->members.indexOf(item->elements[0]) >= 0)
                    total += float(item->elements.count());
        }
        totalItems.setNumber(total);
    }
    shownCount = count < 1 ? kDefaultShownCount : count;
    if (totalIterations < 1) {
        chooseItems(debug, shownCount);
    } else {
        nextIteration(); // "ho_init_iteration" runs at its end
        if (!walk.stands())
            return false;
        // An iteration shows its whole group, so the requested count, 0 when checkFinished()
        // starts the next one, has no effect here.
        shownCount = int(items_.size());
    }
    // Sizes the grid by what is there: 8 items of 12 wanted get a grid for 8, while 20 items get a
    // grid for 12.
    const int visible = std::min(int(items_.size()), shownCount);
    orderItems();
    int elementCount = 0;
    // A Walk: each step links its item, then calls its "init_" function, which may replace the
    // search.
    for (size_t i = 0; i < items_.size() && walk.stands(); ++i) {
        HoSceneHOItem* item = items_[i].get();
        item->layout(int(i), visible);
        for (ESceneElement* element : item->elements) {
            // Not null here, because collectItems() appends just those elements that have a
            // record. The mark set below keeps the element out of later searches until reset()
            // clears it.
            HoSceneElementHoInfo* record = element->hoInfo;
            record->item = item;
            record->wasInLastHo = true;
            if (record->target && record->target->hoInfo)
                record->target->hoInfo->source = element;
        }
        elementCount += item->elements.count();
        // Looked up with find(), so that a name without an "init_" function does not get an empty
        // one. The full item name is used, as in "init_ho_key".
        if (HoScriptFunction* init = scriptContext()->functions().find(HoEngine::intern(("init_" + item->name).c_str())))
            init->call(false, nullptr);
    }
    if (!walk.stands())
        return false;
    findOrCreateVariable("#total_ho_items")->value->setNumber(float(elementCount));
    if (isZoomZone)
        bindMhoBackground();
    if (totalItemsPending) {
        // With iterations the sum was made above, before the cut. The flag is dropped either way,
        // so starting the next iteration does not add to the total again.
        if (totalIterations == 0)
            totalItems.setNumber((totalItems.kind() == vtNumber ? totalItems.number() : 0) + float(elementCount));
        totalItemsPending = false;
    }
    return true;
}

// Makes one item for each name among the elements not left out, and gathers under it the elements
// sharing that name: "ho_key" and "ho_key|2" end up in one item. It also brings the element
// records and the visibility of objects, targets and picked elements back to their state before a
// search.
void HoSceneHo::collectItems(bool debug) {
    const bool riddle = variableNumber("#ho_is_riddle", 0) == 1;
    const char* reward = variableText("#reward");
    const std::string rewardName = reward ? reward : "";
    // Runs no script: the blocks of the fades it ends run after the walk.
    FadeBlocks blocks;
    const ESceneMembers& list = elements();
    for (int at = 0; at < list.count(); ++at) {
        ESceneElement* element = list[at].get();
        HoSceneElementHoInfo* record = element->hoInfo;
        if (record)
            record->init(element, screenWidth, screenHeight);
        element->offsetZ.setNumber(0);
        if (startsWith(element->name, "picked_ho_")) {
            element->resetCropRange(); // a picked element dissolves in place of its object
            setShown(element, false, blocks);
            continue;
        }
        if (!startsWith(element->name, "ho_"))
            continue;
        if (!record) {
            KLog::print("Hidden-object element %s has no record: the search stops collecting there", element->name);
            // Ends the walk, not just this step: later elements are neither collected nor shown or
            // hidden. What was gathered before is still shuffled and used.
            break;
        }
        element->resetCropRange();
        const std::string itemName = itemNameOf(element->name);
        HoSceneHOItem* item = findItem(itemName);
        const std::string elementName(element->name);
        ESceneElement* target = findElement(("target_" + elementName).c_str());
        // A debug search takes every named element that has a record, ignored and already used
        // ones included.
        if (!debug) {
            // A riddle's reward is kept out of the ordinary list; checkFinished() sees that no
            // item carries its name and gives it a search of its own through startRiddle().
            bool ignored = riddle && !rewardName.empty() && itemName == rewardName;
            const std::string shortName = itemName.size() > 3 ? itemName.substr(3) : std::string();
            for (int n = 1; n <= kNamedObjects && !ignored; ++n) {
                const char* ignore = variableText(numberedName("#ho_ignore_object_%.2d", n).c_str());
                // Compared without the first three characters: "key" in "#ho_ignore_object_01"
                // leaves out "ho_key" and "ho_key|2" alike. Empty variables are skipped.
                ignored = ignore && *ignore && shortName == ignore;
            }
            if (ignored || record->wasInLastHo) {
                // The order matters, as the hiding below must win. In a first iteration, an
                // ignored element that was never used stays visible as scenery, while a used one
                // that is ignored or has a target is hidden together with that target.
                if (currentIteration == 0)
                    setShown(element, true, blocks);
                if (record->wasInLastHo && (ignored || target)) {
                    setShown(element, false, blocks);
                    setShown(target, false, blocks);
                }
                continue;
            }
        }
        if (!item) {
            items_.push_back(std::make_unique<HoSceneHOItem>(this, itemName));
            item = items_.back().get();
            if (!rewardName.empty() && rewardName == itemName)
                item->pinned = true;
            const std::string shortName = itemName.size() > 3 ? itemName.substr(3) : std::string();
            for (int n = 1; n <= kNamedObjects; ++n) {
                const char* forced = variableText(numberedName("#ho_forced_object_%.2d", n).c_str());
                // Either "key" or the full element name will do. The test runs just when the item
                // is made, so a full name is compared with the first collected element of that
                // item and not with the later ones.
                if (forced && *forced && (shortName == forced || elementName == forced)) {
                    // The number becomes the sorting key: object 03 gets order 3, while items not
                    // forced keep INT_MAX and sort behind it. Pinning keeps the item from being
                    // shuffled or cut.
                    item->order = n;
                    item->pinned = true;
                    break;
                }
            }
        }
        record->target = target;
        if (target)
            item->hasTarget = true;
        ESceneElement* picked = findElement(("picked_" + elementName).c_str());
        // Falls back on the element itself, so picked is not null once an element has been
        // collected, and the lines below can read through it.
        record->picked = picked ? picked : element;
        if (currentIteration == 0)
            setShown(element, true, blocks);
        setShown(target, true, blocks);
        record->found = false;
        if (HoSceneElementHoInfo* pickedRecord = record->picked->hoInfo) {
            pickedRecord->disappearing = false;
            pickedRecord->strikingOut = false;
        }
        dropParticles(*record);
        item->elements.append(element);
    }
    shuffleItems();
    // Last, because a block may start another search, after which items_ is no longer the list
    // built here. The callers have to check for that.
    runFadeBlocks(blocks);
}

// Pinned items keep their places: they draw no partner, and a draw that lands on one changes
// nothing.
void HoSceneHo::shuffleItems() {
    const size_t n = items_.size();
    for (size_t i = 0; i < n; ++i) {
        if (items_[i]->pinned)
            continue;
        const double r = unitRandom();
        // Picks a place from i to the end. With 4 items and i = 0 the draw is scaled by 3.95, so
        // 0.9 gives 3.555 and place 3. The 0.95 makes the last place slightly rarer than the
        // others, about 24 percent against 25.
        const size_t j = size_t(r * (double(n - i - 1) + 0.95)) + i;
        if (j > i && j < n && !items_[j]->pinned)
            std::swap(items_[i], items_[j]);
    }
}

// Limits the items with a target or a concealed element. Pinned ones use up the budget first: with
// the default of 2 and one forced interactive item, one more is kept, the last unpinned one in the
// shuffled list, and the other unpinned ones are removed. Plain items stay.
void HoSceneHo::chooseItems(bool debug, int count) {
    if (debug || count <= 1)
        return;
    int budget = int(std::trunc(variableNumber("#ho_num_forced_interactive_items", 2)));
    for (const auto& item : items_)
        if (item->pinned && item->isInteractive())
            --budget;
    for (int i = int(items_.size()) - 1; i >= 0; --i) {
        HoSceneHOItem* item = items_[size_t(i)].get();
        if (!item->isInteractive() || item->pinned)
            continue;
        if (budget > 0) {
            item->pinned = true;
            --budget;
        } else {
            removeItemAt(i);
        }
    }
    // No random cut follows: fewer items than slots all stay, and more wait for freed slots.
}

// Iterations count from 1, so the first call moves from 0 to "ho_iteration_1". Without that group
// the list ends up empty. The script function runs last and may replace the list, so the caller
// must check before using it.
void HoSceneHo::nextIteration() {
    ++currentIteration;
    ESceneGroup* group = findGroup(numberedName("ho_iteration_%d", currentIteration).c_str());
    for (int i = int(items_.size()) - 1; i >= 0; --i) {
        HoSceneHOItem* item = items_[size_t(i)].get();
        if (!group || item->elements.count() == 0 || group->members.indexOf(item->elements[0]) < 0)
            removeItemAt(i);
    }
    EValue number;
    number.setNumber(float(currentIteration));
    scriptContext()->findOrCreateFunction("ho_init_iteration")->callWith(&number);
}

void HoSceneHo::orderItems() {
    bool forced = false;
    for (size_t n = 1; n <= items_.size() && !forced; ++n) {
        const char* text = variableText(numberedName("#ho_forced_object_%.2d", int(n)).c_str());
        forced = text != nullptr;
    }
    auto byOrder = [](const std::unique_ptr<HoSceneHOItem>& a, const std::unique_ptr<HoSceneHOItem>& b) {
        return a->order < b->order;
    };
    // The stable sort puts forced items first by their number and leaves the rest in shuffled
    // order.
    if (forced) {
        std::stable_sort(items_.begin(), items_.end(), byOrder);
        return;
    }
    HoEngine* engine = HoEngine::instance();
    struct Measured {
        HoSceneHOItem* item;
        float width;
    };
    std::vector<Measured> measured;
    for (const auto& item : items_) {
        const char* text = engine ? engine->getLocalizedText(labelKey(item->name)) : nullptr;
        // A name without localized text is not measured; its order stays as it was, normally
        // INT_MAX, which puts it behind the measured ones.
        if (text)
            measured.push_back({item.get(), labelWidth(text)});
    }
    // With 11 measured names or fewer the shuffled order stands.
    if (measured.size() <= 11)
        return;
    std::stable_sort(measured.begin(), measured.end(),
                     [](const Measured& a, const Measured& b) { return a.width < b.width; });
    for (size_t rank = 0; rank < measured.size(); ++rank)
        measured[rank].item->order = int(rank);
    std::stable_sort(items_.begin(), items_.end(), byOrder);
    // The widest names go to the first cells of the rows a player reads first.
    const int m = int(measured.size());
    // The swaps run in turn on the list sorted from narrow to wide. With 12 names in four columns,
    // the widest goes from 11 to 0, the next from 10 to 3, then 9 to 4 and 8 to 7, which are the
    // ends of the first two rows. Last, cell 11, now holding the narrowest, changes with cell 6.
    const int swaps[][2] = {{0, m - 1}, {3, m - 2}, {4, m - 3}, {7, m - 4}, {11, m - 6}};
    for (const auto& swap : swaps)
        if (swap[0] < int(items_.size()) && swap[1] < int(items_.size()))
            std::swap(items_[size_t(swap[0])], items_[size_t(swap[1])]);
}

// Forgets which elements earlier searches used, so the next collectItems() may take them again. It
// leaves total_items and the iteration numbers as they are.
void HoSceneHo::reset() {
    deleteItems();
    clearSilhouettes();
    for (ESceneElement* element : heldPointers(elements())) {
        HoSceneElementHoInfo* record = element->hoInfo;
        if (!record)
            continue;
        record->item = nullptr;
        record->wasInLastHo = false;
        if (record->target && record->target->hoInfo)
            record->target->hoInfo->source = nullptr;
    }
}

int HoSceneHo::countRemainingItems() const {
    int remaining = 0;
    for (const auto& item : items_)
        if (!item->isComplete() && !item->isStruckOut())
            ++remaining;
    return remaining;
}

void HoSceneHo::findRandomItem() {
    std::vector<HoSceneHOItem*> candidates;
    for (const auto& item : items_) {
        if (item->isComplete())
            continue;
        for (ESceneElement* element : item->elements)
            if (element->hoInfo && !element->hoInfo->foundTriggered) {
                candidates.push_back(item.get());
                break;
            }
    }
    if (candidates.empty())
        return;
    // As the game always chose: with three or more candidates the last one is never taken.
    const int n = int(candidates.size());
    // The test also avoids a remainder by zero for a single candidate. Two candidates give the
    // first; five give rand() % 4, so 0 to 3.
    const int index = n - 1 > 1 ? KRandom::rand() % (n - 1) : 0;
    HoSceneHOItem* item = candidates[size_t(index)];
    for (ESceneElement* element : item->elements)
        if (element->visible || (element->hoInfo && element->hoInfo->target)) {
            element->pick();
            return;
        }
    // Reached when no element of the item could be picked: the script is told of the first one
    // instead. After a pick above this function is not called, unlike in pickNextItem().
    if (item->elements.count() > 0)
        callWithFoundObject("ho_on_find_random_item", item->elements[0]);
}

void HoSceneHo::pickNextItem() {
    for (const auto& item : items_) {
        if (item->foundCount >= item->elements.count())
            continue;
        for (ESceneElement* element : item->elements) {
            HoSceneElementHoInfo* record = element->hoInfo;
            // autoPicked covers the time between the pick and found being set; without it a second
            // call would pick the same element again.
            if (!record || record->found || record->autoPicked)
                continue;
            element->pick();
            record->autoPicked = true;
            callWithFoundObject("ho_on_find_random_item", element);
            if (content_)
                content_->input().record().missClickCount = 0;
            // Leaves both loops at once, since the pick or the script call may have changed the
            // list they walk.
            return;
        }
    }
}

// Passes through stages over several ticks: wait until all items are picked, then until all are
// struck out, then go on to the next iteration, the riddle's reward or the end.
void HoSceneHo::checkFinished() {
    bool allPicked = true, allStruck = true;
    for (const auto& item : items_) {
        if (!item->isComplete()) {
            item->alpha = 1;
            allPicked = false;
        } else if (!item->isStruckOut()) {
            allStruck = false;
        }
    }
    if (finished || !allPicked)
        return;
    // Picked but not yet struck out: the search holds here and marks the tick state as blocked on
    // each such tick.
    if (!allStruck) {
        if (content_)
            content_->tickState().block();
        return;
    }
    if (totalIterations >= 1 && currentIteration < totalIterations) {
        // 0 means that no delay is running. With a delay of 30 at tick 100 the timer is 130, and
        // because the comparison is strict the next iteration starts at tick 131.
        if (iterationTimer == 0)
            iterationTimer = tickCounter + int(std::trunc(variableNumber("#ho_iterations_delay", 0)));
        if (iterationTimer != 0 && iterationTimer < tickCounter) {
            iterationTimer = 0;
            start(false, 0);
        }
        // Nothing may touch the items after start(), which has replaced the list.
        return;
    }
    const bool riddle = variableNumber("#ho_is_riddle", 0) == 1;
    const char* reward = variableText("#reward");
    ESceneElement* rewardElement = riddle && reward ? findElement(reward) : nullptr;
    if (rewardElement) {
        HoSceneHOItem* rewardItem = findItem(reward);
        // No item of that name means that the reward's own search has not begun. On later ticks
        // the item exists, and the search ends once it is complete.
        if (!rewardItem) {
            startRiddle(rewardElement);
            return;
        }
        if (!rewardItem->isComplete())
            return;
    }
    endSearch();
}

// Replaces the finished list with a single item for the reward, laid out as slot 0 of 1. The
// records of all elements are set up anew first, and the reward is linked as start() links its
// items.
void HoSceneHo::startRiddle(ESceneElement* reward) {
    for (ESceneElement* element : heldPointers(elements()))
        if (element->hoInfo)
            element->hoInfo->init(element, screenWidth, screenHeight);
    deleteItems();
    clearSilhouettes();
    items_.push_back(std::make_unique<HoSceneHOItem>(this, reward->name));
    HoSceneHOItem* item = items_.back().get();
    item->layout(0, 1);
    // A reward without a record is not appended, so its item has 0 elements and 0 picked; it
    // counts as complete, and the next check ends the search.
    if (HoSceneElementHoInfo* record = reward->hoInfo) {
        record->found = false;
        ESceneElement* picked = findElement(("picked_" + std::string(reward->name)).c_str());
        record->picked = picked ? picked : reward;
        if (HoSceneElementHoInfo* pickedRecord = record->picked->hoInfo) {
            pickedRecord->disappearing = false;
            pickedRecord->strikingOut = false;
        }
        dropParticles(*record);
        record->item = item;
        record->wasInLastHo = true;
        if (record->target && record->target->hoInfo)
            record->target->hoInfo->source = reward;
        item->elements.append(reward);
    }
    // Called last, since the script may replace the list just made.
    scriptContext()->findOrCreateFunction("ho_riddle_activated")->call(false, nullptr);
}

void HoSceneHo::endSearch() {
    // The state is set before the script runs, so a new search started from "ho_finished" keeps
    // its own started and finished flags.
    started = false;
    finished = true;
    scriptContext()->findOrCreateSignal("ho_finish")->pending = 1;
    scriptContext()->findOrCreateFunction("ho_finished")->call(false, nullptr);
}

// blocked remembers which items were switched off here, so lifting the block does not enable those
// that were off for another reason. An item enabled during the block is switched off again on the
// next tick.
void HoSceneHo::applyItemBlock() {
    const bool block = disableItems_ && disableItems_->kind() == vtNumber && disableItems_->number() == 1;
    for (const auto& item : items_) {
        if (block && item->enabled) {
            item->enabled = false;
            item->blocked = true;
        } else if (!block && item->blocked) {
            item->enabled = true;
            item->blocked = false;
        }
    }
}

void HoSceneHo::tickScene() {
    if (walks_ == 0)
        retiredItems_.clear();
    HoScene::tickScene();
    if (tickCounter < 3)
        return;
    bindMhoBackground();
    updateItemTexts();
    pruneFoundParticles();
    syncSilhouetteMode();
    applyItemBlock();
    // Set after the calls above, which therefore still see the previous tick's mode.
    silhouetteMode = silhouetteSwitch_ && silhouetteSwitch_->kind() == vtNumber && silhouetteSwitch_->number() == 1;
    if (silhouetteMode)
        updateSilhouettes();
    else
        layoutItems();
    updateDisappear();
    updateStrikeOut();
    // Comes last because it may start an iteration or a riddle and so replace the list that the
    // steps above worked on.
    if (started)
        checkFinished();
}
