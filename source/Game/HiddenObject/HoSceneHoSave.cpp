// A hidden-object search in save games: tagged binary records and XML nodes.
#include "Game/HiddenObject/HoSceneHo.h"

#include "Core/App/HoScreen.h"
#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoSaveObject.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Element/HoSceneElementHoInfo.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr uint8_t kTagHeader = 'H';
constexpr uint8_t kTagHoItem = 'O';
constexpr uint8_t kTagElement = 'L';
constexpr uint8_t kTagEnd = 'X';
// Files before these versions lack the records' last two flags, the item count, the total.
constexpr int32_t kFlagsVersion = 13;
constexpr int32_t kItemCountVersion = 24;
constexpr int32_t kTotalVersion = 32;

bool transferFlag(HoBinaryArchive& archive, bool& flag) {
    uint8_t byte = flag ? 1 : 0;
    if (!archive.transferBytes(&byte, 1))
        return false;
    flag = byte != 0;
    return true;
}

bool transferTag(HoBinaryArchive& archive, uint8_t tag) {
    return archive.transferBytes(&tag, 1);
}

// An element's hidden-object record as the archives move it.
class HoInfoTransfer : public HoSaveObject {
public:
    explicit HoInfoTransfer(HoSceneElementHoInfo& record) : record_(record) {}

    bool serializeBinary(HoBinaryArchive& archive) override {
        HoSceneElementHoInfo& r = record_;
        if (!transferFlag(archive, r.found) || !archive.transferInt(r.foundIndex) ||
            !transferFlag(archive, r.disappearing) || !transferFlag(archive, r.strikingOut) ||
            !archive.transferInt(r.timer))
            return false;
        for (float* value : {&r.strikeWidth, &r.sweep, &r.minX, &r.minY, &r.maxX, &r.maxY})
            if (!archive.transferFloat(*value))
                return false;
        if (archive.version() < kFlagsVersion)
            return true;
        return transferFlag(archive, r.foundTriggered) && transferFlag(archive, r.wasInLastHo);
    }

    bool serializeXml(HoXmlArchive& archive) override {
        HoSceneElementHoInfo& r = record_;
        const std::pair<bool*, const char*> flags[] = {{&r.found, "_HOFound"},
                                                       {&r.disappearing, "_HOIsDisappearing"},
                                                       {&r.strikingOut, "_HOIsStrikingout"},
                                                       {&r.foundTriggered, "_HOFoundTriggered"},
                                                       {&r.wasInLastHo, "_WasInLastHo"}};
        const std::pair<float*, const char*> numbers[] = {
            {&r.strikeWidth, "_HOStrikeoutWidth"},   {&r.sweep, "_HODisappearHeight"},
            {&r.minX, "_HODisappearMinPoint.x"},     {&r.minY, "_HODisappearMinPoint.y"},
            {&r.maxX, "_HODisappearMaxPoint.x"},     {&r.maxY, "_HODisappearMaxPoint.y"}};
        for (const auto& [flag, key] : flags)
            archive.transferBool(*flag, key);
        archive.transferInt(r.foundIndex, "_HOFoundIndex");
        archive.transferInt(r.timer, "_HODisappearTimer");
        for (const auto& [number, key] : numbers)
            archive.transferFloat(*number, key);
        return true;
    }

private:
    HoSceneElementHoInfo& record_;
};

// The header record's fields, in both directions.
bool transferHeader(HoBinaryArchive& archive, HoSceneHo& scene, int32_t& itemCount) {
    if (!transferFlag(archive, scene.started) || !transferFlag(archive, scene.finished) ||
        !archive.transferInt(scene.currentIteration) || !archive.transferInt(scene.totalIterations) ||
        !archive.transferInt(scene.shownCount))
        return false;
    if (archive.version() >= kItemCountVersion && !archive.transferInt(itemCount))
        return false;
    return archive.version() < kTotalVersion || archive.transferValue(scene.totalItems);
}

// The grid a loaded list is laid out on: the slots the search shows, as when it started, so
// the names come back where the player saw them. Never below none, whatever the save says.
int listSlots(const HoSceneHo& scene, int32_t itemCount) {
    return std::max(0, std::min(itemCount, scene.shownCount));
}

bool savedElement(ESceneElement* element) {
    return EValue::readNumber(&element->noSerialize) == 0;
}

} // namespace

// No search shows or saves fewer than no names: a negative count is a damaged save. Told once
// for the load; the list then shows the names the save holds, as many as a full grid takes,
// laid out again on that grid.
void HoSceneHo::settleDamagedCounts(int32_t itemCount) {
    if (shownCount >= 0 && itemCount >= 0)
        return;
    const int saved = int(items_.size());
    const int shown = std::min(saved, kDefaultShownCount);
    if (!damagedCountsTold_)
        KLog::print("Save: the search %s was saved showing %d of %d names, which no search does: the save is "
                    "damaged, and the list shows %d of the %d names it holds",
                    scriptName() ? scriptName() : "", shownCount, int(itemCount), shown, saved);
    damagedCountsTold_ = true;
    shownCount = shown;
    for (const auto& item : items_)
        item->layout(item->index, listSlots(*this, saved));
}

void HoSceneHo::beginLoad() {
    HoScene::beginLoad();
    damagedCountsTold_ = false;
}

HoSceneElementHoInfo* HoSceneHo::recordOf(ESceneElement* element) {
    if (!element->hoInfo) {
        element->hoInfo = pools().hoInfos.allocate();
        element->hoInfo->init(element, screenWidth, screenHeight);
    }
    return element->hoInfo;
}

bool HoSceneHo::serializeBinary(HoBinaryArchive& archive) {
    return HoScene::serializeBinary(archive) && serializeHoBinary(archive);
}

bool HoSceneHo::serializeXml(HoXmlArchive& archive) {
    const bool sceneRead = HoScene::serializeXml(archive);
    return serializeHoXml(archive) && sceneRead;
}

bool HoSceneHo::serializeHoBinary(HoBinaryArchive& archive) {
    return archive.isWriting() ? writeHoBinary(archive) : readHoBinary(archive);
}

bool HoSceneHo::writeHoBinary(HoBinaryArchive& archive) {
    int32_t itemCount = int32_t(items_.size());
    if (!transferTag(archive, kTagHeader) || !transferHeader(archive, *this, itemCount))
        return false;
    for (const auto& item : items_)
        if (!transferTag(archive, kTagHoItem) || !item->serializeBinary(archive))
            return false;
    for (ESceneElement* element : heldPointers(elements())) {
        if (!savedElement(element))
            continue;
        const char* name = element->name;
        bool hasRecord = element->hoInfo != nullptr;
        if (!transferTag(archive, kTagElement) || !archive.transferString(name) || !transferFlag(archive, hasRecord))
            return false;
        if (!hasRecord)
            continue;
        HoInfoTransfer record(*element->hoInfo);
        const char* itemName = element->hoInfo->item ? element->hoInfo->item->name.c_str() : nullptr;
        if (!record.serializeBinary(archive) || !archive.transferString(itemName))
            return false;
    }
    return transferTag(archive, kTagEnd);
}

bool HoSceneHo::readHoBinary(HoBinaryArchive& archive) {
    int32_t itemCount = 0;
    for (;;) {
        uint8_t tag = 0;
        if (!archive.transferBytes(&tag, 1))
            return false;
        if (tag == kTagEnd) {
            settleDamagedCounts(itemCount);
            relinkLoadedElements();
            return true;
        }
        if (tag == kTagHeader) {
            if (!transferHeader(archive, *this, itemCount))
                return false;
            reset();
        } else if (tag == kTagHoItem) {
            auto item = std::make_unique<HoSceneHOItem>(this, std::string());
            if (!item->serializeBinary(archive))
                return false;
            item->layout(item->index, listSlots(*this, itemCount));
            items_.push_back(std::move(item));
        } else if (tag == kTagElement) {
            const char* name = nullptr;
            bool hasRecord = false;
            if (!archive.transferString(name) || !transferFlag(archive, hasRecord))
                return false;
            if (!hasRecord)
                continue;
            // A record of an element this scene no longer has is read and dropped.
            ESceneElement* element = name ? findElement(name) : nullptr;
            HoSceneElementHoInfo dropped;
            HoSceneElementHoInfo* record = element ? recordOf(element) : &dropped;
            HoInfoTransfer transfer(*record);
            const char* itemName = nullptr;
            if (!transfer.serializeBinary(archive) || !archive.transferString(itemName))
                return false;
            record->item = itemName ? findItem(itemName) : nullptr;
        }
        // Any other byte is skipped; the next one is read as a tag.
    }
}

bool HoSceneHo::serializeHoXml(HoXmlArchive& archive) {
    pugi::xml_node node = archive.currentNode();
    if (!node)
        return false;
    int32_t itemCount = int32_t(items_.size());
    archive.transferBool(started, "_IsHOStarted");
    archive.transferBool(finished, "_IsHOFinished");
    archive.transferInt(currentIteration, "_HOCurrentIteration");
    archive.transferInt(totalIterations, "_HOTotalIterations");
    archive.transferInt(shownCount, "_HOTotalItems");
    archive.transferInt(itemCount, "HoItemsCount");
    archive.transferValue(totalItems, "_ExtrasTotalItems");
    if (archive.isWriting()) {
        archive.setCurrentNode(node.append_child("HO_ITEMS"));
        for (const auto& item : items_)
            archive.serializeHoItem(*item, nullptr);
        pugi::xml_node list = node.append_child("HO_ELEMENTS");
        for (ESceneElement* element : heldPointers(elements())) {
            if (!savedElement(element) || !element->hoInfo)
                continue;
            // The element reference in the archive's form, written here so that it names the
            // element even where no reference names are installed; read back by that name.
            pugi::xml_node saved = list.append_child("HoElement");
            pugi::xml_node reference = saved.append_child("element_ref");
            reference.append_attribute("type") = "element_ref";
            reference.append_attribute("name") = element->name;
            reference.append_attribute("scene") = scriptName();
            archive.setCurrentNode(saved);
            HoInfoTransfer record(*element->hoInfo);
            archive.serializeHoInfo(record, element->hoInfo->item ? element->hoInfo->item->name.c_str() : nullptr);
        }
        archive.setCurrentNode(node);
        return true;
    }
    reset();
    for (pugi::xml_node saved : node.child("HO_ITEMS").children("HoItem")) {
        auto item = std::make_unique<HoSceneHOItem>(this, std::string());
        archive.setCurrentNode(saved);
        item->serializeXml(archive);
        item->layout(item->index, listSlots(*this, itemCount));
        items_.push_back(std::move(item));
    }
    settleDamagedCounts(itemCount);
    for (pugi::xml_node saved : node.child("HO_ELEMENTS").children("HoElement")) {
        // The element is one of this scene's: found again by its name.
        const char* name = saved.child("element_ref").attribute("name").value();
        ESceneElement* element = name && *name ? findElement(name) : nullptr;
        if (!element)
            continue;
        HoSceneElementHoInfo* record = recordOf(element);
        const pugi::xml_node info = saved.child("HoInfo");
        archive.setCurrentNode(info);
        HoInfoTransfer transfer(*record);
        transfer.serializeXml(archive);
        const char* itemName = info.attribute("name").value();
        record->item = itemName && *itemName ? findItem(itemName) : nullptr;
    }
    archive.setCurrentNode(node);
    relinkLoadedElements();
    return true;
}

void HoSceneHo::relinkLoadedElements() {
    // Runs no script: the blocks of the fades it ends run once every element is linked, and
    // may then replace the loaded search.
    FadeBlocks blocks;
    for (int at = 0; at < elements().count(); ++at) {
        ESceneElement* element = elements()[at].get();
        HoSceneElementHoInfo* record = element->hoInfo;
        if (!record || std::strncmp(element->name, "ho_", 3) != 0)
            continue;
        const std::string name(element->name);
        HoSceneHOItem* item = findItem(name.substr(0, name.find('|')));
        record->target = findElement(("target_" + name).c_str());
        if (record->target && item)
            item->hasTarget = true;
        ESceneElement* picked = findElement(("picked_" + name).c_str());
        record->picked = picked ? picked : element;
        // A found image saved in its animation plays on from where it was, in front as it was
        // (the animation hides the object under it); any other found image has played.
        const HoSceneElementHoInfo* flight = record->picked->hoInfo;
        if (flight && flight->disappearing) {
            setShown(record->picked, true, blocks);
            record->picked->bringToFront();
        } else {
            if (picked)
                setShown(picked, false, blocks);
            if (record->found || record->foundTriggered)
                setShown(element, false, blocks);
        }
        dropParticles(*record);
        record->item = item;
        if (record->target && record->target->hoInfo)
            record->target->hoInfo->source = element;
        if (item)
            item->elements.append(element);
    }
    runFadeBlocks(blocks);
}
