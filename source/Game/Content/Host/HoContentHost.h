#pragma once

#include "Game/Commands/Events/HoEventHost.h"
#include "Game/Content/Music/HoMusic.h"
#include "SceneObjects/Scene/HoSceneHost.h"
#include "Script/HoScriptHost.h"

class HoContent;

// The content set as its scenes, their scripts, the event blocks and the music see it: one
// object behind the three host interfaces (a scene's host is also its scripts' and its event
// blocks' host, so a cast between them finds the same set). Each operation answers from the
// set or forwards to the part that owns it. The set owns its host and hands it to every scene
// it makes; the host lives exactly as long as the set.
class HoContentHost final : public HoSceneHost,
                            public HoScriptHost,
                            public HoEventHost,
                            public HoMusicFlow {
public:
    explicit HoContentHost(HoContent& content) : content_(content) {}
    HoContentHost(const HoContentHost&) = delete;
    HoContentHost& operator=(const HoContentHost&) = delete;

    HoContent& content() const { return content_; }
    // The set behind a scene's or a script's host; null for another host or none.
    static HoContent* contentOf(HoSceneHost* host);
    static HoContent* contentOf(HoScriptHost* host);

    // --- HoSceneHost ---
    bool lazyLoading() const override;
    bool initialisationFinished() const override;
    HoScene* findScene(const char* name) const override;
    HoInventoryItem* findInventoryItem(const char* itemName) override;
    EProducer<EValue>& valuePool() override;
    HoScene* pointersScene() override;
    const HoConfiguration* gameConfig() override;
    void pointerPosition(float& x, float& y) override;
    void loadItemResources(HoInventoryItem* item) override;
    void unloadItemResources(HoInventoryItem* item) override;
    bool isItemPicked(HoInventoryItem* item) override;
    bool hoItemTextPosition(const HoSceneHOItem* item, float& x, float& y) override;
    HoScriptHost* scriptHost() override { return this; }
    HoXmlArchive* xmlSaveArchive() override;
    HoParticlePools* particlePools() override;
    void countActivity() override;
    bool scriptBusy() const override;
    ESceneElement* hoverElement() const override;
    ESceneElement* highlightElement() const override;
    ESceneElement* clickElement() const override;
    HoScene* currentScene() const override;
    float miniSceneFade(const HoScene* scene) const override;
    HoScene* sceneAt(int index) const override;
    SceneRoles sceneRoles() const override;
    void restoreSceneRoles(const SceneRoles& roles) override;
    HoScene* transitionTargetScene() const override;
    void sceneClearing(HoScene* scene) override;
    void reloadScene(HoScene& scene) override;
    void reportClearedReferences(HoClearedReferenceReport& report) const override;
    bool inventoryItemPlacement(HoInventoryItem* item, InventoryItemPlacement& placement) override;
    void drawInventoryItem(HoInventoryItem* item, float scale) override;
    void drawInventoryItemParticles(HoInventoryItem* item) override;
    void renderPickAnimations() override;
    HoSceneInputRecord* inputRecord() override;
    HoScene* activeScene() const override;
    bool pointerInViewport() const override;
    bool dropCarriedElement(HoScene* scene) override;
    HoInventoryItem* inventoryItemAt(int index) override;
    bool isItemUsed(HoInventoryItem* item) override;
    const EArray<ESceneElementLink, 0>* itemTargets(HoInventoryItem* item) override;
    bool isHoItemComplete(const HoSceneHOItem* item) override;
    bool hoItemHasTarget(const HoSceneHOItem* item) override;
    bool isHoItemListed(const HoScene* scene, const HoSceneHOItem* item) override;
    bool isHoItemPickable(const HoSceneHOItem* item) override;
    void acquireCarriedImage() override;
    void releaseCarriedImage() override;
    void untakeHook(ESceneElement* element) override;
    int32_t noteHoItemFound(HoSceneHOItem* item) override;

    // --- HoScriptHost ---
    HoScriptState& scriptState() override;
    HoScriptScene* findScriptScene(const char* sceneName) override;
    HoScriptScene* scriptSceneOf(HoScene* scene) override;
    HoScriptContext* gameContext() override;
    void showScriptError(const char* text) override;
    void showLocatedScriptError(const char* text, const char* logged) override;
    HoResourceManager* scriptResources() override;
    const char* configText(const char* key) override;
    std::vector<std::string_view> configKeys() override;
    bool runtimeSoundLoading() override;
    HoInventoryItem* findScriptItem(const char* name) override;
    std::string missingItemsCause() override;
    const char* itemName(HoInventoryItem* item) override;
    EValue* itemMember(HoInventoryItem* item, const char* name, bool create) override;
    HoScriptVariable* profileVariable(int index, const char* name) override;

    // --- HoEventHost (HoContentHostEvents.cpp) ---
    // The hint search's candidates (HoHints::addHintTarget).
    int addHintTarget(ESceneElement* element, HoInventoryItem* item) override;
    bool leftButtonHeld() const override;
    bool leftButtonLatched() const override;
    bool hasLocalizedText(const char* key) const override;
    // No inventory yet: items take no targets and are never hinted.
    void addItemTarget(HoInventoryItem* item, ESceneElement* element) override;
    bool itemHintable(HoInventoryItem* item, bool glitter) override;
    void saveChangedScenesLater() override;

    // --- HoMusicFlow ---
    HoScene* musicActiveScene() const override;
    HoScene* musicMainScene() const override;
    int32_t musicTransitionState() const override;
    float musicFadeAlpha() const override;
    bool musicCrossFades() const override;

private:
    HoContent& content_;
};

// The host a scene of the set is made with; null for no set.
HoSceneHost* sceneHostOf(HoContent* content);
