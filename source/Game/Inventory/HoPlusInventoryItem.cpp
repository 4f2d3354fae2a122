/*
 * Runs and draws an inventory item that opens a scene of its own when clicked. The constructor
 * finds that scene by the item's stripped name. load takes references on the state pictures, loads
 * the shared frame scene and builds three frame figures from it; unload gives all of this back.
 * Each update turns the script's "state" number into the picture to show and runs the scene's
 * "always_check" on every tenth call. render then layers back frame, picture and front frame.
 * Scripts reach the five value cells through getMember, and four of those are written to saves.
 */
#include "Game/Inventory/HoPlusInventoryItem.h"

#include "Core/App/HoEngine.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Graphics/HoTexture.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Core/Resources/HoResourceManager.h"
#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/Scenes/HoSceneValues.h"
#include "Game/Inventory/HoItemFrame.h"
#include "SceneObjects/Figures/HoFigure.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Cuts the four characters of a state ending, so "lamp_s02" becomes "lamp". The length cannot
// underflow, because stateSuffix answers -1 for names shorter than four characters. A null name
// becomes an empty string.
std::string withoutStateSuffix(const char* name) {
    std::string text = name ? name : "";
    if (HoPlusInventoryItem::stateSuffix(text.c_str()) >= 0)
        text.resize(text.size() - 4);
    return text;
}

} // namespace

HoPlusInventoryItem::HoPlusInventoryItem(HoContent* owner, const char* itemName)
    : HoInventoryItem(owner, withoutStateSuffix(itemName).c_str(), kPlus) {
    const HoEngine* engine = owner ? owner->engine() : nullptr;
    hoverPointerValue.setNumber(float(engine ? engine->configInt("hud.inventory.item.hover_pointer", 1) : 1));
    // The name used here is the inherited member, not the raw itemName, so an item listed as
    // "lamp_s01" looks for the scene "lamp".
    itemScene = owner ? owner->scenes().findScene(name) : nullptr;
    isPlusValue.setNumber(1);
}

HoPlusInventoryItem::~HoPlusInventoryItem() {
    // The base destructor would only run its own unload.
    unload();
}

// Looks at the last four characters only and wants exactly two digits: "lamp_s07" gives 7, while
// "lamp_s7" and "lamp_s123" give -1. Zero is a valid answer, so callers must compare with -1 or
// use >= 0.
int HoPlusInventoryItem::stateSuffix(const char* name) {
    const size_t length = name ? std::strlen(name) : 0;
    if (length < 4 || name[length - 4] != '_' || name[length - 3] != 's')
        return -1;
    const char tens = name[length - 2], ones = name[length - 1];
    // std::isdigit is undefined for negative values, which a plain char can hold for non-ASCII
    // bytes, hence the casts.
    if (!std::isdigit(static_cast<unsigned char>(tens)) || !std::isdigit(static_cast<unsigned char>(ones)))
        return -1;
    return (tens - '0') * 10 + (ones - '0');
}

// The kind tag is what makes the static_cast valid: the constructor above passes kPlus to the
// base.
HoPlusInventoryItem* HoPlusInventoryItem::of(HoInventoryItem* item) {
    return item && item->kind == kPlus ? static_cast<HoPlusInventoryItem*>(item) : nullptr;
}

HoScene* HoPlusInventoryItem::pendingHintScene(HoInventoryItem* item) {
    HoPlusInventoryItem* plus = of(item);
    return plus && plus->opensScene() && plus->isPicked() && !plus->isUsed() ? plus->itemScene : nullptr;
}

// Narrower than opensScene, which any non-zero number turns off: with "disable_scene" at 2 a click
// no longer opens the scene, yet the item is not refused here.
bool HoPlusInventoryItem::refusesItemHint(HoInventoryItem* item) {
    HoPlusInventoryItem* plus = of(item);
    return plus && HoSceneValues::holds(&plus->disableSceneValue, 1);
}

bool HoPlusInventoryItem::opensScene() const {
    return !HoSceneValues::isNonZero(&disableSceneValue);
}

bool HoPlusInventoryItem::templateHidden() const {
    return HoSceneValues::isNonZero(&disableTemplateValue);
}

// Scripts can rely on the order: the selection is dropped before "on_click_item" runs, and that
// handler has returned before the mini scene opens.
void HoPlusInventoryItem::openScene() {
    if (!content)
        return;
    content->input().deselectInventoryItem();
    if (HoScriptFunction* onClick = HoSceneValues::definedFunction(itemScene, "on_click_item"))
        onClick->call(false, nullptr);
    content->miniScenes().openMiniScene(itemScene, nullptr, false);
}

std::string HoPlusInventoryItem::statePicture(int32_t number) const {
    char suffix[16];
    // The precision pads to two digits, so 3 gives "_s03" and 12 gives "_s12". Sixteen bytes hold
    // the longest int32_t with its sign.
    std::snprintf(suffix, sizeof suffix, "_s%.2d", number);
    return picturePath(suffix);
}

// Only raises the flag and loads nothing itself.
void HoPlusInventoryItem::refresh() {
    loadPending = true;
}

// Does nothing when already loaded, so the references below are taken once per load and unload can
// give back exactly as many.
void HoPlusInventoryItem::load() {
    if (loaded || isUsed() || !content)
        return;
    startHoverParticles();
    HoScene* frameScene = content->scenes().findScene("inventory_plus");
    ESceneElement* root = frameScene ? frameScene->findElement("ROOT") : nullptr;
    // Without the template nothing is referenced: the item stays unloaded and the next update
    // asks again, so no reference is taken twice. Its close-up's pictures load with the item, so
    // the author learns why both stay unseen (told once).
    if (!root) {
        HoAuthorReport::report(inventoryFolder(*content) + "inventory.cfg", 0,
                               "item " + std::string(name ? name : "") +
                                   " has a close-up, so it is framed by the scene inventory_plus, which the set's "
                                   "scenes.cfg lacks or which has no element ROOT: the item is not drawn in the bar "
                                   "and its close-up shows no pictures");
        return;
    }
    HoEngine& engine = *content->engine();
    stateImages.clear();
    // Only the count of stateNumbers matters here: with the numbers 2 and 5 this loads "_s01" and
    // "_s02".
    for (size_t i = 1; i <= stateNumbers.size(); ++i) {
        HoTexture* picture = engine.getTexture(gameNames().intern(statePicture(int32_t(i)).c_str()), true);
        engine.resources->addRef(picture);
        stateImages.push_back(picture);
    }
    if (!stateImages.empty()) {
        // This image borrows the reference held through stateImages; only the picture loaded in
        // the other branch has a reference of its own. unload relies on that difference.
        image = stateImages.front();
    } else {
        image = engine.getTexture(gameNames().intern(picturePath("").c_str()), true);
        engine.resources->addRef(image);
    }
    templateScene = frameScene;
    templateScene->loadResources();
    if (itemScene)
        itemScene->loadResources();
    loaded = true;
    HoScene* hud = content->scenes().layers().hud;
    // The figures are built after the template's resources are loaded. HoItemFrame::build may
    // leave any of them null, which update allows for.
    templateBackFigure = HoItemFrame::build(*templateScene, *root, "back", hud, width, height);
    frontInactiveFigure = HoItemFrame::build(*templateScene, *root, "front_inactive", hud, width, height);
    frontActiveFigure = HoItemFrame::build(*templateScene, *root, "front_active", hud, width, height);
}

// A second call returns at once because loaded is cleared at the end, so the destructor may call
// this after an earlier unload.
void HoPlusInventoryItem::unload() {
    if (!loaded || !content)
        return;
    HoResourceManager& resources = *content->engine()->resources;
    for (HoTexture* picture : stateImages)
        resources.release(picture);
    // This test has to come before stateImages is cleared; otherwise the shared first picture
    // would be released twice.
    if (stateImages.empty())
        resources.release(image);
    stateImages.clear();
    int32_t pickedPlusItems = 0;
    // The count takes in this item too while it is picked. With two picked plus items it is 2, and
    // the template's resources stay for the other one.
    for (const auto& other : content->inventory().inventoryItems())
        pickedPlusItems += other->kind == kPlus && other->isPicked();
    // Other picked plus items still draw with the template.
    if (pickedPlusItems == 1 && templateScene)
        templateScene->unloadResources();
    if (itemScene)
        itemScene->unloadResources();
    templateBackFigure.reset();
    frontActiveFigure.reset();
    frontInactiveFigure.reset();
    templateScene = nullptr;
    loaded = false;
}

void HoPlusInventoryItem::update() {
    if (isUsed())
        return;
    hoverPointerValue.setNumber(HoSceneValues::holds(&disableSceneValue, 1) ? 4 : 1);
    // Written again on every update and before the scene's "always_check" below, so that script
    // finds its item in "#this_item".
    if (itemScene) {
        EValue* self = itemScene->findOrCreateVariable("#this_item")->value;
        self->setInventoryItem(this);
    }
    HoInventoryItem::update();
    // Scripts can reach this cell through getMember, so it is put back to 1 after the base update.
    isPlusValue.setNumber(1);
    ++steps;
    if (!templateHidden())
        for (HoFigure* figure : {templateBackFigure.get(), frontActiveFigure.get(), frontInactiveFigure.get()})
            if (figure)
                figure->update();
    if (!stateImages.empty()) {
        const float state = HoSceneValues::numberOr(&stateValue, 0);
        const float last = float(stateImages.size() - 1);
        // The state counts from 0 while the files count from "_s01". With three pictures, 1.9
        // shows index 1, 7 shows index 2 and -4 shows index 0. NaN is caught first, since clamp
        // would let it through and converting it to an integer is undefined.
        currentState = std::isnan(state) ? 0 : int32_t(std::clamp(std::trunc(state), 0.0f, last));
        image = stateImages[size_t(currentState)];
    }
    if (steps % 10 == 0 && itemScene) {
        // The link empties when the scene is cleared, so the function is looked up again here
        // instead of being kept from the first time.
        if (!alwaysCheck && itemScene->scriptContext())
            alwaysCheck = itemScene->scriptContext()->findOrCreateFunction("always_check");
        if (HoScriptFunction* check = alwaysCheck.get())
            check->call(false, nullptr);
    }
}

void HoPlusInventoryItem::render(float zoomFactor) {
    if (!loaded)
        return;
    // The scale grows from 1: a zoom of 0.2 with a zoomFactor of 0.5 gives 1.1. The frame is
    // scaled around the slot's centre, so it grows evenly to all sides.
    const float s = zoom * zoomFactor + 1;
    const float cx = x + width / 2, cy = y + height / 2;
    const float alpha = renderAlpha();
    const bool framed = !templateHidden();
    if (framed)
        HoItemFrame::draw(templateBackFigure.get(), cx, cy, s, alpha);
    // Sends out what is still batched, the back frame included, before the base draws the picture;
    // the front frame has to come after both.
    if (content)
        content->engine()->flushBatch();
    HoInventoryItem::render(zoomFactor);
    if (framed) {
        HoFigure* front =
            HoSceneValues::isNonZero(&markActiveValue) ? frontActiveFigure.get() : frontInactiveFigure.get();
        HoItemFrame::draw(front, cx, cy, s, alpha);
    }
}

// Names are compared by pointer, which works only for interned names; an equal string from
// elsewhere would not match. The address of the cell itself is returned, so a caller that writes
// to it changes the item directly.
EValue* HoPlusInventoryItem::getMember(const char* internedName) {
    if (!internedName)
        return nullptr;
    const struct {
        const char* member;
        EValue HoPlusInventoryItem::*cell;
    } members[] = {
        {"state", &HoPlusInventoryItem::stateValue},
        {"mark_active", &HoPlusInventoryItem::markActiveValue},
        {"is_plus", &HoPlusInventoryItem::isPlusValue},
        {"disable_scene", &HoPlusInventoryItem::disableSceneValue},
        {"disable_template", &HoPlusInventoryItem::disableTemplateValue},
    };
    for (const auto& row : members)
        if (gameNames().findName(row.member) == internedName)
            return &(this->*row.cell);
    return HoInventoryItem::getMember(internedName);
}

bool HoPlusInventoryItem::serializeBinary(HoBinaryArchive& archive) {
    // The four cells come before the base's data, and their order is the save format. Archives
    // below version 10 do not have them, and the cells then keep their present values. isPlusValue
    // is left out because the constructor and update set it.
    if (archive.version() >= 10)
        for (EValue* cell : {&stateValue, &markActiveValue, &disableSceneValue, &disableTemplateValue})
            if (!archive.transferValue(*cell))
                return false;
    return HoInventoryItem::serializeBinary(archive);
}

bool HoPlusInventoryItem::serializeXml(HoXmlArchive& archive) {
    archive.transferValue(stateValue, "_State");
    archive.transferValue(markActiveValue, "_MarkActive");
    archive.transferValue(disableSceneValue, "_IsDisabledScene");
    archive.transferValue(disableTemplateValue, "_IsDisabledTemplate");
    return HoInventoryItem::serializeXml(archive);
}

// With state lines the base is not asked, just as load then takes no unnumbered picture. The
// numbers are used as listed here: 2 and 5 add "_s02" and "_s05".
void HoPlusInventoryItem::collectFiles(std::vector<const char*>& files) {
    if (stateNumbers.empty()) {
        HoInventoryItem::collectFiles(files);
        return;
    }
    for (int32_t number : stateNumbers)
        addFileOnce(files, statePicture(number));
}
