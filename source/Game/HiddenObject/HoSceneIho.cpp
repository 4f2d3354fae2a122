#include "Game/HiddenObject/HoSceneIho.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoScreen.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Base/Text/EStartsWith.h"
#include "Core/Base/Text/ETextDistance.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Game/Content/HoContent.h"
#include "Game/Inventory/HoInventoryIhoItem.h"
#include "Game/Inventory/HoPickingAnimation.h"
#include "Platform/Files/KResource.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "Script/HoSceneCode.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

const char* const kPieceTaskFile = "data/scripts/task_iho_inventory.script";

// The piece name without a trailing "_" and two digits.
std::string pieceBaseName(const char* name) {
    std::string n(name ? name : "");
    const size_t length = n.size();
    if (length >= 3 && n[length - 3] == '_' && std::isdigit(uint8_t(n[length - 2])) &&
        std::isdigit(uint8_t(n[length - 1])))
        n.resize(length - 3);
    return n;
}

} // namespace

HoSceneIho::HoSceneIho(HoContent* content) : HoScene(sceneHostOf(content)), content_(content) {
    isIho = true;
}

HoSceneIho::~HoSceneIho() {
    // As in a clear: the items go before ~HoScene frees the pools of their elements.
    deleteItems();
}

std::unique_ptr<HoScene> HoSceneIho::create(HoContent* content) {
    return std::make_unique<HoSceneIho>(content);
}

void HoSceneIho::forgetItems(bool everywhere) {
    if (!content_)
        return;
    HoSceneInputRecord& input = content_->input().record();
    for (const auto& item : items_) {
        const HoInventoryItem* gone = item.get();
        content_->inventory().forgetItem(gone, everywhere);
        if (!everywhere)
            continue;
        for (HoInventoryItem** slot : {&input.heldItem, &input.usedItem, &input.useHoverItem})
            if (*slot == gone)
                *slot = nullptr;
        for (HoPickingAnimation* pick : content_->flights().runningPicks())
            if (pick->item == gone) {
                pick->item = nullptr;
                pick->granted = pick->released = true;
            }
    }
}

void HoSceneIho::deleteItems() {
    // Nothing of the content set may keep pointing at an item that goes.
    forgetItems(true);
    items_.clear();
}

void HoSceneIho::clear() {
    HoScene::clear(); // the items go within it (deleteOwnRecords)
    fnFinished = nullptr;
    inputBlock = nullptr;
}

int HoSceneIho::scrollSteps() const {
    // At least one step: the glide divides by it.
    return std::max(1, roundToInt(HoEngine::configuredFloat("hud.inventory_iho.scroll_time", 20)));
}

void HoSceneIho::applySettings() {
    HoScene::applySettings();
    fnFinished = scriptContext()->findOrCreateFunction("iho_finished");
    inputBlock = findOrCreateVariable("#e_block_iho_inventory_input")->value;
    // The full drawable width: the screen and the wide-screen margins beside it, which exist
    // only while the game is shown wide (game.xml's WideScreenWidth alone is not the screen).
    const float fullWidth = screenWidth + 2 * screenLeft;
    stripW = HoEngine::configuredFloat("hud.inventory_iho.w", fullWidth * 0.5f);
    stripH = HoEngine::configuredFloat("hud.inventory_iho.h", screenHeight * 0.2f);
    const float x = HoEngine::configuredFloat("hud.inventory_iho.x", -1);
    stripX = x == -1 ? (fullWidth - stripW) * 0.5f : x;
    stripY = screenHeight - HoEngine::configuredFloat("hud.inventory_iho.y", 0) - stripH;
    cellMargin = HoEngine::configuredFloat("hud.inventory_iho.padding", 10);
    visibleCells = std::max(1, roundToInt(HoEngine::configuredFloat("hud.inventory_iho.visible_items", 5)));
    cellW = stripW / float(visibleCells);
    cellH = stripH;
    shownCount = visibleCells;
    scrollStep = 1;
    scrollOffset = scrollLeft = 0;
    stepCount = 0;
    finished = false;
    deleteItems();
    unclaimedPieces_.clear();
    sharedNames_.clear();
    for (ESceneElement* element : heldPointers(elements())) {
        if (!startsWith(element->name, "sil_"))
            continue;
        element->setVisible(false, 0, false, nullptr);
        items_.push_back(std::make_unique<HoInventoryIhoItem>(this, element));
        items_.back()->position = 0;
    }
    // Nothing to gather: the first strip update finishes the search before it is seen.
    if (items_.empty())
        HoAuthorReport::report(sceneFile(), 0,
                               "the piece search of scene " + std::string(scriptName() ? scriptName() : "") +
                                   " has no element sil_<name> (an item of its strip): it finishes at once");
    bindSceneItems(this);
    refreshInventory();
}

bool HoSceneIho::isScriptName(const std::string& name) {
    if (name.empty())
        return false;
    for (char c : name)
        if (!(std::isalnum(uint8_t(c)) || c == '_'))
            return false;
    return true;
}

HoInventoryIhoItem* HoSceneIho::findItem(const char* itemName) const {
    const char* interned = itemName ? gameNames().findName(itemName) : nullptr;
    if (!interned)
        return nullptr;
    for (const auto& item : items_)
        if (item->name == interned)
            return item.get();
    return nullptr;
}

HoInventoryItem* HoSceneIho::findInventoryItem(const char* itemName) {
    return findItem(itemName);
}

void HoSceneIho::bindSceneItems(HoScene* scene) {
    if (!scene)
        return;
    const ESceneMembers& list = scene->elements();
    // The items given a task in this scene: a piece without a picture is not kept among the
    // item's pieces, so they alone cannot say it.
    std::vector<const HoInventoryIhoItem*> tasked;
    std::vector<ESceneElement*> bound;
    for (int i = 0; i < list.count(); ++i) {
        ESceneElement* element = list[i].get();
        if (!startsWith(element->name, "iho_"))
            continue;
        // The whole name first: "iho_wheel_12" is the piece of an item wheel_12 when the strip
        // has one, else a piece of wheel.
        HoInventoryIhoItem* item = findItem(element->name + 4);
        const std::string n = item ? std::string(element->name) : pieceBaseName(element->name);
        const std::string k = n.substr(4);
        if (k.empty())
            continue;
        item = item ? item : findItem(k.c_str());
        if (!item) {
            unclaimedPieces_.push_back(element->name);
            continue;
        }
        bound.push_back(element);
        bool hadPiece = std::find(tasked.begin(), tasked.end(), item) != tasked.end();
        for (const HoInventoryIhoItem::Piece& piece : item->pieces)
            hadPiece = hadPiece || (piece.source && piece.source->scene == scene);
        const size_t kept = item->pieces.size();
        item->addPiece(element);
        element->inventory.setInventoryItem(item);
        // Nothing of it can fly into the cell: the item is complete once its pieces with a
        // picture are in.
        if (item->pieces.size() == kept)
            element->reportAtRecord("piece " + std::string(element->name) + " of scene " +
                                    (scene->scriptName() ? scene->scriptName() : "") +
                                    " has no picture, so it is not counted: item " + (item->name ? item->name : "") +
                                    " is complete without it");
        if (hadPiece)
            continue;
        tasked.push_back(item);
        // The names go into script text: only what the language reads as a name.
        if (!isScriptName(k) || !isScriptName(n)) {
            KLog::print("Piece %s of scene %s has a name no script can carry: no task made", element->name,
                        scene->scriptName());
            continue;
        }
        // The shared task says what a click on a piece does: without it no piece can be picked.
        // One line for the game, at the first piece: the other pieces lack it for the same cause.
        if (!KResource::exists(kPieceTaskFile)) {
            const std::string cause = std::string("file ") + kPieceTaskFile;
            if (!HoAuthorReport::causeTold(cause)) {
                HoAuthorReport::noteCause(cause);
                element->reportAtRecord("piece " + std::string(element->name) + " of scene " +
                                        (scene->scriptName() ? scene->scriptName() : "") +
                                        " cannot be picked: every piece's task includes " + kPieceTaskFile +
                                        ", which does not exist");
            }
            continue;
        }
        const std::string text =
            "task iho_" + k + " " + pieceVariable(*scene, *element, n) + " { include task_iho_inventory }";
        HoScriptContext* context = scene->scriptContext();
        context->parseText(text.c_str(), context->topBlock(), "inline task_inventory", true);
    }
    sharedNames_.note(*scene, bound);
}

std::string HoSceneIho::pieceVariable(HoScene& scene, ESceneElement& piece, const std::string& n) const {
    // "$iho_wheel" is a list once the scene has elements iho_wheel_NN, or iho_wheel_12_NN (the
    // list $iho_wheel_12 is its item 12); when none of them is a piece of its own item, but of
    // another item by its whole name ("iho_wheel_12" of an item wheel_12) or by its own list
    // ("iho_wheel_12_01"), the bare piece iho_wheel is its item's only one, reached through a
    // variable of its own.
    const std::vector<ESceneElement*> numbered = HoIhoSharedNames::numberedElements(scene, n);
    if (n != piece.name || !HoIhoSharedNames::makesList(scene, n) ||
        !std::all_of(numbered.begin(), numbered.end(),
                     [this](const ESceneElement* element) { return findItem(element->name + 4); }))
        return "$" + n;
    const std::string own = "#" + n + "_piece"; // never ends in a number, so it is no list's item
    HoSceneVariable* variable = scene.findOrCreateVariable(own.c_str());
    variable->value->setElement(&piece);
    variable->saved = 0;
    return own;
}

void HoSceneIho::reportSetUpMistakes() {
    HoScene::reportSetUpMistakes();
    sharedNames_.report();
    // A misspelt piece is offered by its item part: "iho_axel_01" for "iho_axle".
    std::vector<std::string> bases;
    for (const std::string& unclaimed : unclaimedPieces_)
        bases.push_back(pieceBaseName(unclaimed.c_str()));
    for (const auto& item : items_) {
        // Every "iho_" element of the item counts, with a picture or without.
        if (item->totalCountValue.number() > 0 || !item->element)
            continue;
        const std::string piece = std::string("iho_") + (item->name ? item->name : "");
        ENearestName nearest(piece);
        for (const std::string& base : bases)
            nearest.offer(base);
        std::string hint;
        for (size_t i = 0; i < bases.size() && hint.empty(); ++i)
            if (!nearest.best().empty() && bases[i] == nearest.best())
                hint = "; element " + unclaimedPieces_[i] + " is no item's piece: did you mean " + piece +
                       unclaimedPieces_[i].substr(bases[i].size()) + "?";
        item->element->reportAtRecord("item " + std::string(item->name ? item->name : "") + " of the piece search " +
                                      scriptName() + " has no piece: no element " + piece + " or " + piece +
                                      "_NN of the search or its close-ups, so it is never complete and the search "
                                      "never finishes" + hint);
    }
}

void HoSceneIho::sortItems() {
    std::stable_sort(items_.begin(), items_.end(), [](const auto& a, const auto& b) {
        return a->indexValue.number() < b->indexValue.number();
    });
    float index = 0;
    for (const auto& item : items_)
        if (!item->isUsed())
            item->indexValue.setNumber(index++);
}

void HoSceneIho::refreshInventory() {
    sortItems();
    for (const auto& item : items_)
        item->refresh();
}

void HoSceneIho::markUsableElements() {
    for (const auto& item : items_) {
        if (item->isUsed())
            continue;
        for (ESceneElement* target : heldPointers(item->targetElements))
            if (target)
                target->usable = true;
    }
}

void HoSceneIho::updateItemStrip() {
    if (finished)
        return;
    HoSceneCode running(this);
    const int st = scrollSteps();
    ++stepCount;
    sortItems();
    int remaining = 0;
    for (const auto& item : items_) {
        item->targetElements.clear();
        if (!item->isUsed())
            ++remaining;
    }
    // The items set them again below while the pointer is over one.
    forgetItems(false);
    if (remaining < shownCount) {
        scrollLeft = float(shownCount - remaining) * 0.5f * cellW;
        scrollStep = scrollLeft / float(st);
        shownCount = remaining;
    }
    if (scrollLeft > 0) {
        // The last step takes what is left, so float error never adds a step.
        const float step = scrollLeft < scrollStep * 1.001f ? scrollLeft : scrollStep;
        scrollOffset += step;
        scrollLeft -= step;
    } else if (remaining < visibleCells) {
        scrollOffset = float(visibleCells - remaining) * 0.5f * cellW;
    }
    const bool inputAllowed = !(inputBlock && inputBlock->kind() == vtNumber && inputBlock->number() >= 1);
    // The strip rides on the bar: it slides in with it.
    const float stripTop = stripY + (content_ ? content_->inventory().barDrop() : 0);
    int k = 1;
    HoInventoryIhoItem* previous = nullptr;
    for (const auto& owned : items_) {
        HoInventoryIhoItem* item = owned.get();
        const bool open = !item->isUsed();
        const bool closing = !open && stepCount < item->stripIndex + st;
        if (open && k <= visibleCells) {
            float cellX = scrollOffset + stripX;
            if (previous) {
                cellX = previous->x + cellW * 0.5f;
                if (previous->isUsed())
                    cellX -= float(stepCount - previous->stripIndex) * cellW / float(st);
            }
            item->updateInStrip(cellX, stripTop, inputAllowed);
            item->shown = true;
        } else if (closing) {
            item->x = previous ? previous->x + cellW : scrollOffset + stripX + cellW * 0.5f;
        }
        if (open || closing) {
            ++k;
            previous = item;
        }
    }
    if (remaining == 0) {
        finished = true;
        if (fnFinished)
            fnFinished->call(false, nullptr);
    }
}

void HoSceneIho::drawItemStrip() {
    for (const auto& item : items_)
        item->render(1);
    if (HoEngine* engine = HoEngine::instance())
        engine->flushBatch();
}

bool HoSceneIho::serializeBinary(HoBinaryArchive& archive) {
    if (!HoScene::serializeBinary(archive))
        return false;
    int32_t count = int32_t(items_.size());
    if (!archive.transferInt(count))
        return false;
    if (!archive.isWriting() && count != int32_t(items_.size()))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        HoInventoryIhoItem* item = items_[size_t(i)].get();
        const char* name = item->name;
        if (!archive.transferString(name))
            return false;
        if (!archive.isWriting() && !(item = findItem(name)))
            return false;
        if (!item->serializeBinary(archive))
            return false;
    }
    return true;
}

bool HoSceneIho::serializeXml(HoXmlArchive& archive) {
    bool ok = HoScene::serializeXml(archive);
    pugi::xml_node sceneNode = archive.currentNode();
    if (!sceneNode)
        return ok;
    if (archive.isWriting()) {
        archive.setCurrentNode(sceneNode.append_child("IHO_ITEMS"));
        for (const auto& item : items_)
            archive.serializeInventoryItem(*item, item->name);
    } else {
        for (pugi::xml_node node : sceneNode.child("IHO_ITEMS").children()) {
            HoInventoryIhoItem* item = findItem(node.attribute("name").as_string());
            if (!item)
                continue;
            archive.setCurrentNode(node);
            ok = item->serializeXml(archive) && ok;
        }
    }
    archive.setCurrentNode(sceneNode);
    return ok;
}
