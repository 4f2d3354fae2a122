/*
 * Answers what scenes, scripts and music ask by forwarding to the content set's parts, such as its
 * scenes, input, inventory, saves and transition. The host keeps just a reference to the set, so
 * an answer reflects the set at the moment of the call. Queries about an item accept null and then
 * answer null, false or zero. Bar drawing and item placement share one visibility test, so they
 * agree on what is in the bar. When a scene is cleared, sceneClearing makes the input and the mini
 * scenes let go of it.
 */
#include "Game/Content/Host/HoContentHost.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Resources/HoConfiguration.h"
#include "Core/Resources/HoConfigurationValue.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/Scenes/HoCleanReload.h"
#include "Game/HiddenObject/HoSceneHo.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "Platform/Text/KTrueText.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneInputRecord.h"
#include "Script/Runtime/HoClearedReferenceReport.h"

#include <string>

// The content set as its scenes see it; the hidden-object items are those of the hidden-object
// scenes, the inventory items those of the inventory part (Game/Inventory/HoInventory.h).

HoContent* HoContentHost::contentOf(HoSceneHost* host) {
    // A null pointer passes through dynamic_cast as null, so one test covers both no host and a
    // host of another class.
    auto* own = dynamic_cast<HoContentHost*>(host);
    return own ? &own->content_ : nullptr;
}

HoContent* HoContentHost::contentOf(HoScriptHost* host) {
    auto* own = dynamic_cast<HoContentHost*>(host);
    return own ? &own->content_ : nullptr;
}

// The way back from contentOf: from a set to the host its scenes are given.
HoSceneHost* sceneHostOf(HoContent* content) {
    return content ? &content->host() : nullptr;
}

bool HoContentHost::lazyLoading() const {
    return content_.options().lazyLoad;
}

bool HoContentHost::initialisationFinished() const {
    return content_.ready();
}

HoScene* HoContentHost::findScene(const char* name) const {
    return content_.scenes().findScene(name);
}

EProducer<EValue>& HoContentHost::valuePool() {
    return content_.valuePool();
}

HoScene* HoContentHost::pointersScene() {
    return content_.scenes().layers().pointers;
}

HoXmlArchive* HoContentHost::xmlSaveArchive() {
    return content_.saveGames().xmlArchive();
}

HoParticlePools* HoContentHost::particlePools() {
    return content_.particlePools();
}

// Element work of the tick joins the scripts' pending work: one counter.
void HoContentHost::countActivity() {
    ++content_.scriptState().activityCounter;
}

bool HoContentHost::scriptBusy() const {
    return content_.scriptState().scriptBusy;
}

ESceneElement* HoContentHost::hoverElement() const {
    return content_.input().record().hoverElement;
}

ESceneElement* HoContentHost::highlightElement() const {
    return content_.input().record().highlightElement;
}

ESceneElement* HoContentHost::clickElement() const {
    return content_.input().record().clickElement;
}

HoScene* HoContentHost::currentScene() const {
    return content_.scenes().mainScene();
}

float HoContentHost::miniSceneFade(const HoScene* scene) const {
    return content_.miniScenes().fadeOver(scene);
}

HoScene* HoContentHost::sceneAt(int index) const {
    const auto& scenes = content_.scenes().all();
    // The bounds are tested before the access, so with three scenes both 3 and -1 give null. The
    // list keeps ownership; the caller gets a borrowed pointer.
    return index >= 0 && index < int(scenes.size()) ? scenes[size_t(index)].get() : nullptr;
}

HoSceneHost::SceneRoles HoContentHost::sceneRoles() const {
    return {content_.scenes().activeScene(), content_.scenes().mainScene()};
}

// Writes back the pair that sceneRoles() captured. The active and the main scene are set
// separately because they can be different scenes.
void HoContentHost::restoreSceneRoles(const SceneRoles& roles) {
    content_.scenes().setActiveScene(roles.active);
    content_.scenes().setMainScene(roles.main);
}

HoScene* HoContentHost::transitionTargetScene() const {
    return content_.transition().target();
}

void HoContentHost::sceneClearing(HoScene* scene) {
    // Tests for null before reading the scene, since the input record's elements may be unset.
    auto going = [scene](const ESceneElement* element) { return element && element->scene == scene; };
    HoSceneInputRecord& input = content_.input().record();
    // The carried picture's reference goes with the element, or the picture stays loaded; a
    // drag of a going element ends.
    if (going(input.carriedElement))
        content_.input().releaseCarriedImage();
    // Comes after the release above, which still has to read carriedElement; the same test then
    // picks the recorded elements to drop.
    input.forgetElements(going);
    content_.miniScenes().sceneClearing(scene);
}

void HoContentHost::reloadScene(HoScene& scene) {
    // The transition to the scene starts only when the reload reports success; otherwise nothing
    // more happens here.
    if (HoCleanReload::reload(scene, content_))
        content_.transition().gotoScene(&scene, nullptr);
}

void HoContentHost::reportClearedReferences(HoClearedReferenceReport& report) const {
    content_.profiles().reportClearedReferences(report);
    // Items without properties are skipped. The others are reported under "#^" and their name, so
    // an item named "key" appears as "#^key" and one without a name as a bare "#^".
    for (const auto& item : content_.inventory().inventoryItems())
        if (item->properties.count() > 0)
            report.reportProperties(item->properties, std::string("#^") + (item->name ? item->name : ""));
}

HoSceneInputRecord* HoContentHost::inputRecord() {
    return &content_.input().record();
}

// The scene that receives input; null until the first tick chooses one. It stays set after its
// scene closes until the next chooseActiveScene.
HoScene* HoContentHost::activeScene() const {
    return content_.scenes().activeScene();
}

bool HoContentHost::pointerInViewport() const {
    return content_.input().pointerInViewport();
}

bool HoContentHost::dropCarriedElement(HoScene* scene) {
    return content_.input().dropCarriedElement(scene);
}

void HoContentHost::acquireCarriedImage() {
    content_.input().acquireCarriedImage();
}

void HoContentHost::releaseCarriedImage() {
    content_.input().releaseCarriedImage();
}

void HoContentHost::untakeHook(ESceneElement* element) {
    content_.input().untakeHook(element);
}

void HoContentHost::renderPickAnimations() {
    content_.flights().renderPickAnimations();
}

const HoConfiguration* HoContentHost::gameConfig() {
    return content_.engine() ? content_.engine()->gameConfig : nullptr;
}

void HoContentHost::pointerPosition(float& x, float& y) {
    x = content_.input().pointerX();
    y = content_.input().pointerY();
}

void HoContentHost::loadItemResources(HoInventoryItem* item) {
    (void)item;
}

void HoContentHost::unloadItemResources(HoInventoryItem* item) {
    (void)item;
}

// Both outputs are written in either case: without an item they become 0 and the result is false,
// so the caller's variables are not left unset.
bool HoContentHost::hoItemTextPosition(const HoSceneHOItem* item, float& x, float& y) {
    x = item ? item->x : 0;
    y = item ? item->y : 0;
    return item != nullptr;
}

bool HoContentHost::isHoItemComplete(const HoSceneHOItem* item) {
    return item && item->isComplete();
}

bool HoContentHost::hoItemHasTarget(const HoSceneHOItem* item) {
    return item && item->hasTarget;
}

// Compares addresses, so another item that merely looks the same does not count as listed. A scene
// that is not a hidden-object scene fails the cast and lists nothing.
bool HoContentHost::isHoItemListed(const HoScene* scene, const HoSceneHOItem* item) {
    const auto* search = dynamic_cast<const HoSceneHo*>(scene);
    if (!search || !item)
        return false;
    for (const auto& listed : search->itemList())
        if (listed.get() == item)
            return true;
    return false;
}

bool HoContentHost::isHoItemPickable(const HoSceneHOItem* item) {
    return item && item->enabled;
}

// Returns the count after raising it: an item at 2 gives 3. A null item gives 0 and changes
// nothing.
int32_t HoContentHost::noteHoItemFound(HoSceneHOItem* item) {
    return item ? ++item->pickedCount : 0;
}

HoInventoryItem* HoContentHost::findInventoryItem(const char* itemName) {
    return content_.inventory().findItemNamed(itemName);
}

HoInventoryItem* HoContentHost::findScriptItem(const char* internedName) {
    return content_.inventory().findItem(internedName);
}

std::string HoContentHost::missingItemsCause() {
    return content_.inventory().missingItemsCause();
}

const char* HoContentHost::itemName(HoInventoryItem* item) {
    return item ? item->name : nullptr;
}

// The item's own members win over its properties: getMember is asked first, and the property list
// is consulted only when that finds nothing. The create flag is passed on to the property lookup
// alone. The result points at the stored value, so writing through it changes the item; it is null
// without an item or a name, or when no property comes back.
EValue* HoContentHost::itemMember(HoInventoryItem* item, const char* memberName, bool create) {
    if (!item || !memberName)
        return nullptr;
    // Both lookups below take the interned name, so the text is interned once before either.
    const char* interned = gameNames().intern(memberName);
    if (EValue* member = item->getMember(interned))
        return member;
    ENamedValue* property = item->properties.findOrCreate(interned, create);
    return property ? &property->value : nullptr;
}

HoInventoryItem* HoContentHost::inventoryItemAt(int index) {
    return content_.inventory().inventoryItemAt(index);
}

bool HoContentHost::isItemPicked(HoInventoryItem* item) {
    return item && item->isPicked();
}

bool HoContentHost::isItemUsed(HoInventoryItem* item) {
    return item && item->isUsed();
}

const EArray<ESceneElementLink, 0>* HoContentHost::itemTargets(HoInventoryItem* item) {
    return item ? &item->targetElements : nullptr;
}

namespace {

// Drawn in the bar: not while a flight brings it back from the pointer, nor before a flight
// has landed its first one.
bool drawnInBar(const HoContent& content, const HoInventoryItem& item) {
    // With no flight under way the item counts as being in the bar, whatever its count.
    if (item.flightsInProgress == 0)
        return true;
    // A first piece still in the air has one flight and a count of 0, so the item is hidden. When
    // a second piece flies in, the count is already 1 and the item stays visible.
    if (item.getCount() <= 0)
        return false;
    // The flight counter does not tell where a flight is heading, so the running picks are
    // searched for one that returns this very item to the bar.
    for (const HoPickingAnimation* pick : content.flights().runningPicks())
        if (pick->item == &item && pick->kind == HoPickingAnimation::kBackToBar)
            return false;
    return true;
}

} // namespace

// On false the placement is left untouched, so the caller must test the result before reading it.
bool HoContentHost::inventoryItemPlacement(HoInventoryItem* item, InventoryItemPlacement& placement) {
    if (!item || !drawnInBar(content_, *item))
        return false;
    HoEngine* engine = content_.engine();
    const KTrueText* font = engine->getFont(engine->configInt("hud.inventory.font", 0));
    placement.x = item->x;
    placement.y = item->y;
    placement.offsetX = item->width;
    // Half the font's height is added below the item: height 60 with a font height of 20 gives 70,
    // and without a font it stays 60.
    placement.offsetY = item->height + (font ? float(font->getHeight()) / 2 : 0);
    placement.widthScale = placement.scaleFactor = placement.scale = 1;
    return true;
}

// Uses the same test as inventoryItemPlacement, so an item that gets no placement is not drawn
// either.
void HoContentHost::drawInventoryItem(HoInventoryItem* item, float scale) {
    if (item && drawnInBar(content_, *item))
        item->render(scale);
}

// Not tied to the visibility test: the particles are drawn whenever the item has them, even while
// its picture is held back by a flight.
void HoContentHost::drawInventoryItemParticles(HoInventoryItem* item) {
    if (item && item->hoverParticles)
        item->hoverParticles->render(1, false);
}

HoScriptState& HoContentHost::scriptState() {
    return content_.scriptState();
}

HoScriptScene* HoContentHost::findScriptScene(const char* sceneName) {
    return content_.scenes().findScene(sceneName);
}

// A scene is itself a script scene, so this is a plain conversion to the base type, and null stays
// null.
HoScriptScene* HoContentHost::scriptSceneOf(HoScene* scene) {
    return scene;
}

HoScriptContext* HoContentHost::gameContext() {
    return content_.scenes().gameContext();
}

void HoContentHost::showScriptError(const char* text) {
    content_.engine()->reportScriptError(text);
}

void HoContentHost::showLocatedScriptError(const char* text, const char* logged) {
    content_.engine()->reportScriptError(text, logged);
}

HoResourceManager* HoContentHost::scriptResources() {
    return content_.engine()->resources.get();
}

const char* HoContentHost::configText(const char* key) {
    return content_.engine()->configText(key, nullptr);
}

// The views do not copy the key text, so they hold only as long as the configuration keeps it.
// Values without a key are left out, which also avoids building a view from a null pointer.
// Without a configuration the list is empty.
std::vector<std::string_view> HoContentHost::configKeys() {
    std::vector<std::string_view> keys;
    if (const HoConfiguration* config = content_.engine()->gameConfig)
        for (const HoConfigurationValue* value : config->values)
            if (value->key)
                keys.emplace_back(value->key);
    return keys;
}

// Answers false while the engine has no game, since the setting lives in the game's settings.
bool HoContentHost::runtimeSoundLoading() {
    HoGame* game = content_.engine()->game;
    return game && game->settings.RuntimeSoundLoading;
}

HoScriptVariable* HoContentHost::profileVariable(int index, const char* name) {
    return content_.profiles().profileVariable(index, name);
}

HoScene* HoContentHost::musicActiveScene() const {
    return content_.scenes().activeScene();
}

HoScene* HoContentHost::musicMainScene() const {
    return content_.scenes().mainScene();
}

// The state and the fade alpha are read from fields of the set itself, while musicCrossFades asks
// the transition about its target.
int32_t HoContentHost::musicTransitionState() const {
    return content_.transitionState;
}

float HoContentHost::musicFadeAlpha() const {
    return content_.fadeAlpha;
}

bool HoContentHost::musicCrossFades() const {
    return content_.transition().crossFadesToTarget();
}
