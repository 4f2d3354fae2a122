/*
 * Runs an inventory item through its life: finding pictures, holding references to them, easing
 * into its bar place, drawing, counting and saving. Calling refresh looks up the textures and sets
 * loadPending; the next update then calls load, which takes the references that unload later gives
 * back. Each update runs the hover hooks and then layout, which writes the box, zoom and edge fade
 * that render reads. Picking and using change the counter cells, which scripts reach through
 * getMember, and move the item in or out of the bar. Reading a save restores those cells and loads
 * again if the item was loaded when saved.
 */
#include "Game/Inventory/HoInventoryItem.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoScreen.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Graphics/HoTexture.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Core/Resources/HoConfiguration.h"
#include "Core/Resources/HoResourceManager.h"
#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/HoQuadDrawing.h"
#include "Game/Inventory/HoInventoryItemLink.h"
#include "Game/Inventory/HoItemFrame.h"
#include "Platform/Files/KResource.h"
#include "Platform/Text/KTrueText.h"
#include "SceneObjects/Drawing/HoTransform.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Figures/HoFigure.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptFunction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

int32_t rounded(const EValue& value) {
    return roundToInt(value.number());
}

void callHook(HoContent* content, int hook, float argument) {
    EValue value;
    value.setNumber(argument);
    if (content)
        content->inventory().callInventoryHook(hook, &value);
}

// Moves value toward 0 by step from either side, stopping at 0.
float towardZero(float value, float step) {
    // Clamping at 0 stops the value from swinging past: 0.02 with a step of 0.03 gives 0, and so
    // does -0.02.
    return value > 0 ? std::max(value - step, 0.0f) : std::min(value + step, 0.0f);
}

// A script hook held in an item member, called with the item.
void callMember(const EValue& member, HoInventoryItem* item) {
    // A cell that holds no function is skipped, so scripts may leave any of these hooks unset.
    if (HoScriptFunction* function = member.asFunction()) {
        EValue self;
        self.setInventoryItem(item);
        function->callWith(&self);
    }
}

} // namespace

// The closing update runs this class's version, since a derived part does not exist yet. As
// loadPending is still false, it takes no references and just sets up hover and layout.
HoInventoryItem::HoInventoryItem(HoContent* owner, const char* itemName, int32_t itemKind)
    : content(owner), kind(itemKind), name(gameNames().intern(itemName ? itemName : "")) {
    installInventoryValueNames();
    nameValue.setText(name);
    indexValue.setNumber(-1);
    for (EValue* cell : {&xValue, &yValue, &pickedValue, &usedValue, &countValue, &maxCountValue, &totalCountValue})
        cell->setNumber(0);
    const HoEngine* engine = owner ? owner->engine() : nullptr;
    hoverPointerValue.setNumber(float(engine ? engine->configInt("hud.inventory.item.hover_pointer", 4) : 4));
    update();
}

// Checks that the key exists before reading it, so a missing key keeps the pointer chosen in the
// constructor instead of turning it into 0.
void HoInventoryItem::overrideHoverPointer(const char* key) {
    const HoEngine* engine = content ? content->engine() : nullptr;
    if (engine && engine->gameConfig && engine->gameConfig->find(key))
        hoverPointerValue.setNumber(float(engine->configInt(key, 0)));
}

// A virtual call from a destructor stays in this class, so a derived class that holds resources of
// its own must free them in its own destructor.
HoInventoryItem::~HoInventoryItem() {
    unload();
}

std::string HoInventoryItem::inventoryFolder(const HoContent& content) {
    // One default for the list and the pictures, so an item without the setting finds its picture
    // beside its list.
    return std::string("data/") + (content.folder ? content.folder : "") + "/" +
           (content.engine() ? content.engine()->configText("scenes.paths.inventory", "data/inventory/") : "data/inventory/");
}

std::string HoInventoryItem::picturePath(const std::string& suffix) const {
    return (content ? inventoryFolder(*content) : std::string()) + name + suffix + ".png";
}

// Parts get at least two digits: part 3 ends in "_03.png" and part 12 in "_12.png". Part 0 or
// below means the whole picture, without a suffix.
std::string HoInventoryItem::pictureName(int part) const {
    if (part <= 0)
        return picturePath("");
    char digits[16];
    std::snprintf(digits, sizeof digits, "_%.2d", part);
    return picturePath(digits);
}

// The effect is looked up before it is emitted, so a set without "inventory_hover" simply has
// none. An existing effect is kept, which makes repeated refreshes harmless here.
void HoInventoryItem::startHoverParticles() {
    if (!hoverParticles && content && content->scenes().layers().particles &&
        content->scenes().layers().particles->findElement("inventory_hover"))
        hoverParticles = content->emitEffectByName("inventory_hover", x + width / 2, y + height / 2, false);
}

// Sets loadPending before the engine check and resolves names and textures without taking
// references. Picture names depend on total_count when multi is set, so the counters must be in
// place first.
void HoInventoryItem::refresh() {
    loadPending = true;
    HoEngine* engine = content ? content->engine() : nullptr;
    if (!engine)
        return;
    startHoverParticles();
    const std::string picture = pictureName(0);
    // A group item draws its scene group, not a picture.
    if (kind != kGroup && !engine->findAtlasSprite(picture.c_str()) && !KResource::exists(picture))
        HoAuthorReport::report(inventoryFolder(*content) + "inventory.cfg", listLine,
                               "item " + std::string(name ? name : "") + " has no picture " + picture);
    image = engine->getTexture(gameNames().intern(picture.c_str()), true);
    if (multi)
        for (int n = 1; n <= std::min(getTotalCount(), int32_t(kPartCount)); ++n)
            partImages[n - 1] = engine->getTexture(gameNames().intern(pictureName(n).c_str()), true);
}

// Taking and releasing walk the same pointers, so the counts balance as long as image, partImages
// and multi stay the same in between. It also sets loaded, the flag that load and unload use to
// turn away a second call.
void HoInventoryItem::referencePictures(bool take) {
    HoResourceManager& resources = *content->engine()->resources;
    auto apply = [&resources, take](HoTexture* picture) {
        if (take)
            resources.addRef(picture);
        else
            resources.release(picture);
    };
    apply(image);
    if (multi)
        for (HoTexture* part : partImages)
            apply(part);
    loaded = take;
}

void HoInventoryItem::load() {
    if (loaded || !content)
        return;
    referencePictures(true);
    frameScene = content->scenes().findScene("inventory_frame");
    ESceneElement* root = frameScene ? frameScene->findElement("ROOT") : nullptr;
    if (!root) {
        // Clearing the pointer tells unload that this scene's resources were never loaded. The
        // item still counts as loaded, because its pictures are already referenced, and it draws
        // without a frame.
        frameScene = nullptr;
        return;
    }
    frameScene->loadResources();
    backFigure = HoItemFrame::build(*frameScene, *root, "back", nullptr, width, height);
    countFigure = HoItemFrame::build(*frameScene, *root, "count", nullptr, width, height);
}

void HoInventoryItem::unload() {
    if (!loaded || !content)
        return;
    referencePictures(false);
    if (frameScene)
        frameScene->unloadResources();
    frameScene = nullptr;
    backFigure.reset();
    countFigure.reset();
}

void HoInventoryItem::addFileOnce(std::vector<const char*>& files, const std::string& file) {
    const char* interned = gameNames().intern(file.c_str());
    if (std::find(files.begin(), files.end(), interned) == files.end())
        files.push_back(interned);
}

void HoInventoryItem::collectFiles(std::vector<const char*>& files) {
    addFileOnce(files, pictureName(0));
    if (multi)
        for (int n = 1; n <= std::min(getTotalCount(), int32_t(kPartCount)); ++n)
            addFileOnce(files, pictureName(n));
}

// Loading comes first so that hover scripts and layout meet an item whose pictures are referenced.
// Without content there is no bar to stand in, and both later steps are skipped.
void HoInventoryItem::update() {
    if (!loaded && loadPending)
        load();
    if (!content)
        return;
    updateHover();
    layout();
}

// On the first hovered tick on_hover runs, and on later ones on_hovering. An item with its own
// on_hover script also ends the item tooltip.
void HoInventoryItem::updateHover() {
    if (content->inventory().bar().hoveredItem == this) {
        if (hovered) {
            callMember(onHovering, this);
            return;
        }
        hovered = true;
        if (onHover.asFunction()) {
            callMember(onHover, this);
            content->tooltips().endItemTooltip();
        }
    } else if (hovered && !content->tickState().sceneChanging()) {
        hovered = false;
        callMember(onMouseOut, this);
    }
}

// Works in bar units first: position eases towards slot, and d is its distance from the scrolled
// left edge. From these come the box, the edge fade and the zoom. The order matters, as the
// particles and script cells at the end use the finished x and y.
void HoInventoryItem::layout() {
    const HoEngine& engine = *content->engine();
    const HoInventoryBar& bar = content->inventory().bar();
    const ESceneElement* background = content->interfaceBindings().inventoryBackground();
    const float w = engine.configFloat("hud.inventory.w", 76), h = engine.configFloat("hud.inventory.h", 76);
    const float dx = engine.configFloat("hud.inventory.dx", 76);
    const float bound1 = engine.configFloat("hud.inventory.bound1", 10);
    const float bound2 = engine.configFloat("hud.inventory.bound2", 11);
    const float innerW = w - bound1 - bound2, innerH = h - bound1 - bound2;
    const float bx = background ? EValue::readNumber(&background->cx) - background->baseWidth / 2 : 0;
    const float by = background ? EValue::readNumber(&background->cy) - background->baseHeight / 2 : 0;
    const float barLeft = content->interfaceBindings().inventoryLeft(), barTop = content->interfaceBindings().inventoryTop();
    const HoInventoryItem* hoveredItem = bar.hoveredItem;

    // Moves 0.04 a tick, so one slot takes about 25 ticks. The clamp lands exactly on the slot
    // number, which the neighbour test for zoom below relies on.
    position = position < slot ? std::min(position + 0.04f, float(slot)) : std::max(position - 0.04f, float(slot));
    indexValue.setNumber(position);
    y = by + bound1;
    width = innerW;
    height = innerH;
    const float d = position - bar.scrollPosition;
    // Uses slot and firstVisible, not the eased position and scrollPosition, so a flight aims at
    // the settled place while the bar is still moving.
    slotX = bound1 + dx * float(slot - bar.firstVisible) + barLeft;
    slotY = barTop + bound1;

    const bool wobble = engine.configInt("hud.inventory.wooble", 0) == 1;
    const float upscaleSpeed = engine.configFloat("hud.inventory.upscale_speed", 3);
    if (wobble) {
        const float step = upscaleSpeed * 0.1f, intensity = engine.configFloat("hud.inventory.wooble_intensity", 10);
        if (hoveredItem && bar.pointerOverItem && hoveredItem != this) {
            // Items to the right of the hovered one drift right and the others left, making room
            // for it. wobbleRight remembers the side, so the offset returns to 0 from the correct
            // direction afterwards.
            if (position > float(hoveredItem->slot)) {
                wobbleOffset = std::min(wobbleOffset + step, intensity);
                wobbleRight = true;
            } else {
                wobbleRight = false;
                wobbleOffset = std::max(wobbleOffset - step, -intensity);
            }
        } else {
            wobbleOffset = wobbleRight ? std::max(wobbleOffset - step, 0.0f) : std::min(wobbleOffset + step, 0.0f);
        }
    }

    const float plain = dx * d + bx + bound1 + wobbleOffset;
    const int32_t count = bar.items.count();
    // Centring applies when it is switched on and the items do not overflow the bar. Otherwise the
    // plain left-aligned place is used.
    if (engine.configFloat("hud.inventory.center_pick", 0) == 0 || count > bar.visibleItems) {
        x = plain;
    } else if (count == bar.visibleItems) {
        // In a bar that is exactly full, items glide left by at most 3 a tick, while the one in
        // the last visible place is set there directly.
        x = d == float(bar.visibleItems - 1) ? plain : std::max(x - 3, plain);
    } else {
        const float cx = background ? EValue::readNumber(&background->cx) : 0;
        if (count == 1) {
            x = cx - innerW / 2 + bound2 + wobbleOffset;
        } else {
            // With the default sizes innerW is 76 - 10 - 11 = 55, so each item shifts the row left
            // by 27.5 + 11 = 38.5. Three items start at cx - 115.5, and each further slot adds 76.
            const float target = float(slot) * dx + cx - (innerW / 2 + bound2) * float(count) + wobbleOffset;
            const bool after = slot >= bar.removedSlot;
            // A relayout starts one slide of half an item width: left for slots at or after
            // removedSlot, right for those before it. The flag is cleared at once so the start
            // point is not taken again on the next tick.
            if (relayout) {
                relayout = false;
                slideFrom = x;
                slideTo = after ? x - innerW / 2 : x + innerW / 2;
            }
            slideDistance = std::fabs(slideTo - slideFrom);
            const bool sliding = !placeDirectly && (after ? slideFrom > slideTo : slideFrom < slideTo);
            // Steps of 3 run while more than 3 remains. A slide of 27.5 takes nine steps, leaving
            // 0.5, and the next tick snaps to target and forgets the removed slot.
            if (sliding && slideDistance > 3) {
                slideFrom += after ? -3 : 3;
                x = slideFrom;
            } else if (sliding) {
                x = target;
                content->inventory().forgetRemovedSlot();
            } else {
                x = target;
            }
        }
        slotX = x;
    }

    const float lastSlot = float(bar.visibleItems - 1);
    // Fades over half a slot outside either end. With 5 visible items, d = 4.25 gives (4.5 - 4.25)
    // * 2 = 0.5, and d = -0.25 gives 0.5 as well. Input treats an alpha of 0 as not hoverable.
    if (d >= 0 && d <= lastSlot)
        edgeAlpha = 1;
    else if (d >= -0.5f && d < 0)
        edgeAlpha = (d + 0.5f) * 2;
    else if (d > lastSlot && d <= float(bar.visibleItems) - 0.5f)
        edgeAlpha = (float(bar.visibleItems) - 0.5f - d) * 2;
    else
        edgeAlpha = 0;

    const float z = upscaleSpeed * 0.01f;
    if (hoveredItem == this) {
        zoom = std::min(zoom + z, 1.0f);
        // The highlight waits for the zoom to build up: at the default speed of 3 it grows 0.03 a
        // tick and passes 0.5 after about 17 ticks.
        highlighted = zoom >= engine.configFloat("hud.inventory.upscale_ps_factor", 0.5f);
    } else {
        if (content->input().record().heldItem == this) {
            // The held item's zoom climbs to 1, jumps to -1 and climbs again. At the default speed
            // of 1 a full round takes about 200 ticks.
            zoom = std::min(zoom + engine.configFloat("hud.inventory.taken_upscale_speed", 1) * 0.01f, 1.0f);
            if (zoom >= 1)
                zoom = -1;
        } else if (wobble && hoveredItem && bar.pointerOverItem) {
            if (position < 0) {
                // keeps its zoom
            } else if (std::fabs(position - hoveredItem->position) == 1) {
                zoom = std::max(zoom - z, -0.6f);
            } else {
                zoom = towardZero(zoom, z);
            }
        } else {
            zoom = towardZero(zoom, z);
        }
        highlighted = false;
    }
    if (hoverParticles) {
        hoverParticles->offsetX = x + innerW / 2;
        hoverParticles->offsetY = y + innerH / 2;
        hoverParticles->update(highlighted ? 2 : 0);
    }
    xValue.setNumber(x + innerW / 2);
    yValue.setNumber(float(screenHeight) - h / 2);
}

void HoInventoryItem::drawImage(HoTexture* texture, const float quad[8], float alpha) {
    drawTexturedQuad(texture, nullptr, quad, 1, 1, 1, alpha);
}

void HoInventoryItem::renderHeld(const float quad[8], float alpha) {
    drawImage(image, quad, alpha);
    drawPartImages(quad, alpha);
}

// Draws each picked part over the same quad as the whole picture, so part images need the same
// framing as that picture to line up.
void HoInventoryItem::drawPartImages(const float quad[8], float alpha) const {
    if (!multi)
        return;
    for (int n = 0; n < std::min(getTotalCount(), int32_t(kPartCount)); ++n)
        if (partPicked[n])
            drawImage(partImages[n], quad, alpha);
}

float HoInventoryItem::renderAlpha() const {
    const ESceneElement* background = content ? content->interfaceBindings().inventoryBackground() : nullptr;
    return edgeAlpha * fadeAlpha * (background ? EValue::readNumber(&background->alpha) : 1);
}

// Scales the box about its centre: zoom 0.5 with a factor of 0.2 gives s = 1.1. The counter frame
// is drawn at scale 1 and so keeps its size and corner while the item grows.
void HoInventoryItem::render(float zoomFactor) {
    const float s = zoom * zoomFactor + 1;
    const float cx = x + width / 2, cy = y + height / 2;
    const float alpha = renderAlpha();
    HoEngine* engine = content ? content->engine() : nullptr;
    if (backFigure && engine) {
        HoItemFrame::draw(backFigure.get(), cx, cy, s, alpha);
        // Flushing here sends the frame out before the picture is drawn, which keeps it
        // underneath.
        engine->flushBatch();
    }
    float quad[8];
    rotatedQuad(cx, cy, width * s, height * s, 0.5f, 0.5f, 0, quad);
    drawImage(image, quad, alpha);
    drawPartImages(quad, alpha);
    // The total decides, not the number held, so an item that exists three times keeps its counter
    // when one is left.
    if (!countFigure || !engine || !(totalCountValue.number() > 1.5f))
        return;
    const KTrueText* font = engine->getFont(engine->configInt("hud.inventory.font", 0));
    const float fontHalf = font ? float(font->getHeight()) / 2 : 0;
    HoItemFrame::draw(countFigure.get(), x + width - 3 + engine->configFloat("hud.inventory.num.counter.x", 0),
                      y + height - 23 + fontHalf + engine->configFloat("hud.inventory.num.counter.y", 0), 1, alpha);
}

// Compares pointers, not text, so the argument must come from gameNames(). The returned cell
// belongs to the item, and writing to it changes the item directly.
EValue* HoInventoryItem::getMember(const char* internedName) {
    if (!internedName)
        return nullptr;
    const struct {
        const char* member;
        EValue HoInventoryItem::*cell;
    } members[] = {
        {"name", &HoInventoryItem::nameValue},           {"picked", &HoInventoryItem::pickedValue},
        {"used", &HoInventoryItem::usedValue},           {"count", &HoInventoryItem::countValue},
        {"max_count", &HoInventoryItem::maxCountValue},  {"total_count", &HoInventoryItem::totalCountValue},
        {"index", &HoInventoryItem::indexValue},         {"x", &HoInventoryItem::xValue},
        {"y", &HoInventoryItem::yValue},                 {"on_hovering", &HoInventoryItem::onHovering},
        {"on_hover", &HoInventoryItem::onHover},         {"on_mouse_out", &HoInventoryItem::onMouseOut},
        {"hover_pointer", &HoInventoryItem::hoverPointerValue},
    };
    for (const auto& row : members)
        if (gameNames().findName(row.member) == internedName)
            return &(this->*row.cell);
    return nullptr;
}

bool HoInventoryItem::isPicked() const {
    return pickedValue.number() != 0;
}

bool HoInventoryItem::isUsed() const {
    return usedValue.number() != 0;
}

int32_t HoInventoryItem::getCount() const {
    return rounded(countValue);
}

int32_t HoInventoryItem::getTotalCount() const {
    return rounded(totalCountValue);
}

int32_t HoInventoryItem::getMaxCount() const {
    return rounded(maxCountValue);
}

void HoInventoryItem::pick(int32_t amount, int32_t part) {
    // An item whose lists gave no total becomes a single one here; otherwise a max_count of 0
    // would clamp the gain away.
    if (getTotalCount() < 1) {
        totalCountValue.setNumber(1);
        maxCountValue.setNumber(1);
    }
    relayout = true;
    pickedValue.setNumber(1);
    const int32_t max = getMaxCount();
    // Holding 2 with a max_count of 3, a gain of 5 ends at 3. A negative amount cannot take the
    // count below 0.
    countValue.setNumber(float(std::max(0, std::min(getCount() + amount, max))));
    if (multi) {
        if (part >= 1 && part <= kPartCount)
            partPicked[part - 1] = true;
        // Holding the full amount marks every part, including those never named in a pick, so the
        // picture is complete.
        if (getCount() == max)
            std::fill(std::begin(partPicked), std::end(partPicked), true);
    }
    if (!content)
        return;
    content->inventory().addToInventoryBar(this);
    // Called after the item has joined the bar, with its position relative to the scrolled left
    // edge as the argument.
    callHook(content, kHookPickedInventoryItem, position - content->inventory().bar().scrollPosition);
    if (content->engine()->configFloat("item_tooltip.visible", 0) != 0)
        content->tooltips().showItemTooltip(this);
}

// An item that leaves while held is also deselected, so the pointer does not keep it. Callers
// check content first.
void HoInventoryItem::leaveBar() {
    content->inventory().removeFromInventoryBar(this);
    if (content->input().record().heldItem == this)
        content->input().deselectInventoryItem();
}

void HoInventoryItem::onEmptied() {
    pickedValue.setNumber(0);
    if (content)
        leaveBar();
}

// The hook gets the bar's item count after this item has left it. Unloading comes last, so the
// script still runs with the pictures referenced.
void HoInventoryItem::onUsedUp() {
    usedValue.setNumber(1);
    if (!content)
        return;
    leaveBar();
    callHook(content, kHookUseInventory, float(content->inventory().bar().items.count()));
    unload();
}

// Both counters fall by the same clamped amount. With count 2 and max_count 3, using 5 takes 2,
// leaving 0 and 1, so the item is emptied but can be picked again. With 3 and 3, using 3 brings
// max_count to 0 and it is used up.
void HoInventoryItem::use(int32_t amount) {
    amount = std::min(amount, getCount());
    countValue.setNumber(float(getCount() - amount));
    maxCountValue.setNumber(float(getMaxCount() - amount));
    if (getMaxCount() == 0)
        onUsedUp();
    else if (getCount() == 0)
        onEmptied();
}

void HoInventoryItem::reloadAfterRead(bool wasLoaded) {
    // Whatever it held before goes first, so a second read never takes a second reference.
    if (wasLoaded) {
        unload();
        load();
    }
}

bool HoInventoryItem::serializeBinary(HoBinaryArchive& archive) {
    if (archive.version() < 10)
        return true;
    for (EValue* cell : {&pickedValue, &usedValue, &countValue, &maxCountValue})
        if (!archive.transferValue(*cell))
            return false;
    // Sixteen part flags and then the loaded flag, one byte each, written as a single block.
    // Changing kPartCount therefore changes the binary save format.
    uint8_t flags[kPartCount + 1];
    for (int i = 0; i < kPartCount; ++i)
        flags[i] = partPicked[i] ? 1 : 0;
    flags[kPartCount] = loaded ? 1 : 0;
    if (!archive.transferBytes(flags, sizeof flags))
        return false;
    if (archive.isWriting())
        return true;
    for (int i = 0; i < kPartCount; ++i)
        partPicked[i] = flags[i] != 0;
    // Runs after the cells and part flags are in place. A save made while unloaded starts no
    // reload and leaves the current references alone.
    reloadAfterRead(flags[kPartCount] != 0);
    return true;
}

bool HoInventoryItem::serializeXml(HoXmlArchive& archive) {
    archive.transferValue(pickedValue, "_PickedValue");
    archive.transferValue(usedValue, "_UsedValue");
    archive.transferValue(countValue, "_CountValue");
    archive.transferValue(maxCountValue, "_MaxCountValue");
    for (int i = 0; i < kPartCount; ++i)
        archive.transferBool(partPicked[i], ("_ComplexItemsPicked" + std::to_string(i)).c_str());
    // The archive works on a copy, because loaded must keep telling whether references are held
    // now; unload needs that to release them before loading again.
    bool wasLoaded = loaded;
    archive.transferBool(wasLoaded, "_Loaded");
    if (!archive.isWriting())
        reloadAfterRead(wasLoaded);
    return true;
}
