/*
 * Builds a scene's objects, settles them for play, answers look-ups by name and empties the scene
 * again. setupBackdrop reads the records and turns the element list into a parent-first update
 * list; applySettings then binds the camera and the settings variables and runs a first tick.
 * Elements stand in two lists, the main group's members and the update list, which cloning,
 * removal and reordering have to keep in step. The script context and the pools share a lifetime
 * stamp: clear ends that lifetime first, then drops the lists, the context and the pools in that
 * order, and makes new ones.
 */
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneValueNames.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoClearedReferenceReport.h"
#include "Script/Saves/HoScriptReferenceLink.h"

#include "Core/Base/Text/ENumbers.h"
#include "Core/Base/Names/EWellKnownNames.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Media/HoVideo.h"
#include "Core/Resources/HoConfiguration.h"
#include "SceneObjects/Element/ESceneElementHotspot.h"
#include "SceneObjects/Renderables/HoRenderable.h"
#include "SceneObjects/Scene/HoSceneHost.h"

#include <algorithm>

namespace {

// A settings variable and the default applySettings stores; without a default the variable
// keeps what it holds.
struct SettingDefault {
    const char* variable;
    const char* configKey; // the game.cfg key that overrides the default; null for none
    // Stored when hasDefault is set and no number is found under configKey.
    float value;
    bool hasDefault;
};

// bindSettings creates the variable of every row, also of rows without a default. Its look-ups
// after the loop use the result without a null check, so the rows they name have to stay in this
// table.
constexpr SettingDefault kSettings[] = {
    {"#zoom_scale", nullptr, 0, false},
    {"#zoom_alpha", nullptr, 0, false},
    {"#e_inventory_ho_w", nullptr, 0, false},
    {"#no_inventory", nullptr, 0, true},
    {"#no_pointer", nullptr, 0, true},
    {"#no_hud", nullptr, 0, true},
    {"#layer", nullptr, 0, true},
    {"#open_time", nullptr, 0.5f, true},
    {"#close_time", nullptr, 0.5f, true},
    {"#e_background_r", "mini.scenes.background_r", 0, true},
    {"#e_background_g", "mini.scenes.background_g", 0, true},
    {"#e_background_b", "mini.scenes.background_b", 0, true},
    {"#e_background_a", "mini.scenes.background_a", 0.75f, true},
    {"#background_fade", "scenes.background_fade", 1, true},
    {"#non_blocking", nullptr, 0, true},
    {"#background_music", nullptr, 0, false},
    {"#background_music_random_seek", nullptr, 0, false},
};

// Strict about the kind: a missing cell or a text cell holding "1" does not match, and numbers are
// compared exactly, without rounding.
bool holdsNumber(const EValue* cell, float number) {
    return cell && cell->kind() == vtNumber && cell->number() == number;
}

} // namespace

// The pools need the lifetime's stamp. Members are initialised in the order the class declares
// them, so lifetime_ has to stay declared above pools_.
HoScene::HoScene(HoSceneHost* host) : host_(host), pools_(std::make_unique<HoScenePools>(lifetime_.stamp())) {
    installSceneValueNames();
    context_ = std::make_unique<HoScriptContext>(host ? host->scriptHost() : nullptr, this);
    groups_.setGrowStep(10);
    tracks_.setGrowStep(10);
    updateList_.setGrowStep(10);
    mainGroup.init(this, "*");
    mainGroup.members.setGrowStep(50);
    lazy = host_ && host_->lazyLoading();
}

HoScene::~HoScene() {
    // Only this class's part can run here: the owner deactivates a scene of a derived kind
    // before deleting it, so that its own unloading runs.
    deactivate();
    // Other scenes of the set may be gone already: nothing to report to.
    retired_.clear();
    destroyEffects();
    dropElementClosures();
    // The lifetime ends before anything goes, as in a clear: whatever of the scene's objects is
    // reached while the context and the pools are deleted (from another scene's handles, or
    // from one of its own objects going) reads as gone.
    lifetime_.renew();
    camera.unbind();
    // The script context's variables point into the value pool: it goes first, then the pools
    // (members in reverse order), then the lists. Its delayed closures are deleted unrun: other
    // scenes of the set may be gone already.
    context_.reset();
    pools_.reset();
    referenceLinks_.deleteAll();
    profileReferences_.clear();
}

void HoScene::dropElementClosures() {
    for (ESceneElement* element : heldPointers(mainGroup.members))
        element->dropClosures();
}

// Names are compared by address, so member has to be the interned pointer; the same text in
// another buffer gives null. What comes back is the scene's own cell rather than a copy.
EValue* HoScene::getMember(const char* member) {
    if (member == EName::name)
        return &nameCell;
    if (member == EName::local_name)
        return &localNameCell;
    if (member == EName::parent_scene)
        return &parentCell;
    if (member == EName::main_group)
        return &mainGroupCell;
    if (member == EName::z_index)
        return &zIndexCell;
    // The camera's variables, so "$scene.x" steers the view rather than making a property.
    if (member == EName::x)
        return camera.cameraX;
    if (member == EName::y)
        return camera.cameraY;
    if (member == EName::scale)
        return camera.cameraScale;
    if (member == EName::pointer_x || member == EName::pointer_y) {
        // Without a host both stay 0, and while camera.scene is null the host's position goes out
        // unconverted.
        float pointerX = 0, pointerY = 0;
        if (host_)
            host_->pointerPosition(pointerX, pointerY);
        // Where the pointer is in this scene, however its camera zooms, pans or turns.
        if (camera.scene)
            camera.screenToScene(pointerX, pointerY);
        // The cell is filled at the request, so a pointer kept by the caller shows the position of
        // the last look-up, not the current one. Both coordinates are converted even though one is
        // returned, since a turned camera mixes them.
        EValue* cell = member == EName::pointer_x ? &pointerXCell : &pointerYCell;
        cell->setNumber(member == EName::pointer_x ? pointerX : pointerY);
        return cell;
    }
    return nullptr;
}

bool HoScene::isLockedOnOpen() {
    HoSceneVariable* variable = findVariable("#lock_on_open");
    return variable && holdsNumber(variable->value, 1);
}

// A zoom zone that has a BACKGROUND but no BACKDROP of its own borrows one from another scene,
// picked by the size of its background: a base size of 799.6 by 600 looks for the scene
// "zz_800_600". When the host knows no such scene, the zone goes without.
void HoScene::setupBackdrop() {
    load(folder, localName);
    // -1 stands for no merge and skips the shift at the end.
    int elementsBefore = -1, tracksBefore = 0;
    ESceneElement* background = findElement("BACKGROUND");
    if (isZoomZone && !findElement("BACKDROP") && background && host_) {
        std::string backdropName = "zz_" + std::to_string(roundToInt(background->baseWidth)) + "_" +
                                   std::to_string(roundToInt(background->baseHeight));
        if (HoScene* backdrop = host_->findScene(backdropName.c_str())) {
            // Counted before the second load appends to both lists, so the numbers divide the
            // scene's own entries from the backdrop's: with 12 elements here, indexes 0 to 11 are
            // the ones to shift.
            elementsBefore = mainGroup.members.count();
            tracksBefore = tracks_.count();
            load(backdrop->folder, backdropName.c_str());
            // The backdrop's own script joins this scene's top-level block.
            const std::string script = std::string(backdrop->folder) + "/" + backdropName + ".script";
            context_->parseFile(script.c_str(), context_->topBlock());
        }
    }
    // Has to come after the merge, so that parents are looked up among the elements of both files,
    // and before the shift, which reads element->parent to tell top elements from children.
    buildUpdateList();
    if (elementsBefore >= 0)
        shiftBeforeMerge(elementsBefore, tracksBefore);
    backdropDone = true;
}

// x and y move for top elements only, because a child follows its parent and would otherwise move
// twice; z moves for every element. With the root at 100, 50, 200, a top element at x 10 goes to
// 110, its child at x 10 stays at 10, and both gain 200 in z.
void HoScene::shiftBeforeMerge(int elementCount, int trackCount) {
    ESceneElement* root = findElement("BACKGROUND_ROOT");
    if (!root)
        return;
    // Read once up front, so the offsets stay the same even when the root found is itself among
    // the elements shifted below.
    float dx = EValue::readNumber(&root->x), dy = EValue::readNumber(&root->y), dz = EValue::readNumber(&root->z);
    auto shift = [](EValue& cell, float by) { cell.setNumber(EValue::readNumber(&cell) + by); };
    for (int i = 0; i < elementCount; ++i) {
        ESceneElement* element = mainGroup.members[i].get();
        if (!element->parent) {
            shift(element->x, dx);
            shift(element->y, dy);
        }
        shift(element->z, dz);
    }
    // Keys hold values for the cell itself, so an unshifted track would put its element back at
    // the old place when next evaluated. Tracks on other cells, and x or y tracks of a child, are
    // left as they are.
    for (int i = 0; i < trackCount; ++i) {
        ESceneElementProperty* track = tracks_[i];
        ESceneElement* element = track->element;
        float by = 0;
        if (track->target == &element->x && !element->parent)
            by = dx;
        else if (track->target == &element->y && !element->parent)
            by = dy;
        else if (track->target == &element->z)
            by = dz;
        else
            continue;
        for (int key = 0; key < track->keyCount; ++key)
            track->values[key] += by;
    }
}

// Works in stages: resolve each parent by name, list the top elements, list whatever has a listed
// parent until nothing is added, and lastly append what no pass reached.
void HoScene::buildUpdateList() {
    updateList_.clear();
    for (ESceneElement* element : heldPointers(mainGroup.members)) {
        ESceneElement* named = findElement(element->parentName);
        element->parent = named == element ? nullptr : named;
        // Marks of an earlier build have to go before the passes below, which decide by them
        // alone.
        element->listed = false;
        const std::string name = element->name ? element->name : "";
        if (named == element)
            element->reportAtRecord("element " + name + " is its own parent (its P record): it stands alone");
        else if (!named && element->parentName && *element->parentName)
            element->reportAtRecord("parent " + std::string(element->parentName) + " of element " + name +
                                       " (its P record) is not in the scene " + (fullName ? fullName : "") +
                                       ": it stands alone");
    }
    for (ESceneElement* element : heldPointers(mainGroup.members)) {
        if (!element->parent) {
            updateList_.append(element);
            element->listed = true;
        }
    }
    // Costs one pass for each level stored in the wrong order. With C under B under A stored as C,
    // B, A, the loop above lists A, the first pass adds B, the second adds C, and a third adds
    // nothing and ends it.
    for (bool appended = true; appended;) {
        appended = false;
        for (ESceneElement* element : heldPointers(mainGroup.members)) {
            // An unlisted element has a parent for certain here, since the loop before listed all
            // those without one; the dereference relies on that.
            if (!element->listed && element->parent->listed) {
                updateList_.append(element);
                element->listed = true;
                appended = true;
            }
        }
    }
    // What is left hangs under a ring of parents that never reaches a top element: the ring is
    // told once, at its first element.
    std::vector<const ESceneElement*> inToldRings;
    for (ESceneElement* element : heldPointers(mainGroup.members)) {
        if (element->listed)
            continue;
        updateList_.append(element);
        element->listed = true;
        // Climbs to learn whether the element is on the ring or merely hangs below it. With A
        // under B, B under A and C under A, A's climb goes B, A and meets itself, so A is told;
        // C's climb circles through A and B without meeting C until the member count stops it.
        const ESceneElement* above = element->parent.get();
        for (int steps = 0; above && above != element && steps < mainGroup.members.count(); ++steps)
            above = above->parent.get();
        if (above != element || std::find(inToldRings.begin(), inToldRings.end(), element) != inToldRings.end())
            continue;
        // Notes the other members of the ring, so that none of them tells it again when its turn
        // comes.
        for (const ESceneElement* member = element->parent.get(); member != element; member = member->parent.get())
            inToldRings.push_back(member);
        element->reportAtRecord(std::string("element ") + element->name + " hangs under itself: its parent " +
                                   element->parent->name + " is its child, or a child's child (P records)");
    }
}

void HoScene::destroyEffects() {
    // Effects reach other elements of the scene (companions) and the script context as they
    // go: all of them go while both still exist.
    walkElements([](ESceneElement& element) { element.effects.removeAll(); });
}

void HoScene::walkElements(const std::function<void(ESceneElement&)>& step) {
    ++elementWalks_;
    // The count is read again at each step, so elements appended by a step are reached in the same
    // walk.
    for (int i = 0; i < mainGroup.members.count(); ++i)
        if (ESceneElement* element = mainGroup.members[i].get(); element && !element->leaving)
            step(*element);
    // A nested walk returns here and leaves the marks standing, because the walk around it still
    // goes by index over the same list.
    if (--elementWalks_ > 0 || !leavingMarked_)
        return;
    leavingMarked_ = false;
    // Collected first, since takeOffLists changes the list being read; the indexOf test keeps an
    // element listed twice from being collected twice.
    EArray<ESceneElement*, 0> leaving;
    for (ESceneElement* element : heldPointers(mainGroup.members))
        if (element && element->leaving && leaving.indexOf(element) < 0)
            leaving.append(element);
    for (ESceneElement* element : leaving) {
        // The element stays in the pool and could be listed again; with the mark left on,
        // walkElements would pass it over.
        element->leaving = false;
        takeOffLists(element);
    }
}

void HoScene::clear() {
    // Delayed closures still reach the elements: they run before anything goes, up to the
    // finish's horizon. A retired context's never run.
    if (retiring_)
        context_->retire();
    else
        context_->settleDelayedClosures();
    destroyEffects();
    dropElementClosures();
    if (host_)
        host_->sceneClearing(this);
    // From here on nothing of the scene's old objects is reachable through a weak handle.
    const uint32_t ended = lifetime_.stamp();
    // The old stamp is taken before this call because stamp() gives the new lifetime afterwards,
    // and the report needs the old one to recognise what was lost.
    lifetime_.renew();
    reportClearedReferences(ended);
    deleteOwnRecords();
    camera.unbind();
    updateList_.clear();
    tracks_.clear();
    mainGroup.members.clear();
    groups_.clear();
    // The cells belong to variables of the context that goes below, so all six pointers are
    // dropped. Until they are bound again, showsInventory gives false and getLayer gives 0.
    openTimeCell_ = nullptr;
    closeTimeCell_ = nullptr;
    backgroundMusicCell_ = nullptr;
    noInventoryCell_ = nullptr;
    layerCell_ = nullptr;
    forcedPointerCell_ = nullptr;
    settingsApplied = false;
    firstTickPending = true;
    punishment_ = nullptr;
    firstFile_.clear();
    elementsCause_.clear();
    toldCauses_.forget();
    // The links record parameters of the code that goes with the context.
    referenceLinks_.deleteAll();
    profileReferences_.clear();
    loadedVariables_.clear();
    if (retiring_)
        retired_.push_back({std::move(pools_), std::move(context_)});
    // After a reload's hand-over both pointers are empty already and this does nothing. Otherwise
    // the context has to go before the next line replaces the pools, as its variables' cells lie
    // in them; the new context comes last for the same reason.
    context_.reset();
    pools_ = std::make_unique<HoScenePools>(lifetime_.stamp());
    context_ = std::make_unique<HoScriptContext>(host_ ? host_->scriptHost() : nullptr, this);
}

void HoScene::clearForReload() {
    const bool runtime = runtimeLoadingOn();
    auto unload = [&](ESceneElement& element) {
        // resourcesLoaded covers all elements at once, but not under run-time loading, where only
        // those marked loadedOnDemand are unloaded.
        if ((resourcesLoaded && !runtime) || element.loadedOnDemand)
            element.unloadResources();
    };
    // Comes before clear, which empties the element list and would leave this walk nothing to
    // reach.
    walkElements(unload);
    if (resourcesLoaded || runtime)
        context_->releaseSounds();
    resourcesLoaded = false;
    resourcesLoadedByActivation = false;
    backdropDone = false;
    // clear is virtual and takes no argument, so this flag tells it to retire the context and keep
    // the old objects. It is lowered again so that the next ordinary clear deletes them.
    retiring_ = true;
    clear();
    retiring_ = false;
}

void HoScene::reportClearedReferences(uint32_t ended) const {
    if (!host_)
        return;
    HoClearedReferenceReport report(ended, fullName);
    // sceneAt ends the loop with null. This scene is passed over because its own cells go in the
    // same clear.
    for (int i = 0; HoScene* other = host_->sceneAt(i); ++i)
        if (other != this)
            other->reportClearedReferences(report);
    host_->reportClearedReferences(report);
}

void HoScene::reportClearedReferences(HoClearedReferenceReport& report) const {
    // Game variables ("##name") name themselves; another scene's are named after it.
    const std::string scene = fullName ? fullName : "";
    // The context that is the game's own gets no prefix. For a scene "hall", a property of its
    // element "door" is told under "hall:$door"; for the game's own context it is just "$door".
    const std::string prefix = context_->game() == context_.get() ? std::string() : scene + ":";
    context_->reportClearedReferences(report, prefix);
    report.reportProperties(properties, scene);
    for (ESceneElement* element : heldPointers(mainGroup.members))
        if (element && element->properties().count() > 0)
            report.reportProperties(element->properties(), prefix + "$" + (element->name ? element->name : ""));
}

void HoScene::dropRetired() {
    // Whatever the rest of the tick kept of the old scene holds it weakly: it reads as gone.
    retired_.clear();
}

void HoScene::applySettings() {
    openTimeCell_ = nullptr;
    closeTimeCell_ = nullptr;
    backgroundMusicCell_ = nullptr;
    applyingSettings = true;
    camera.init(this);
    // Without a host, a configuration or this key, the camera keeps the logic that init gave it.
    if (const HoConfiguration* config = host_ ? host_->gameConfig() : nullptr)
        if (const HoConfigurationValue* value = config->find(gameNames().findName("camera.force_old_logic")))
            camera.oldLogic = value->number == 1;
    camera.bind();
    mainGroupCell.setGroup(&mainGroup);
    setupElements();
    parallaxEnabled = true;
    bindSettings();
    // applyingSettings is still on during this tick and the default tasks below, so code they
    // reach can tell set-up from play.
    tick();
    updateAllAnimations();
    // By index: an element's tasks may add elements of their own.
    for (int i = 0; i < mainGroup.members.count(); ++i)
        mainGroup.members[i]->generateDefaultTasks();
    applyingSettings = false;
    punishment_ = context_->findOrCreateFunction("ho_punishment");
    settingsApplied = true;
    // Comes last, so the parent's binding finds this scene with its settings bound, its default
    // tasks made and settingsApplied true.
    if (parent && parent->isIho)
        parent->bindSceneItems(this);
}

void HoScene::setupElements() {
    for (ESceneElement* element : heldPointers(mainGroup.members))
        element->setup();
    for (ESceneGroup* group : groups_)
        group->linkCropAndMask();
}

void HoScene::bindSettings() {
    const HoConfiguration* config = host_ ? host_->gameConfig() : nullptr;
    for (const SettingDefault& setting : kSettings) {
        HoSceneVariable* variable = findOrCreateVariable(setting.variable);
        // Rows with a default overwrite what the variable held, on every call. "#e_background_a"
        // becomes 0.75, or 0.5 when the configuration holds 0.5 under its key, while "#zoom_scale"
        // has no default and keeps its value.
        if (setting.hasDefault) {
            float value = setting.value;
            if (setting.configKey && config)
                if (const HoConfigurationValue* configured = config->find(gameNames().findName(setting.configKey)))
                    value = configured->number;
            variable->value->setNumber(value);
        }
    }
    noInventoryCell_ = findVariable("#no_inventory")->value;
    layerCell_ = findVariable("#layer")->value;
    openTimeCell_ = findVariable("#open_time")->value;
    closeTimeCell_ = findVariable("#close_time")->value;
    backgroundMusicCell_ = findVariable("#background_music")->value;
}

HoInventoryItem* HoScene::findInventoryItem(const char* itemName) {
    if (parent)
        return parent->findInventoryItem(itemName);
    return host_ ? host_->findInventoryItem(itemName) : nullptr;
}

ESceneElement* HoScene::findElement(const char* elementName) {
    setUpIfLazy();
    // Looked up after the set-up, not before: a lazy scene's first load may be what interns the
    // name, and an earlier look-up would miss it.
    const char* interned = elementName ? gameNames().findName(elementName) : nullptr;
    return interned ? mainGroup.members.find(interned) : nullptr;
}

ESceneGroup* HoScene::findGroup(const char* groupName) {
    setUpIfLazy();
    const char* interned = groupName ? gameNames().findName(groupName) : nullptr;
    return interned ? groups_.find(interned) : nullptr;
}

HoTexture* HoScene::findElementTexture(const char* elementName) {
    ESceneElement* element = findElement(elementName);
    return element && element->renderable ? element->renderable->getTexture() : nullptr;
}

ESceneElement* HoScene::findFocusedTextInput() const {
    for (ESceneElement* element : updateList_)
        if (element->textInput && element->textInput->focused)
            return element;
    return nullptr;
}

HoScene* HoScene::findRootScene() {
    HoScene* root = this;
    // Scene trees come from registration and cannot loop; the bound only guards bad data.
    for (int depth = 0; root->parent && depth < 1000; ++depth)
        root = root->parent;
    return root;
}

bool HoScene::showsInventory() const {
    // The number is not rounded, so 0.3 hides the bar just as 1 does, while text in the cell
    // leaves it shown.
    return noInventoryCell_ && !(noInventoryCell_->kind() == vtNumber && noInventoryCell_->number() != 0);
}

int HoScene::getLayer() const {
    return layerCell_ && layerCell_->kind() == vtNumber ? roundToInt(layerCell_->number()) : 0;
}

int HoScene::getForcedPointer() {
    // Looked up once and kept; clear has to null the pointer, because the variable goes with its
    // context.
    if (!forcedPointerCell_)
        forcedPointerCell_ = findOrCreateVariable("#e_forced_pointer")->value;
    return forcedPointerCell_->kind() == vtNumber ? roundToInt(forcedPointerCell_->number()) : -1;
}

ESceneElement* HoScene::cloneElement(const ESceneElement* source, const char* cloneName) {
    if (!source)
        return nullptr;
    ESceneElement* clone = pools_->elements.allocate();
    clone->copyFrom(*source);
    // A copy within the scene may go on pointing into the pools it shares with its source, since
    // both end in the same clear. Those of another scene can go earlier.
    if (source->scene != this)
        adoptCopy(*clone, *source);
    // Look-ups search by interned name, so the clone has to carry the interned pointer rather than
    // the caller's buffer.
    clone->name = gameNames().intern(cloneName);
    clone->nameCell.setText(clone->name);
    clone->shortName = nullptr;
    // With this 0 and touched false, the clone stays out of saves until something touches it,
    // whatever the source's state was.
    clone->noSerialize.setNumber(0);
    clone->touched = false;
    addListedElement(clone);
    return clone;
}

void HoScene::adoptCopy(ESceneElement& copy, const ESceneElement& source) {
    // The copy lives in this scene's pools: what it took from the source's pools is made again
    // here. The pictures stay a loan: their handles carry the source's scene's lifetime.
    copy.scene = this;
    copy.sceneCell.setScene(this);
    if (copy.hotspots && copy.hotspotCount > 0) {
        ESceneElementHotspot* own = pools_->hotspots.allocateArray(copy.hotspotCount);
        for (int i = 0; i < copy.hotspotCount; ++i) {
            const ESceneElementHotspot& polygon = source.hotspots[i];
            own[i].count = polygon.count;
            if (!polygon.points)
                continue;
            // A polygon's array holds one point more than its count, so a count of 4 takes 5
            // points; copying only 4 would lose the last.
            own[i].points = pools_->points.allocateArray(polygon.count + 1);
            std::copy(polygon.points, polygon.points + polygon.count + 1, own[i].points);
        }
        copy.hotspots = own;
    }
    // Goes over the addresses of the two pointers, so that the copy's own pointers are replaced.
    // Each new cell starts with the old value, and later writes to the source's crop do not reach
    // it.
    for (EValue** crop : {&copy.cropX, &copy.cropY})
        if (*crop) {
            EValue* own = pools_->values.allocate();
            *own = **crop;
            *crop = own;
        }
    // Dropped rather than made again, so the copy keeps nothing of the source's through these
    // fields.
    copy.hoInfo = nullptr;
    copy.cachedAnimateFrames = nullptr;
    copy.drawHooks.clear();
}

void HoScene::addListedElement(ESceneElement* element) {
    mainGroup.members.append(element);
    updateList_.append(element);
    element->listed = true;
}

void HoScene::removeElement(ESceneElement* element) {
    if (!element)
        return;
    // Taking the element out now would move later members down by one index, and the walk under
    // way would skip the one that slid into the current place.
    if (elementWalks_ > 0) {
        element->leaving = true;
        leavingMarked_ = true;
        return;
    }
    takeOffLists(element);
}

// Each loop repeats until no occurrence is left. The removal keeps the order of the rest, which
// the update list needs to stay parent-first.
void HoScene::takeOffLists(ESceneElement* element) {
    while (mainGroup.members.removeOrdered(element))
        ;
    while (updateList_.removeOrdered(element))
        ;
    element->listed = false;
}

void HoScene::reorderElementTree(ESceneElement* element) {
    EArray<ESceneElement*, 0> seen;
    appendTree(element, seen);
}

// Goes depth first: for A with children B and C, and D under B, the list ends in A, B, D, C. An
// element is noted in seen before its children are visited, which is what ends a ring of parents.
void HoScene::appendTree(ESceneElement* element, EArray<ESceneElement*, 0>& seen) {
    if (!element || seen.indexOf(element) >= 0)
        return;
    seen.append(element);
    updateList_.removeOrdered(element);
    updateList_.append(element);
    EArray<ESceneElement*, 0> children;
    for (ESceneElement* candidate : heldPointers(mainGroup.members))
        if (candidate->parent == element)
            children.append(candidate);
    for (ESceneElement* child : children)
        appendTree(child, seen);
}

// Only videos playing at this moment are marked, so one that was already stopped is not started by
// resumeVideos.
void HoScene::pauseVideos() {
    for (ESceneElement* element : updateList_) {
        if (element->video && element->video->isPlaying()) {
            element->video->pause();
            element->videoPausedByScene = true;
        }
    }
}

void HoScene::resumeVideos() {
    for (ESceneElement* element : updateList_) {
        if (!element->video || !element->videoPausedByScene)
            continue;
        // The value is rounded, so 0.4 counts as inactive. Such an element keeps its mark, and a
        // later call can still start its video once it is active.
        if (roundToInt(EValue::readNumber(&element->active)) > 0) {
            element->video->play();
            element->videoPausedByScene = false;
        }
    }
}
