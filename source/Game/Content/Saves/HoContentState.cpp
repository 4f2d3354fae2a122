/*
 * Moves a content set's state through save games in two forms that share one head: the scene to
 * open, the message, its timing and the music. Each serialize method runs in both directions, with
 * the archive's direction choosing between taking values from the set and putting them back. After
 * the head, the binary form streams tagged records, so its byte order is the format. The XML form
 * finds nodes by name and keeps scenes in documents of their own. The transition's target ties the
 * steps together: a read restores it from the head first, because saved close-ups then look up
 * their portal element in it.
 */
#include "Game/Content/Saves/HoContentState.h"

#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoTaskDataDocument.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Core/Saves/HoXmlCurrentNode.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/Scenes/HoSceneValues.h"
#include "Game/HiddenObject/HoTaskRegistry.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace {

// These bytes stand in the save files themselves. With a changed value, readRecord would stop at
// older records as unknown or take them for another kind.
constexpr uint8_t kTagItem = 'I';
constexpr uint8_t kTagBarItem = 'K';
constexpr uint8_t kTagMiniScene = 'M';
constexpr uint8_t kTagScene = 'S';

bool transferTag(HoBinaryArchive& archive, uint8_t& tag) { return archive.transferBytes(&tag, 1); }

// Taking the tag by value gives transferTag a variable to work on, as a constant cannot bind to
// its non-const reference.
bool writeTag(HoBinaryArchive& archive, uint8_t tag) { return transferTag(archive, tag); }

// The writer thread sets the flag while it writes the file a load is about to read.
void waitWhileSaving(const std::function<bool()>& saving, const char* name) {
    // Blocks the calling thread and has no time limit: the flag is asked again about every 10 ms,
    // with one log line per round, until it drops.
    while (saving()) {
        KLog::print("Tryed loading while saving: %s", name ? name : "");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The first record of a mini-scene list that saves as the close-up to reopen: an open zoom zone,
// not closing, while no transition has a target; null when none.
const EMiniSceneInfo* savedZoomZone(const HoContent& content,
                                    const std::vector<std::unique_ptr<EMiniSceneInfo>>& list) {
    // A target means a scene change is under way, so neither list has a close-up to save: the
    // binary form then writes no mini-scene record, and the XML form writes nodes without names.
    if (content.transition().target())
        return nullptr;
    for (const auto& record : list)
        if (record->scene && record->scene->isZoomZone && record->state != EMiniSceneInfo::kClosing)
            return record.get();
    return nullptr;
}

// A missing element and a nameless one both become an empty text, which savedPortal turns back
// into null on reading.
const char* portalName(const EMiniSceneInfo& record) {
    return record.element && record.element->name ? record.element->name : "";
}

// The element of the scene to open that a saved close-up was opened from; null when none.
ESceneElement* savedPortal(HoContent& content, const char* name) {
    // The search is in the scene about to open, not in the current main scene, so this works only
    // after SavedHead::applyTo has restored the target.
    HoScene* target = content.transition().target();
    return target && name && *name ? target->findElement(name) : nullptr;
}

// What both forms save first, taken from the set or read into it.
struct SavedHead {
    HoScene* scene;
    bool messageShowing;
    HoSound* track;
    float musicFactor;

    // The scene saved is the one a fade-out is leading to, so the load opens it.
    static SavedHead of(const HoContent& content) {
        HoScene* target = content.transition().target();
        const bool fadingOut = content.transitionState == kTransitionFadeOut && target;
        // The values fill the struct by position; a field moved in SavedHead has to move here too.
        return {fadingOut ? target : content.scenes().mainScene(), content.hudMessage().showing(), content.music().current(),
                content.music().factor()};
    }

    void applyTo(HoContent& content) const {
        content.transition().restoreTarget(scene);
        content.hudMessage().restore(messageShowing);
        // A null scene is possible here and counts like a cutscene for the last argument, which is
        // then false.
        content.music().restore(track, musicFactor, scene && !scene->isCutscene);
    }
};

// A read begins: each scene notes afresh what the save gives back.
void beginLoad(HoContent& content) {
    for (const auto& scene : content.scenes())
        scene->beginLoad();
}

// The end of a read, in both forms: the hud's elements are back, so the message knows its words.
void markHudDeserialized(HoContent& content) {
    // Comes before the game-scene check, so the message is settled also in a set without a game
    // scene.
    content.hudMessage().dropIfWordless();
    if (!content.scenes().gameScene())
        return;
    if (HoSceneVariable* flag = content.scenes().gameScene()->findOrCreateVariable("##hud_deserialized"))
        if (flag->value)
            flag->value->setNumber(1);
}

// The order written is the order read back: item states return before the bar is filled, and
// scenes come last. The first transfer that fails ends the writing with false.
bool writeRecords(HoContent& content, HoBinaryArchive& archive) {
    for (const auto& item : content.inventory().inventoryItems()) {
        const char* name = item->name;
        // An item with a total count of 0 gets no record, so a later read does not touch it.
        if (item->getTotalCount() > 0 &&
            (!writeTag(archive, kTagItem) || !archive.transferString(name) || !item->serializeBinary(archive)))
            return false;
    }
    // The reader appends to the bar record by record, so this order is what brings the bar's own
    // order back.
    for (HoInventoryItem* item : content.inventory().bar().items) {
        const char* name = item->name;
        if (!writeTag(archive, kTagBarItem) || !archive.transferString(name))
            return false;
    }
    // Each list gives at most one record, so a save holds no more than two of these, the bottom
    // one first.
    for (const auto* list : {&content.miniScenes().bottom(), &content.miniScenes().top()}) {
        const EMiniSceneInfo* zone = savedZoomZone(content, *list);
        if (!zone)
            continue;
        const char* sceneName = zone->scene->fullName;
        const char* portal = portalName(*zone);
        if (!writeTag(archive, kTagMiniScene) || !archive.transferString(sceneName) || !archive.transferString(portal))
            return false;
    }
    // No tag or name is written here, yet readRecord takes both before it calls the scene's
    // serializeBinary, so the writing side of that method has to supply them. Lazy scenes are not
    // left out when they are not set up, unlike in writeScenes.
    for (const auto& scene : content.scenes())
        if (content.contentState().keptInSaves(*scene) && !scene->serializeBinary(archive))
            return false;
    return true;
}

// One tagged record after the head; false ends the read.
bool readRecord(HoContent& content, HoBinaryArchive& archive, uint8_t tag) {
    const char* name = nullptr;
    if (tag != kTagItem && tag != kTagBarItem && tag != kTagMiniScene && tag != kTagScene) {
        // Records carry no length: past an unknown one the rest cannot be read in step.
        KLog::print("Unknown serialization type");
        return false;
    }
    // Each of the four kinds starts with a name, so it is read once here, before the kinds part
    // ways.
    if (!archive.transferString(name))
        return false;
    switch (tag) {
    case kTagItem: {
        if (HoInventoryItem* item = name ? content.inventory().findItemNamed(name) : nullptr)
            return item->serializeBinary(archive);
        // An item the set no longer has: its state is read into a stand-in and dropped.
        HoInventoryItem skipped(&content, name ? name : "", HoInventoryItem::kPlain);
        return skipped.serializeBinary(archive);
    }
    case kTagBarItem:
        if (HoInventoryItem* item = name ? content.inventory().findItemNamed(name) : nullptr)
            content.inventory().addToInventoryBar(item);
        // The record is just the name, already read in full, so an unknown item can be passed over
        // and the next tag is still found.
        return true;
    case kTagMiniScene: {
        const char* portal = nullptr;
        if (!archive.transferString(portal))
            return false;
        // Both texts are read before the scene is looked up; an unregistered scene therefore does
        // not put the archive out of step.
        content.miniScenes().reopenAfterFadeIn(name ? content.scenes().findScene(name) : nullptr, savedPortal(content, portal));
        return true;
    }
    default: { // kTagScene
        HoScene* scene = name ? content.scenes().findScene(name) : nullptr;
        if (!scene) {
            KLog::print("Saved scene %s is not registered", name ? name : "");
            content.contentState().noteUnlistedScene(name);
            return false;
        }
        return scene->serializeBinary(archive);
    }
    }
}

bool readRecords(HoContent& content, HoBinaryArchive& archive) {
    // The list runs to the end of the file; a record cut short by it fails.
    while (!archive.atEnd()) {
        uint8_t tag = 0;
        if (!transferTag(archive, tag) || !readRecord(content, archive, tag))
            return false;
    }
    // Reached only when the whole list was read; after a failed record the game scene's flag is
    // not set. A save with no records gets here at once and succeeds.
    markHudDeserialized(content);
    return true;
}

// --- XML ---

void writeMiniScenes(HoContent& content, pugi::xml_node node, const char* recordName,
                     const std::vector<std::unique_ptr<EMiniSceneInfo>>& list) {
    const EMiniSceneInfo* zone = savedZoomZone(content, list);
    // Every record up to the saved one has a node; only the saved one names its scene.
    for (const auto& record : list) {
        // With records A, B and C and B the saved close-up, A gets a node without attributes, B
        // one with both names, and the break leaves C out. Without a saved close-up all three get
        // bare nodes.
        pugi::xml_node entry = node.append_child(recordName);
        if (record.get() != zone)
            continue;
        entry.append_attribute("MiniSceneName") = zone->scene->fullName ? zone->scene->fullName : "";
        entry.append_attribute("MiniScenePortal") = portalName(*zone);
        break;
    }
}

void readMiniScenes(HoContent& content, pugi::xml_node node) {
    for (pugi::xml_node entry : node.children()) {
        // Bare nodes are normal here: pugixml gives an empty text for a missing attribute, and an
        // entry whose scene is not found is passed over.
        HoScene* scene = content.scenes().findScene(entry.attribute("MiniSceneName").value());
        if (scene)
            content.miniScenes().openMiniScene(scene, savedPortal(content, entry.attribute("MiniScenePortal").value()),
                                               false);
    }
}

void writeInventory(HoContent& content, HoXmlArchive& archive, pugi::xml_node node) {
    {
        // The inner block ends this current node before the one for the bar is made, so the two
        // lists do not nest.
        HoXmlCurrentNode list(archive, node.append_child("INVENTORY_ITEMS"));
        // Goes by the maximum count where the binary form goes by the total: an item with a
        // maximum of 5 and a total of 0 gets a node here but no binary record.
        for (const auto& item : content.inventory().inventoryItems())
            if (item->getMaxCount() > 0)
                archive.serializeInventoryItem(*item, item->name);
    }
    HoXmlCurrentNode bar(archive, node.append_child("PICKED_INVENTORY_ITEM"));
    for (HoInventoryItem* item : content.inventory().bar().items) {
        const char* name = item->name;
        archive.transferString(name);
    }
}

void readInventory(HoContent& content, HoXmlArchive& archive, pugi::xml_node node) {
    for (pugi::xml_node entry : node.child("INVENTORY_ITEMS").children()) {
        HoInventoryItem* item = content.inventory().findItemNamed(entry.attribute("name").value());
        if (!item)
            continue;
        // The entry has to be the current node while the item reads itself, and each pass of the
        // loop gives it up again.
        HoXmlCurrentNode current(archive, entry);
        archive.serializeInventoryItem(*item, item->name);
    }
    for (pugi::xml_node entry : node.child("PICKED_INVENTORY_ITEM").children())
        if (HoInventoryItem* item = content.inventory().findItemNamed(entry.attribute("value").value()))
            content.inventory().addToInventoryBar(item);
}

// Each kept scene's own document, written afresh; the scenes waiting for the deferred save are
// saved with it, and the gameplay scenes' tasks go to the task data.
void writeScenes(HoContent& content, HoXmlArchive& archive) {
    for (const auto& owned : content.scenes()) {
        HoScene* scene = owned.get();
        // A lazy scene that is not set up is skipped before its document is reset, so what an
        // earlier save put there survives.
        if (!content.contentState().keptInSaves(*scene) || (scene->lazy && !scene->setUp))
            continue;
        pugi::xml_document* document = archive.sceneDocument(scene->fullName);
        if (!document)
            continue;
        document->reset();
        {
            HoXmlCurrentNode current(archive, *document);
            archive.serializeScene(*scene, scene->fullName);
        }
        // The scene's changed mark is cleared only if it was waiting for the deferred save;
        // otherwise the mark stays as it was.
        if (content.saveGames().takeSavedScene(scene))
            scene->changed = false;
        if (scene->isGameplay)
            content.taskData().recordScene(*scene);
    }
}

void readScenes(HoContent& content, HoXmlArchive& archive) {
    // Lazy scenes not set up yet read their documents when they are.
    for (const auto& scene : content.scenes()) {
        if (scene->lazy && !scene->setUp)
            continue;
        // Each scene has its own flag because each has its own file; the wait at the start of
        // serializeContent covers the set's file alone.
        waitWhileSaving([&] { return scene->saving.load(); }, scene->fullName);
        archive.restoreScene(*scene, scene->fullName);
    }
}

} // namespace

// The hud and the game scene are compared by address, so a missing one is null and matches
// nothing. "#serialize" is looked at only for system scenes that no earlier test has accepted.
bool HoContentState::keptInSaves(HoScene& scene) const {
    return &scene == content_.scenes().layers().hud || &scene == content_.scenes().gameScene() || scene.isPlus || scene.isGameplay ||
           (scene.isSystem && HoSceneValues::holds(HoSceneValues::cell(&scene, "#serialize"), 1));
}

bool HoContentState::serializeContentBinary(HoBinaryArchive& archive) {
    const bool writing = archive.isWriting();
    if (!writing)
        beginLoad(content_);
    SavedHead head = SavedHead::of(content_);
    if (!writing)
        head.scene = content_.transition().target();
    uint8_t showing = head.messageShowing ? 1 : 0;
    int32_t duration = content_.hudMessage().duration();
    int32_t tick = content_.hudMessage().tick();
    // The chain fixes the byte order: scene, showing byte, duration, tick, then track and factor
    // below. It stops at the first failure, and a reordering would make existing saves unreadable.
    const bool headRead = archive.transferSceneRef(head.scene) && archive.transferBytes(&showing, 1) &&
                          archive.transferInt(duration) && archive.transferInt(tick);
    // The message's timing is read in place: what was read stays, also when a later record fails.
    if (!writing)
        content_.hudMessage().restoreTiming(duration, tick);
    if (!headRead || !archive.transferSoundRef(head.track) || !archive.transferFloat(head.musicFactor))
        return false;
    if (writing)
        return writeRecords(content_, archive);
    head.messageShowing = showing != 0;
    // Applied only once the whole head is in, and before the records, since a mini-scene record
    // needs the restored target to find its portal.
    head.applyTo(content_);
    unlistedScene_.clear();
    return readRecords(content_, archive);
}

bool HoContentState::serializeContent(HoXmlArchive& archive) {
    const bool writing = archive.isWriting();
    if (!writing) {
        // Must come before anything is read, or the load could meet a file the writer thread has
        // half written.
        waitWhileSaving([this] { return content_.saveGames().writer().saving(); }, content_.name);
        beginLoad(content_);
    }
    pugi::xml_node parent = archive.currentNode();
    // When reading, the node may be missing; the head, items and close-ups are then skipped, but
    // the scenes' own documents are still read below.
    pugi::xml_node node = writing ? parent.append_child("CONTENT") : parent.child("CONTENT");
    if (node && writing)
        node.append_attribute("name") = content_.name ? content_.name : "";
    if (node) {
        HoXmlCurrentNode current(archive, node);
        SavedHead head = SavedHead::of(content_);
        // Outside a fade-out, SavedHead::of gives the main scene. If "MainScene" is missing,
        // applyTo would then make that the transition's target; starting from the target itself
        // leaves it unchanged.
        if (!writing)
            head.scene = content_.transition().target();
        archive.transferSceneRef(head.scene, "MainScene");
        archive.transferBool(head.messageShowing, "_ShowingMessageActive");
        int32_t duration = content_.hudMessage().duration();
        int32_t tick = content_.hudMessage().tick();
        archive.transferInt(duration, "_ShowingMessageTotalTime");
        archive.transferInt(tick, "_ShowingMessageTimer");
        if (!writing)
            content_.hudMessage().restoreTiming(duration, tick);
        archive.transferSoundRef(head.track, "Music");
        archive.transferFloat(head.musicFactor, "_TargetMusicVolume");
        if (!writing)
            head.applyTo(content_);
    }
    if (writing && node) {
        writeInventory(content_, archive, node);
        writeMiniScenes(content_, node.append_child("MINI_SCENE_BOTTOM"), "MiniSceneBottomInfo",
                        content_.miniScenes().bottom());
        writeMiniScenes(content_, node.append_child("MINI_SCENE_TOP"), "MiniSceneTopInfo", content_.miniScenes().top());
        // XML names are case-sensitive, so this spelling has to match the one the reading branch
        // asks for.
        pugi::xml_node loaded = node.append_child("lOADED_SCENES");
        for (const auto& scene : content_.scenes())
            if (scene->lazy && scene->setUp)
                loaded.append_child("LoadedScene").append_attribute("SceneName") = scene->fullName;
        // Stays empty, as the scenes go into their own documents; the reading branch does not look
        // at it.
        node.append_child("SCENES");
        writeScenes(content_, archive);
        // Has to follow writeScenes, which records the gameplay scenes' tasks that are saved here.
        content_.taskData().save(content_.taskDataSavePath());
    } else if (!writing) {
        if (node) {
            readInventory(content_, archive, node);
            readMiniScenes(content_, node.child("MINI_SCENE_BOTTOM"));
            readMiniScenes(content_, node.child("MINI_SCENE_TOP"));
            for (pugi::xml_node entry : node.child("lOADED_SCENES").children("LoadedScene")) {
                HoScene* scene = content_.scenes().findScene(entry.attribute("SceneName").value());
                // Keeps each scene in the list once, even when it is named twice or an earlier
                // load already added it.
                if (scene && std::find(restoredLazyScenes_.begin(), restoredLazyScenes_.end(), scene) ==
                                 restoredLazyScenes_.end())
                    restoredLazyScenes_.push_back(scene);
            }
        }
        readScenes(content_, archive);
        markHudDeserialized(content_);
    }
    return true;
}
