#pragma once

#include "Core/Base/Containers/EArray.h"
#include "Core/Base/Values/EValue.h"
#include "Game/HiddenObject/HoSceneHOItem.h"
#include "SceneObjects/Scene/HoScene.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class HoBinaryArchive;
class HoContent;
class HoEffect;
class HoXmlArchive;
class HoParticleSystemInstance;
class HoScriptClosure;
class HoScriptCommand;
class HoScriptFunction;
class KTrueText;
struct HoSceneElementHoInfo;

// A hidden-object scene ("ho", "ho_*", "mho", "mho_*"): the player looks for the scene's "ho_"
// elements, listed by name in a grid that the interface draws in place of the inventory bar.
//
// Scripts drive a search through the native functions the scene binds ("ho_do_init",
// "ho_reset", "ho_find_random_item", "ho_pick_next_item", "e_ho_get_item") and hear about it
// through the signals "ho_init" and "ho_finish" and the scene functions it calls ("ho_found",
// "ho_placed", "ho_take", "ho_untake", "ho_finished", "ho_init_iteration",
// "ho_riddle_activated", "ho_on_find_random_item", "init_<item>").
//
// Ownership: the scene owns its items; items and element records borrow the scene's elements.
// The content set is borrowed and outlives the scene.
//
// What script may do to the item list: replace it whole (a reset, "ho_do_init" or a load),
// from anywhere, also from inside one of the search's own walks. Nothing changes the list in
// place while script runs. The walks keep to one form:
// - a walk that shows or hides objects (collecting, relinking after a load, the found
//   animations) runs no script in its steps: a fade it cuts short keeps its block
//   (FadeBlocks), and the blocks run, in order, once the walk is done;
// - a walk that calls the search's callbacks ("init_<item>", the silhouette hooks) holds a
//   Walk: it goes by index, writes what a step writes of an item before the step's callback,
//   and after it goes on only while the Walk stands, reading its entry again;
// - while any Walk lives, a replaced list's items are kept (retiredItems_), whoever asked
//   the replacement; they go at the next replacement or tick with no Walk, or the clear.
// A step that calls script therefore never uses an item of a list replaced meanwhile.
class HoSceneHo : public HoScene {
public:
    // One walk of the search that calls script: see the class comment.
    class Walk {
    public:
        explicit Walk(HoSceneHo& search) : search_(search), list_(search.listStamp_) { ++search_.walks_; }
        ~Walk() { --search_.walks_; }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;
        // The list the walk began on is still the search's: false once script replaced it.
        bool stands() const { return search_.listStamp_ == list_; }

    private:
        HoSceneHo& search_;
        const uint32_t list_;
    };

    // content: null for a scene outside any content set (tests, tools).
    explicit HoSceneHo(HoContent* content);
    ~HoSceneHo() override;
    // The factory's creator for the class key "HoSceneHo".
    static std::unique_ptr<HoScene> create(HoContent* content);

    // HoScene: the tick adds the search's steps from the scene's third tick on; members
    // "total_items" and "current_iteration"; settings bind the script interface.
    void tickScene() override;
    EValue* getMember(const char* member) override;
    void clear() override;
    void applySettings() override;
    void onContentInit() override;
    void drawItemList() override;

    // --- The search ---
    // "ho_do_init": a (and b) choose iterations, then start; "#DEBUG_MODE", "#NUM_OBJECTS" and
    // "#TOTAL_ITERATIONS" are set and "ho_init" is raised.
    void doInit(bool debug, int count, int a, int b);
    // A new search: collect, count, cut down or select the iteration, order, lay out. False when
    // script of the search replaced it meanwhile (that search is the one that stands).
    bool start(bool debug, int count);
    // Forgets the items and which elements earlier searches used.
    void reset();
    // Picks an element of a random unfinished item for the player (a hint).
    void findRandomItem();
    // Picks the next element not yet found, in list order.
    void pickNextItem();
    // Items neither complete nor struck out.
    int countRemainingItems() const;
    // The item's first element, or null when index is out of range.
    ESceneElement* getItemElement(int index) const;

    // --- Steps of the search (public for the list code and tests) ---
    void collectItems(bool debug);
    void chooseItems(bool debug, int count);
    void nextIteration();
    void checkFinished();
    void applyItemBlock();

    // --- Saves (HoSceneHoSave.cpp): the search after the scene's own state. Binary: tagged
    // records, false when a read fails (what was read stays). XML: nodes below the current one.
    // The scene's save operations transfer HoScene's state, then the search.
    bool serializeBinary(HoBinaryArchive& archive) override;
    bool serializeXml(HoXmlArchive& archive) override;
    bool serializeHoBinary(HoBinaryArchive& archive);
    bool serializeHoXml(HoXmlArchive& archive);
    // A load begins: a damaged count it reads is told again, once.
    void beginLoad() override;

    // --- The item list on screen (HoSceneHoList.cpp) ---
    void layoutItems();
    void bindMhoBackground();
    void updateItemTexts();
    void updateDisappear();
    void updateStrikeOut();
    // The label of an item: its localized name (or the name less "ho_"), with " (n)" while
    // more than one of its objects is missing. makeLabel writes it over text, reusing its room.
    std::string labelText(const HoSceneHOItem& item) const;
    void makeLabel(const HoSceneHOItem& item, std::string& text) const;
    // The item's kept label and width, made again when its found count changed.
    void refreshLabel(HoSceneHOItem& item) const;
    // The label's width in the label font at scale 1 over the global text scale; 0 without font.
    float labelWidth(const std::string& text) const;
    // The localization key of an item name: "<parent>_<name>" in a child scene. Valid until the
    // next call: it is made in a kept buffer, as labels are made again while the search plays.
    const char* labelKey(const std::string& itemName) const;
    // Where the list's cells go: false in a zoom-zone scene without its background element.
    bool listCentre(float& x, float& y);
    // Cell size; zoomZone takes the zoom-zone relayout's variables.
    float cellWidth(bool zoomZone);
    float cellHeight(bool zoomZone);
    // The list shows one riddle text: one item and "#ho_is_riddle" the number 1.
    bool riddleMode() const;

    // --- The silhouette strip (HoSceneHoSilhouettes.cpp): with "#ho_is_siluete" 1 the items
    // show as a row of their "sil_" images that slide into cells, pulse while an object is
    // found and crumble to sand when the item is struck out; later items refill the row.
    // Items leave the strip when their sand ends; an item without a silhouette switches the
    // scene back to the name list.
    void syncSilhouetteMode();
    void pruneFoundParticles();
    void updateSilhouettes();
    void refillSilhouettes();
    void fitSilhouette(HoSceneHOItem& item);
    // Drawn before the list in silhouette mode: found effects, then each strip item's image
    // (or its sand) and its "found/count" counter.
    void drawSilhouettes();
    // "found/count" beside an item of several objects; empty for one object (short: no heap).
    static std::string silhouetteCounter(const HoSceneHOItem& item);
    // Empties the strip, finishes the found effects and leaves silhouette mode.
    void clearSilhouettes();
    // The sand effect of a silhouette ended: its item leaves the strip.
    void onSilhouetteSandFinished(HoEffect* effect);
    const EArray<HoSceneHOItem*, 0>& silhouetteStrip() const { return silhouettes_; }
    // Multiplies the element's size for this tick only (its transform made afresh first).
    static void scaleForTick(ESceneElement* element, float factor);

    // A scene variable's number, or fallback when it holds none (or does not exist).
    float variableNumber(const char* variableName, float fallback) const;
    // A scene variable's text; null when it holds none.
    const char* variableText(const char* variableName) const;
    // The element's property is a number above 0.
    static bool propertyAbove0(const ESceneElement* element, const char* propertyName);

    const std::vector<std::unique_ptr<HoSceneHOItem>>& itemList() const { return items_; }
    HoSceneHOItem* findItem(const std::string& itemName) const;

    bool started = false;
    bool finished = false;
    int totalIterations = 0;
    int currentIteration = 0;
    // The names the list shows at once: what "ho_do_init" asks, else a full grid.
    static constexpr int kDefaultShownCount = 12;
    int shownCount = kDefaultShownCount;
    EValue currentIterationValue;
    int iterationTimer = 0;
    bool silhouetteMode = false;
    EValue totalItems;
    int iterationsCounted = 0;
    bool totalItemsPending = true;
    float counterOffsetX = 0, counterOffsetY = 0;
    int silhouetteTimer = 0; // tick at which a delayed page of silhouettes shows; 0: none
    float silhouetteCellW = 300, silhouetteCellH = 300;
    ESceneElement* mhoBackground = nullptr; // null outside zoom-zone scenes or when missing

private:
    // The list goes whole: its items are kept while a Walk lives (retiredItems_) and the list
    // takes the next stamp.
    void deleteItems();
    // The blocks of the fades a walk cut short, each with the scene it runs in; run by
    // runFadeBlocks once the walk is done. Only ever a local of the walk.
    using FadeBlocks = std::vector<std::pair<HoScene*, HoScriptClosure*>>;
    // Shows or hides an element (over length ticks); a running fade that this ends keeps its
    // block in blocks.
    static void setShown(ESceneElement* element, bool visible, FadeBlocks& blocks, int32_t length = 0);
    // Runs the kept blocks in order, as the scene's own code (a clear they ask waits for them).
    void runFadeBlocks(FadeBlocks& blocks);
    void removeItemAt(int index);
    // The order of step 7 of a new search.
    void orderItems();
    void shuffleItems();
    void startRiddle(ESceneElement* reward);
    // After a load: each "ho_" element joins the item of its name again, with its target and
    // found image, hidden when it was found or clicked.
    void relinkLoadedElements();
    HoSceneElementHoInfo* recordOf(ESceneElement* element);
    bool writeHoBinary(HoBinaryArchive& archive);
    bool readHoBinary(HoBinaryArchive& archive);
    // A loaded count below none: told once for the load, then the list shows what the save holds.
    void settleDamagedCounts(int32_t itemCount);
    void endSearch();
    // Finishes and forgets the record's running effects.
    void dropParticles(HoSceneElementHoInfo& record);
    void finishEffect(HoParticleSystemInstance*& instance);
    // A running effect of the particles layer's template, in scene (null: attached to no
    // scene); null when there is no template or no pools.
    HoParticleSystemInstance* startEffect(const char* templateName, HoScene* inScene, ESceneElement* anchor,
                                          float x, float y);
    // The instance when it still runs in the content set's pools; null otherwise.
    HoParticleSystemInstance* liveEffect(HoParticleSystemInstance* instance) const;
    // Calls a scene function with "#ho_found_object" set.
    void callWithFoundObject(const char* functionName, ESceneElement* element);
    // The label font ("hud.ho.inventory_font"); null when not loaded.
    KTrueText* labelFont() const;
    void drawLabelStrike(ESceneElement* element, HoSceneElementHoInfo& record, KTrueText* font);
    void drawListOverride(ESceneElement* element);

    static void nativeDoInit(void* scene, HoScriptCommand* command);
    static void nativeReset(void* scene, HoScriptCommand* command);
    static void nativeFindRandomItem(void* scene, HoScriptCommand* command);
    static void nativePickNextItem(void* scene, HoScriptCommand* command);
    static void nativeGetItem(void* scene, HoScriptCommand* command);
    void initFromCommand(HoScriptCommand* command);
    void reportDeadSearch(const std::string& file, int line);

    HoContent* content_; // null outside a content set
    std::vector<std::unique_ptr<HoSceneHOItem>> items_;
    // Replaced items that a Walk up the stack may still hold; dropped at the next tick or
    // replacement with no Walk, or the clear.
    std::vector<std::unique_ptr<HoSceneHOItem>> retiredItems_;
    uint32_t listStamp_ = 0;                // which list items_ is: every replacement takes the next
    // A damaged count was told in this load: a lazy scene set up while the load reads the set
    // reads its document there and again with the rest.
    bool damagedCountsTold_ = false;
    int walks_ = 0;                         // Walks alive
    EArray<HoSceneHOItem*, 0> silhouettes_; // borrowed from items_
    // Running "ho_siluete_found" effects (the content set's pools own them).
    EArray<HoParticleSystemInstance*, 0> foundParticles_;
    // Settings cells bound by applySettings (borrowed from the variable table); null before.
    EValue* blockRender_ = nullptr;
    EValue* overridePick_ = nullptr;
    EValue* disableItems_ = nullptr;
    EValue* silhouetteSwitch_ = nullptr;
    // "e_on_enable_ho_item" and "e_on_remove_sil_ho_item"; null before applySettings.
    HoScriptFunction* onEnableItem_ = nullptr;
    HoScriptFunction* onRemoveSilhouette_ = nullptr;
    // True while the element still crumbles under a sand effect.
    static bool sandRunning(const ESceneElement* element);
    bool inStrip(const HoSceneHOItem* item) const { return silhouettes_.indexOf(const_cast<HoSceneHOItem*>(item)) >= 0; }
    void callWithItemName(HoScriptFunction* function, const HoSceneHOItem& item);
    // Cell count and refill threshold from the settings and the scene's variables.
    int silhouetteCells() const;
    int silhouetteThreshold() const;
    mutable std::string labelKey_; // labelKey's result
};
