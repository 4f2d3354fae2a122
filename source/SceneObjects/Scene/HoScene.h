#pragma once

#include "Core/Base/Containers/EArray.h"
#include "Core/Base/Values/ELifetimes.h"
#include "Core/Base/Containers/ENamedArray.h"
#include "Core/Base/Containers/EPropertiesArray.h"
#include "Core/Base/Values/EValue.h"
#include "Core/Resources/HoToldCauses.h"
#include "Core/Saves/HoSaveObject.h"
#include "SceneObjects/Camera/HoSceneCamera.h"
#include "SceneObjects/Scene/ERenderable.h"
#include "SceneObjects/Scene/ESceneGroup.h"
#include "SceneObjects/Scene/HoScenePools.h"
#include "Script/HoScriptScene.h"
#include "Script/Runtime/ETaskInfo.h"
#include "Script/Runtime/HoScriptVariable.h"
#include "Script/Saves/HoLoadedVariables.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ESceneLoader;
class HoInventoryItem;
class HoScriptClosure;
class HoScriptFunction;
class HoSceneHost;
class HoTexture;
class HoScriptContext;
class HoClearedReferenceReport;
struct ESceneElementProperty;

// A scene variable is a variable of the scene's script context.
using HoSceneVariable = HoScriptVariable;

// One screen of the game: a location, a close-up, an interface layer, a mini-game board.
//
// Ownership: the scene owns its pools, and through them every element, group, track,
// hotspot, renderable and cell its file and scripts made; they live until clear or the
// destructor, never freed one by one, so pointers to them stay valid until then. It also owns
// its script context, which holds its variables (their cells come from the scene's value pool).
// The host (the content set) and the parent scene are borrowed.
// Scenes are used on one thread at a time: the content-change thread while it builds a set,
// the main thread after that.
//
// What script may do to the element list (mainGroup.members) and the update list: append (a
// clone, an effect's companion) and take an element off (removeElement: a companion whose
// ghost or shine ends, a board's tile), and move one to the end of the update list
// (reorderElementTree). Walks that run script go by index and read the entry again at each
// step (the tick's walk of the update list with a walk stamp, see updateList_); the walks
// that unload elements or end their effects (walkElements: the unload, the clean reload's
// unload, destroyEffects) see a removal only as a mark, and the outermost one sweeps the
// marked elements off both lists when it ends.
class HoScene : public ERenderable, public HoScriptScene, public HoSaveObject {
public:
    // host: null for a scene outside any content set (tests, tools).
    explicit HoScene(HoSceneHost* host);
    ~HoScene() override;
    HoScene(const HoScene&) = delete;
    HoScene& operator=(const HoScene&) = delete;

    // ERenderable. tick and render run tickScene and the main group's draw as the scene's own
    // code (HoSceneCode): a clear they lead to waits until they return.
    void tick() final;
    void render(float alpha) final;
    float getZ() const override { return 0; }
    // One 10 ms step (HoSceneTick.cpp), in this order: the tick counter, advanceFrames, the
    // camera's update (new logic), the pending full animation update (updateAllAnimations, once
    // after applySettings or a reset), updateAnimations(true), updateElements, sortByZ. A scene
    // kind that replaces it repeats these steps in this order; the game flow runs its pan step
    // after it.
    virtual void tickScene();

    // The cell of a scene member for scripts ("name", "local_name", "parent_scene",
    // "main_group", "z_index", "pointer_x", "pointer_y"); null for any other name.
    virtual EValue* getMember(const char* member);
    // "#lock_on_open" holds the number 1.
    virtual bool isLockedOnOpen();
    // Reads the scene file and builds the parent-first update list.
    virtual void setupBackdrop();
    // Frees everything the file and the scripts made; the scene is empty and can load again.
    // Its lifetime ends and the next begins: weak handles taken into it read null.
    virtual void clear();
    // The first half of a clean reload: the elements' resources go back and the scene is
    // emptied as clear empties it, but its script context is retired rather than deleted: code
    // of it that runs now stops after its statement and its closures never run. The old
    // context and elements are kept until dropRetired, which the content set calls after
    // every tick, so the statement that asked for the reload may be one of them.
    void clearForReload();
    void dropRetired();

    // --- Safe points (HoSceneSafePoint.cpp) ---
    // The scene's memory goes only while none of its own code runs (HoSceneCode: its tick,
    // input, drawing, a native call of its script, and what those raise into scripts). What
    // would free it meanwhile waits here and runs as soon as the outermost returns.
    enum class SafePointWork { reload, teardown };
    void enterOwnCode() override { ++ownCodeDepth_; }
    void leaveOwnCode() override;
    bool ownCodeRunning() const { return ownCodeDepth_ > 0; }
    // The first of the scenes whose own code runs; null when none does.
    static HoScene* runningSceneOf(const std::vector<HoScene*>& scenes);
    // Work on scene (this one or one of whose tree this scene is) that waits for this scene's
    // code to return; asked twice, done once. The host does a reload (HoSceneHost::reloadScene).
    void waitForReturn(HoScene& scene, SafePointWork work);
    // Tells the author which of this scene's named cells (variables, properties) named what the
    // report's scene lost; clear runs it on every other scene of the host.
    void reportClearedReferences(HoClearedReferenceReport& report) const;
    virtual void prepare() {}
    // Reads the scene file folder/name into the scene: "folder/name.scene" (or its compiled
    // ".sceneb"), else "data/templates/name.scene"; a missing file adds nothing. A name with
    // "/" is taken relative to the folder ("../" climbs). An include of a file already being
    // read is refused (logged). False when neither the file nor the template exists.
    virtual bool load(const char* folder, const char* fileName);
    // Builds the scene's objects from a record stream as if read from a file in folder.
    void loadStream(std::vector<uint8_t> stream, const char* streamFolder);
    // The scene file its set-up read first ("<folder>/<name>.scene" when it read none), which
    // the scene's own mistakes are told against.
    std::string sceneFile() const;
    // "<folder>/<name>.script": where a setting of the scene's script is told.
    std::string scriptFile() const;
    // Tells each task whose element no click can reach (of no size or scale) while it has event
    // blocks that wait for one: they never run. After the scripts are bound.
    void reportUnreachableTasks();
    // Once the scenes set up with it have their settings applied and their scripts bound: what
    // of the scene can never work is told (its unreachable tasks; a scene kind adds its own).
    virtual void reportSetUpMistakes() { reportUnreachableTasks(); }
    // What the scene and its game told the log: a cause met every tick or every draw is told
    // once, and again after the scene's clear or reload, or when its game forgets it (a new
    // settings pass).
    HoToldCauses& toldCauses() const { return toldCauses_; }
    // The camera, element set-up, group links, the settings variables, one tick, the elements'
    // default tasks and the "ho_punishment" function (in that order).
    virtual void applySettings();
    // The scene's "ho_punishment" function (the over-click penalty); null before applySettings.
    HoScriptFunction* punishmentFunction() const { return punishment_; }
    virtual void onContentInit() {}
    virtual void refreshInventory() {}
    // A piece-collecting scene binds the pieces found in scene (itself or a close-up of it) to
    // its items; applySettings of a scene whose parent collects pieces calls the parent's.
    virtual void bindSceneItems(HoScene* /*scene*/) {}

    // --- Lifecycle (HoSceneLifecycle.cpp) ---
    // A scene is registered by the content set, then set up: at content start (non-lazy), or
    // for a lazy scene by setupTree on its first use (findElement, findGroup, activate,
    // loadResources). Resources follow activate/deactivate; the game flow sends the events.
    //
    // setupTree: nothing while the host is still initialising. Otherwise the root of this
    // scene's tree runs it: every scene of the tree is marked set up, and those that were lazy
    // and not set up are built together, each step over all of them in tree pre-order: scripts,
    // setupBackdrop, prepare, applySettings, the bind pass, the init pass, restoreSavedState.
    // The host's active and main scene are then put back and function references that other
    // scenes kept into these scenes are relinked.
    virtual void setupTree();
    // Only for a set-up scene: other trees' references into it are detached, its children are
    // torn down, it is deactivated and cleared: registered again, not set up.
    //
    // What the teardown runs (its clear finishes the scene's pending blocks) never sets the tree
    // up again: setupTree does nothing while a scene of the tree is being torn down, and another
    // scene's names of it give nothing meanwhile (inTeardown), told at the line.
    virtual void teardown();
    // This scene or a parent of it is being torn down, or it is not set up while a scene of its
    // tree is: its set-up would be refused, so its names give nothing to other scenes.
    bool inTeardown() const;
    // Only when the host saves in XML: reads the scene's own document "<profile>/<full
    // name>.sav" through the host's archive, then empties the document. Run at the end of
    // setupTree, so a lazy scene set up after a profile load gets its saved state.
    virtual void restoreSavedState();
    // A save is about to be read into the set: the variables it restores are noted afresh, and
    // a lazy scene not set up yet is marked setUpAfterLoad. At the set-up of marked scenes the
    // noted variables of every scene are put back over their init as they stood before it.
    virtual void beginLoad();
    // The init pass of the scene's scripts, as set-up, content start and a clean reload run it.
    // While it runs, a clean reload of the scene is refused: its init would run again from the
    // start, and so on without end.
    void runScriptInit();
    bool scriptInitRunning() const { return scriptInitDepth_ > 0; }

    // --- Save games (HoSceneSave.cpp) ---
    // What play changed: the touched elements whose "no_serialize" is the number 0, the saved
    // variables (not those holding a "__hash__" function), every task, the pending or delayed
    // signals and the changed groups. Each operation writes or reads as the archive's mode
    // says; the hidden-object, untangle and mahjong kinds override them and call these.
    // XML: below the archive's current node (the scene's "Scene" node); reading never fails:
    // unknown elements and groups are skipped, variables, tasks and signals made.
    bool serializeXml(HoXmlArchive& archive) override;
    // Binary: tagged records from "S" and the full name to "X". Reading starts after the name
    // (the content set read it to find the scene) and gives false on a failed record, an
    // unknown element or an unknown tag; what was read before stays.
    bool serializeBinary(HoBinaryArchive& archive) override;
    // Timed actions that hold the game: an element's frame-animation, end-of-cycle or show/hide
    // closure of a blocking command, whether a finish made it or not.
    bool hasPendingActions() const;
    // Before a save: completes the pending timed actions (delayed closures, frame-animation and
    // show/hide closures) and everything they schedule in this scene in the order they would
    // come in play, one per round, up to HoScriptFinish::kHorizon of game time; the number of
    // rounds that completed one. Inside a save's HoScriptFinish it joins that finish. What is
    // due later stays pending (its delay, animation or fade goes on). The scene's own code runs
    // meanwhile (HoSceneCode): a clear waits.
    int finishPendingActions();
    // An element got a frame-animation or show/hide closure, or began a fade: a finish under
    // way reads that element again.
    void noteElementWaits(ESceneElement* element) {
        if (finishing_ > 0)
            waitsChanged_.push_back(element);
    }
    // Loads resources when the scene loads them on activation, or when it is locked on open.
    virtual void activate();
    // Unloads what activate loaded; under run-time loading ("#runtime_loading" 1 or forced)
    // always.
    virtual void deactivate();
    // The elements' resources (under run-time loading only the "pointers" layer's), the
    // script's sounds, the scene named by "#e_fade_to_scene" when it is a top-level location,
    // and the children that follow their parent (not locked on open; zoom zones or not
    // gameplay scenes).
    virtual void loadResources();
    // The reverse; under run-time loading only the elements loaded on demand. A remembered
    // fade-to scene is unloaded too, unless the game flow is moving to it.
    virtual void unloadResources();
    // "#runtime_loading" holds the number 1, or run-time loading is forced.
    bool runtimeLoadingOn() const;

    // The eight events, in the order of a scene change (leaving, leave, enter, entered) and of
    // an overlay (open, opened, close, closed). Each raises the script signal of its name,
    // which fires in the scene's next signal pass. enter and open activate first and clear
    // the elements' highlights; enter also resets the camera and sends running frame
    // animations back to frame 0. leave and closed deactivate, run the delayed closures at
    // once and settle the elements' pending closures: leave drops them unrun (and the held
    // inventory item), closed runs them.
    virtual void onEnter();
    virtual void onEntered();
    virtual void onLeaving();
    virtual void onLeave();
    virtual void onOpen();
    virtual void onOpened();
    virtual void onClose();
    virtual void onClosed();

    // The inventory bar (HoSceneInventory.cpp). With a hidden-object main scene that scene's
    // item list is drawn instead (an IHO scene: its item strip and the picking animations).
    // Otherwise every item's particles, then each item but the held one at the
    // "hud.inventory.upscale_size" scale with its "count/max_count" counter (font
    // "hud.inventory.font") when showsInventoryCounter, then the picking animations.
    void drawInventory();
    // What hidden-object scene kinds draw in place of the bar; nothing here.
    virtual void drawItemList() {}
    virtual void drawItemStrip() {}
    // An item shows its counter when its total rounds to 2 or more and it is drawn at a size.
    static bool showsInventoryCounter(float totalCount, float widthScale, float scaleFactor);
    // "count/max_count", each rounded half away from zero.
    static std::string inventoryCounterText(float count, float maxCount);
    // Evaluates the keyframe tracks, then updates the elements of the update list (only those
    // marked dirty when flaggedOnly) and clears their marks.
    virtual void updateAnimations(bool flaggedOnly);
    void updateAllAnimations() { updateAnimations(false); }
    // One frame-animation step of every element.
    void advanceFrames();
    // Each element of the update list, in order: its tick, then its effects. Every element
    // listed when it began ticks once, whatever the script a tick runs does to the list; one
    // listed meanwhile ticks in the same walk.
    void updateElements();

    // The pointer input pass, run by the content set on the scene that receives input
    // (HoSceneInput.cpp). It fills the host's input record (HoSceneInputRecord): the interaction
    // marks are reset, the script's declaration pass marks the elements its event blocks
    // react for, then the held item's or carried element's use target is looked for and the
    // nearest element under the pointer (visible or pro-active, hit through the camera) is
    // classified. True when the pass took the input (a slot is set, or a carried element was
    // dropped); otherwise a click calls the script's "on_dummy_click". Without a host input
    // record nothing happens and the result is false.
    virtual bool handleInput();
    // While input waits (a scene or close-up fading in or out): the element under the pointer
    // that the pass would make the hover element, marked afresh but with nothing recorded, so
    // its highlight can rise before the pass runs again; null when none.
    ESceneElement* restingHover();
    // Marks the elements a held item or a carried hidden-object element can be used on.
    virtual void markUsableElements();
    // The steps of handleInput, in its order: the marks (reset, declared, usable), then the rest.
    void markInteractions();
    void resetInteractionMarks();
    bool findUseTarget();
    void pickElement(bool useTargetFound);
    void finishInputPass();

    // What elements hand to the scene's script: a closure to run once, a closure to destroy
    // without running (the scene deletes both; null does nothing), a call of a scene function
    // with the element in its first formal (nothing without a script or such a function).
    virtual void runClosure(HoScriptClosure* closure);
    virtual void discardClosure(HoScriptClosure* closure) { dropClosure(closure); }
    // Deletes a closure without running it, also when its context is gone.
    static void dropClosure(HoScriptClosure* closure);
    virtual void callFunction(const char* functionName, ESceneElement* argument);
    // In a hidden-object scene: "#ho_found_object" is set to the element and the scene's
    // function of that name ("ho_take", "ho_found", ...) runs when it has a body. Nothing in
    // other scenes.
    void callHoFunction(const char* functionName, ESceneElement* element);
    // The parent's item of that name; at the root the content set's. Null when none.
    virtual HoInventoryItem* findInventoryItem(const char* itemName);
    // Draws the group (null: the main group) back to front by each member's own z truncated,
    // equal depths in a fixed order (the last member first); with setView through the
    // camera's view, reset afterwards. Stencil testing is off after the list.
    virtual void draw(float alpha, ESceneGroup* group, bool setView);
    // The element list in ascending absolute depth (nearest first), or by base area (smaller
    // first); both stable insertion sorts, cheap on a list that is nearly sorted.
    void sortByZ();
    void sortBySize();
    // Called by each element of an untangle scene as it draws; the untangle scene draws its
    // strings when the element stands at their layer. Nothing in other scenes.
    virtual void drawUntangleStrings(ESceneElement* /*element*/) {}
    // The untangle commands' way to the scene: a string between two pins (true when added), and
    // every string dropped so that the puzzle starts again. Nothing in other scenes.
    virtual bool addUntangleString(ESceneElement* /*start*/, ESceneElement* /*end*/) { return false; }
    virtual void clearUntangleStrings() {}

    // Look-ups by name without interning it: a name never interned gives null and the name
    // table does not grow. The first element (group) of that interned name wins.
    ESceneElement* findElement(const char* elementName);
    ESceneGroup* findGroup(const char* groupName);
    // The texture the named element shows now; null when none.
    HoTexture* findElementTexture(const char* elementName);
    HoScene* findRootScene();
    // The first element of the update list whose text field has the focus; null when none.
    // The content set hands it the window's characters, keys and clicks.
    ESceneElement* findFocusedTextInput() const;

    // "#no_inventory" is bound and holds no number other than 0 (false before applySettings).
    bool showsInventory() const;
    // "#layer" rounded half away from zero; 0 when unbound or not a number.
    int getLayer() const;
    // "#e_forced_pointer" as a number (bound on first use); -1 when it holds none.
    int getForcedPointer();

    // A new element copied from source under the interned name: no short image name,
    // "no_serialize" 0, not touched; appended to the element list and the update list.
    ESceneElement* cloneElement(const ESceneElement* source, const char* cloneName);
    // Moves the element to the end of the update list, then each of its descendants after
    // it, so that the list stays parent-first after a re-parenting. Parent cycles end.
    void reorderElementTree(ESceneElement* element);
    void pauseVideos();
    void resumeVideos();

    // The scene's variable (interned or not); null when absent.
    HoSceneVariable* findVariable(const char* variableName) const;
    HoSceneVariable* findOrCreateVariable(const char* variableName);

    // HoScriptScene: what the script layer reaches of the scene (HoSceneScript.cpp).
    const char* scriptName() const override;
    const char* scriptFolder() const override;
    const char* scriptLocalName() const override;
    uint32_t scriptKinds() const override;
    HoScriptScene* scriptParent() const override { return parent; }
    std::string elementsCause() const override;
    EProducer<EValue>& scriptValuePool() override;
    HoScene* scriptScene() override { return this; }
    HoScriptContext* scriptContext() override { return context_.get(); }
    ESceneElement* findScriptElement(const char* name) override { return findElement(name); }
    bool findScriptItem(const char* name, HoInventoryItem*& item) override {
        item = findInventoryItem(name);
        return true;
    }
    ESceneGroup* findScriptGroup(const char* name) override { return findGroup(name); }
    EValue* sceneMember(const char* name, bool create) override;
    EValue* elementMember(ESceneElement* element, const char* name, bool create) override;
    // The registry's record of that interned task name; null when none.
    ETaskInfo* findTaskInfo(const char* name) override;
    void touchElement(ESceneElement* element) override;
    void touchGroup(ESceneGroup* group) override;
    void markScriptChanged() override { changed = true; }
    EValue* elementValue(ESceneElement* element) override;
    EValue* groupValue(ESceneGroup* group) override { return group ? &group->selfCell : nullptr; }
    const char* elementName(ESceneElement* element) override;
    EArray<HoScriptReferenceLink*, 0>* referenceLinks() override { return &referenceLinks_; }
    // The compiled parameters that name a profile variable ("#&gold"), with that name; they
    // go with the scene's code when it is cleared.
    struct ProfileReference {
        const char* name; // interned
        EValue* parameter;
    };
    void addProfileReference(const char* fullName, EValue* parameter) override {
        profileReferences_.push_back({fullName, parameter});
    }
    const std::vector<ProfileReference>& profileReferences() const { return profileReferences_; }

    HoScenePools& pools() { return *pools_; }
    // The stamp of what the scene holds now (EWeak): its clear ends it and opens the next, so
    // every handle taken into the scene before reads as gone.
    uint32_t lifetime() const { return lifetime_.stamp(); }
    uint32_t scriptLifetime() const override { return lifetime_.stamp(); }
    bool scriptBuilt() const override { return !lazy || setUp; }
    bool scriptTearingDown() const override { return inTeardown(); }
    // A scene the content set keeps for its whole life (the game scene, the interface layers, the
    // item frames): the set caches its objects (cells, the bar's frame figures), so goto_clean
    // refuses it and a lazy game never tears it down. Set at registration.
    void keepForTheSet() {
        staysForTheSet_ = true;
        lazy = false;
    }
    bool staysForTheSet() const { return staysForTheSet_; }
    HoSceneHost* host() const { return host_; }
    const ESceneMembers& elements() const { return mainGroup.members; }
    const ENamedArray<ESceneGroup*>& groups() const { return groups_; }
    const EArray<ESceneElementProperty*, 0>& tracks() const { return tracks_; }
    const EArray<ESceneElement*, 0>& updateList() const { return updateList_; }

    // A new keyframe track of element driving cell, with room for capacity keys, appended to
    // the track list (tracks later in the list win).
    ESceneElementProperty* addTrack(ESceneElement* element, int32_t capacity, EValue* cell);

    // Appends an element (from this scene's pool) to the element list.
    void addElement(ESceneElement* element) { mainGroup.members.append(element); }
    // Appends an element (from this scene's pool) to the element list and the update list.
    void addListedElement(ESceneElement* element);
    // Takes every occurrence of the element out of the element list and the update list; it
    // stays in the pool until the scene clears. During a walk of walkElements it is only
    // marked (leaving) and goes when the outermost walk ends.
    void removeElement(ESceneElement* element);
    // A new element from the element pool, bound to this scene under fullName and appended
    // to the element list only.
    ESceneElement* newElement(const char* fullName);
    // A new keyframe track on the element's cell with room for keyCapacity keys, appended to
    // the track list (as the scene file's tracks are).
    ESceneElementProperty* newTrack(ESceneElement* element, int32_t keyCapacity, EValue* cell);
    // The update list: an element is appended once (marked listed); removing keeps the
    // order of the rest.
    void appendToUpdateList(ESceneElement* element);
    void removeFromUpdateList(ESceneElement* element);

    // names, set by the content set when it registers the scene (interned)
    const char* localName = nullptr;
    EValue localNameCell;
    const char* fullName = nullptr;
    EValue nameCell;
    HoScene* parent = nullptr; // null at the root
    EValue parentCell;
    HoScene* fadeToScene = nullptr; // null when none is loaded with this one
    const char* folder = nullptr;

    ESceneGroup mainGroup; // "*": its members are the element list
    EValue mainGroupCell;
    EPropertiesArray properties;

    // kind flags, set by the content set at registration and by the scene kinds
    bool isGameplay = false;
    bool isSystem = false;
    bool isZoomZone = false;
    bool isMiniGame = false;
    bool isCutscene = false;
    bool isDia = false;
    bool isTopLevelLocation = false;
    bool isPlus = false;
    bool isHo = false;
    bool isIho = false;
    bool isKho = false;
    bool isUntangle = false; // set by the untangle mini-game's scene

    bool loadsResourcesOnActivation = false;
    bool resourcesLoadedByActivation = false;
    bool lazy = false;
    bool setUp = false;
    bool setUpAfterLoad = false; // see beginLoad
    bool backdropDone = false;
    bool closing = false;
    bool resourcesLoaded = false;
    bool forcedRuntimeLoading = false;
    bool applyingSettings = false;
    bool settingsApplied = false;
    bool parallaxEnabled = false;
    bool changed = false;
    // Set by the save writer's thread while this scene's save file is written; loaders poll it.
    std::atomic<bool> saving{false};
    bool firstTickPending = true;
    bool stencilUsed = false;
    // Initialised by applySettings; a scene not set up yet shows the identity view.
    HoSceneCamera camera;

    // The hints' view of the scene: one record per task (owned), read from and written to the
    // content set's task data; the content tick of the search's last visit; "#skip_started"
    // as last read or written (the scene itself is a hint target).
    std::vector<std::unique_ptr<ETaskInfo>> taskRegistry;
    int32_t visitMark = -1;
    bool skipStarted = false;
    // Appends the interned names of the files the scene reads besides its scene and script
    // files: its elements' (none so far), and what a scene kind reads of its own.
    virtual void collectFiles(EArray<const char*>& files) { (void)files; }
    // A scene kind's own hint: true when it found one (the elements to point at appended to
    // goThere). Plain scenes have none; their scripts answer.
    virtual bool findHint(EArray<ESceneElement*, 0>& goThere) {
        (void)goThere;
        return false;
    }

    int32_t tickCounter = 0;
    // Frames the content set drew with this scene as its main scene since it became that.
    int32_t drawnFrames = 0;
    float parallaxOffsetX = 0;
    float parallaxOffsetY = 0;
    EValue zIndexCell;
    EValue pointerXCell;
    EValue pointerYCell;
    float lastDrawAlpha = 0;

protected:
    // Resolves the parent names and lists every element after its parent; elements in parent
    // cycles come last, in element-list order.
    void buildUpdateList();
    // Runs each element's set-up, then each group's crop and mask links.
    void setupElements();
    // A script's write of an element's "play": told at its statement, for an element whose
    // particles or video that value would drive.
    void tellPlayWritten(const ESceneElement& element);
    // Binds the settings variables and stores their defaults.
    void bindSettings();
    // The log line for each named cell outside the scene that named something of the lifetime
    // that ended (the scene's, or of what a scene kind made in its own memory; other scenes',
    // the host's); they read as empty already.
    void reportClearedReferences(uint32_t ended) const;
    // What a scene kind keeps beside its elements and deletes in its clear (a piece search's
    // items): called by clear once the lifetime has ended, so every handle to them reads null,
    // and before the pools their elements live in go.
    virtual void deleteOwnRecords() {}

private:
    // Save parts (HoSceneSave.cpp).
    bool readBinary(HoBinaryArchive& archive);
    bool writeBinary(HoBinaryArchive& archive);
    void readXml(HoXmlArchive& archive);
    void writeXml(HoXmlArchive& archive);

    // Lifecycle parts: the tree below this scene in pre-order (through the host's scenes), the
    // children, a lazy scene's set-up on first use, the element closures an event settles.
    void collectTree(std::vector<HoScene*>& tree);
    void forEachChild(const std::function<void(HoScene&)>& operation);
    void setUpIfLazy();
    // The init pass of scenes set up together; when one of them is set up after a load, the
    // variables that load gave values are put back over it as they stood before.
    void runInitUnderLoadedValues(const std::vector<HoScene*>& fresh);
    bool followsParentResources();
    void fireSignal(const char* signalName);
    void settleElementClosures(bool run);
    void clearHighlights();
    // Hands every element's pending closures to discardClosure (before their context goes).
    void dropElementClosures();
    // Builds the scene's objects from the records of one file; includes load from includeFolder.
    void walkRecords(ESceneLoader& loader, const char* fileFolder, const char* includeFolder);
    // Deletes every element's effects (before the pools and the context go).
    void destroyEffects();
    // The walks over the element list that unload elements or end their effects. Ending a
    // ghost or a shine takes its companion element off the list (removeElement) and runs no
    // script: so the walk goes by index, a removal meanwhile only marks, and the marked
    // elements leave both lists once the outermost walk is done. A marked one is not reached.
    void walkElements(const std::function<void(ESceneElement&)>& step);
    void takeOffLists(ESceneElement* element);
    // Moves the elements and tracks that existed before a backdrop merge by the merged
    // "BACKGROUND_ROOT" element's place.
    void shiftBeforeMerge(int elementCount, int trackCount);
    // Marks element and its descendants (parent links) listed at the end of the update list.
    void appendTree(ESceneElement* element, EArray<ESceneElement*, 0>& seen);
    // A copy of another scene's element made in this scene's pools takes nothing of that
    // scene's pools but a picture lent through its lifetime.
    void adoptCopy(ESceneElement& copy, const ESceneElement& source);

    ELifetime lifetime_;
    // The variables the last loaded save gave values (beginLoad).
    HoLoadedVariables loadedVariables_;
    bool staysForTheSet_ = false;
    HoSceneHost* host_ = nullptr;
    // What clearForReload keeps until dropRetired (the context goes before its pools).
    struct Retired {
        std::unique_ptr<HoScenePools> pools;
        std::unique_ptr<HoScriptContext> context;
    };
    std::vector<Retired> retired_;
    bool retiring_ = false;
    int elementWalks_ = 0;     // walkElements under way
    int finishing_ = 0; // finishPendingActions under way
    // The elements noted while one runs (noteElementWaits), in order; emptied when the outermost
    // returns. Elements live until a clear, which waits for the finish (HoSceneCode).
    std::vector<ESceneElement*> waitsChanged_;
    bool leavingMarked_ = false; // removeElement marked an element during one
    int ownCodeDepth_ = 0;
    // What waits for this scene's code to return: the scene it acts on (a scene object, which
    // outlives its clear) and what to do.
    struct Waiting {
        HoScene* scene;
        SafePointWork work;
    };
    std::vector<Waiting> waiting_;
    int scriptInitDepth_ = 0; // runScriptInit calls under way
    int teardowns_ = 0;       // this scene's teardowns under way
    int treeTeardowns_ = 0;   // on a root: teardowns of scenes of its tree under way
    std::unique_ptr<HoScenePools> pools_;
    // Made after the pools and deleted before them: its variables' cells are in the value pool.
    std::unique_ptr<HoScriptContext> context_;
    // Function references of this scene's code into torn-down scenes (owned records).
    EArray<HoScriptReferenceLink*, 0> referenceLinks_;
    std::vector<ProfileReference> profileReferences_;
    ENamedArray<ESceneGroup*> groups_;
    EArray<ESceneElementProperty*, 0> tracks_;
    // What an element's tick may do to it through script (a fade's end block, an effect's end, a
    // companion that leaves, a reparenting, the camera's binding): append an element, take one
    // off (removeFromUpdateList, removeElement) and move one or a tree to the end
    // (reorderElementTree), before or after the one being ticked. updateElements walks it
    // with a walk stamp (updateWalk_, ESceneElement::tickedInWalk).
    EArray<ESceneElement*, 0> updateList_;
    uint32_t updateWalk_ = 0; // the number of the last updateElements walk; never reset

public:
    // One entry of a frame's draw list; the list's storage is kept from frame to frame.
    struct DrawRecord {
        int32_t kind; // 0 element, 1 a layered particle effect of the content set
        void* object;
        int32_t depth;
        int32_t index; // the element's position in the group, or the record's build order
    };

protected:
    // Fills drawRecords_ for the group, sorted furthest first: the group's members, then the
    // content set's running particle effects of this scene that have a layer.
    void buildDrawList(ESceneGroup* group);
    std::vector<DrawRecord> drawRecords_; // cleared, never shrunk: no allocation per frame

private:
    // The scene files being read, outermost first: an include already here is refused.
    std::vector<std::string> loading_;
    std::string firstFile_; // the first file loading_ held since the last clear
    int includeLine_ = 0;   // the line of the "L" record being followed
    std::string elementsCause_; // a scene file read since the last clear that gave no elements
    mutable HoToldCauses toldCauses_;

    // settings cells (borrowed from the variable table); null until applySettings binds them
    EValue* openTimeCell_ = nullptr;
    EValue* closeTimeCell_ = nullptr;
    EValue* backgroundMusicCell_ = nullptr;
    EValue* noInventoryCell_ = nullptr;
    EValue* layerCell_ = nullptr;
    EValue* forcedPointerCell_ = nullptr;
    HoScriptFunction* punishment_ = nullptr; // "ho_punishment"; null until applySettings
};
