/*
 * Shows an inventory item through live elements of the inventory layer instead of a picture.
 * refresh gathers the item's groups into three parallel lists (group, root, drawable), and the
 * later steps walk those lists by index. Loading and unloading take and release the resources of
 * the members gathered by then, so refresh has to come first. Each update sorts the members and
 * moves the roots to the slot or the pointer. Drawing only picks which groups to show and relies
 * on that placement.
 */
#include "Game/Inventory/HoGroupInventoryItem.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoScreen.h"
#include "Core/Base/Names/HoNames.h"
#include "Game/Content/HoContent.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/ESceneGroup.h"
#include "SceneObjects/Scene/HoScene.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Pads the number to two digits: 3 gives "_03" and 12 gives "_12".
std::string suffixed(const char* text, int n) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%.2d", n);
    return text + std::string(suffix);
}

// Whether root is element or one of its ancestors, taking at most limit steps up (a parent cycle
// never gets there).
bool hangsBelow(const ESceneElement* element, const ESceneElement* root, int32_t limit) {
    for (int32_t step = 0; element && step <= limit; ++step, element = element->parent.get())
        if (element == root)
            return true;
    return false;
}

} // namespace

HoGroupInventoryItem::HoGroupInventoryItem(HoContent* owner, const char* itemName)
    : HoInventoryItem(owner, itemName, kGroup) {
    overrideHoverPointer("hud.inventory.item_aparatus.hover_pointer");
}

HoGroupInventoryItem::~HoGroupInventoryItem() {
    // Called here because the lists still exist and the call still reaches this class's override.
    // In the base destructor it would not, and the members' resources would stay taken.
    unload();
}

void HoGroupInventoryItem::report(const std::string& text) const {
    if (content && content->engine())
        content->engine()->reportError(text.c_str());
}

// All checks come before the three appends, so a refused group leaves the lists equal in length.
bool HoGroupInventoryItem::gather(ESceneGroup* group, const std::string& rootName, bool directChildrenOnly) {
    // Only looks the name up: a name that was never interned cannot belong to a member.
    const char* interned = gameNames().findName(rootName.c_str());
    ESceneElement* root = interned ? group->members.find(interned) : nullptr;
    if (!root) {
        report(std::string("ERROR: Inventory group item ") + name + ": Missing element " + name + "_root in group " +
               name);
        return false;
    }
    // A chain of parents without a cycle cannot be longer than the scene's element count. Without
    // a scene the limit is 0, and only direct children of the root pass.
    const int32_t limit = group->scene ? group->scene->elements().count() : 0;
    for (ESceneElement* member : heldPointers(group->members)) {
        if (!member || member == root)
            continue;
        const bool linked = directChildrenOnly ? member->parent == root : hangsBelow(member->parent.get(), root, limit);
        if (!linked) {
            report(std::string("ERROR: Inventory group item ") + name + ": Element " + (member->name ? member->name : "") +
                   " mora biti linkovan za root element u grupi ili neki drugi plen koji je linkovan za root");
            return false;
        }
    }
    roots.push_back(root);
    groups.push_back(group);
    drawable.push_back(true);
    return true;
}

void HoGroupInventoryItem::refresh() {
    HoInventoryItem::refresh();
    // A second refresh gathers again rather than twice.
    groups.clear();
    roots.clear();
    drawable.clear();
    HoScene* scene = content ? content->scenes().layers().inventory : nullptr;
    const char* interned = gameNames().findName(name);
    ESceneGroup* main = scene && interned ? scene->findGroup(interned) : nullptr;
    // A main group that fails its checks ends the refresh with empty lists, so no part is drawn
    // without it.
    if (main && !gather(main, std::string(name) + "_root", false))
        return;
    const int32_t total = getTotalCount();
    // A multi item with no total is handled as a single one from here on.
    if (!multi || total <= 0) {
        multi = false;
        return;
    }
    int found = 0;
    // Parts are numbered from 1 and must have no gap: with a total of 5 and groups 01, 02 and 04,
    // only the first two are gathered. Behind the main group, part n then sits at index n.
    for (int n = 1; n <= total && scene; ++n) {
        ESceneGroup* part = scene->findGroup(suffixed(name, n).c_str());
        if (!part)
            break;
        if (!gather(part, suffixed((std::string(name) + "_root").c_str(), n), true))
            return;
        ++found;
    }
    // Without part groups, drawing stops after the main group.
    if (found == 0)
        multi = false;
}

void HoGroupInventoryItem::load() {
    // Together with the test in unload, this keeps the members' loads and releases in pairs.
    if (loaded)
        return;
    HoInventoryItem::load();
    memberResources(true);
}

void HoGroupInventoryItem::unload() {
    if (!loaded)
        return;
    HoInventoryItem::unload();
    memberResources(false);
}

void HoGroupInventoryItem::memberResources(bool take) {
    for (ESceneGroup* group : groups)
        for (ESceneElement* member : heldPointers(group->members))
            if (member && take)
                member->loadResources();
            else if (member)
                member->unloadResources();
}

void HoGroupInventoryItem::update() {
    HoInventoryItem::update();
    if (!content)
        return;
    // The hover zoom enlarges the group: zoom 1 with the default 0.3 gives 1.3, and zoom 0 leaves
    // the slot's size.
    const float s = zoom * content->engine()->configFloat("hud.inventory.upscale_size", 0.3f) + 1;
    for (ESceneGroup* group : groups) {
        // Sorts the scene's own member list in place, lowest depth first. The stable sort keeps
        // members of equal depth in their order from tick to tick, and an empty link counts as
        // depth 0.
        std::stable_sort(group->members.begin(), group->members.end(),
                         [](const ESceneElementLink& a, const ESceneElementLink& b) {
                             return (a ? a->absoluteZ : 0) < (b ? b->absoluteZ : 0);
                         });
    }
    if (content->scenes().layers().inventory) {
        // Held, the groups go where the pointer carries the item; the scene's tick after the
        // items' update places them there for the next drawing.
        float centreX = x + width / 2, centreY = y + height / 2;
        if (content->input().record().heldItem == this) {
            centreX = content->input().pointerX() - screenLeft + content->pointer().carriedOffsetX();
            centreY = content->input().pointerY() - screenTop + content->pointer().carriedOffsetY();
        }
        for (size_t i = 0; i < roots.size(); ++i) {
            // The link can be empty by now, so it is tested on each update.
            ESceneElement* root = roots[i].get();
            if (!root)
                continue;
            root->x.setNumber(centreX);
            root->y.setNumber(centreY);
            // A root of no size keeps its scale and is left out of the drawing.
            drawable[i] = root->baseWidth != 0 && root->baseHeight != 0;
            // Each axis is fitted to the slot by itself: a slot 60 wide, a root 120 wide and s =
            // 1.3 give 0.65. The size test above also prevents a division by zero.
            root->sx.setNumber(drawable[i] ? width / root->baseWidth * s : 1);
            root->sy.setNumber(drawable[i] ? height / root->baseHeight * s : 1);
        }
    }
    for (ESceneGroup* group : groups)
        for (ESceneElement* member : heldPointers(group->members))
            if (member)
                member->highlightLevel = zoom;
}

void HoGroupInventoryItem::drawGroup(size_t index, float alpha) {
    // The bound matters for multi items: the total count may exceed the number of part groups
    // found.
    if (index < groups.size() && drawable[index])
        content->scenes().layers().inventory->draw(alpha, groups[index], false);
}

void HoGroupInventoryItem::render(float /*zoomFactor*/) { drawGroups(renderAlpha()); }

void HoGroupInventoryItem::renderHeld(const float* /*quad*/, float alpha) { drawGroups(alpha); }

void HoGroupInventoryItem::drawGroups(float alpha) {
    if (!content || !content->scenes().layers().inventory || groups.empty())
        return;
    drawGroup(0, alpha);
    if (!multi)
        return;
    // The cap keeps the index inside partPicked. Flag n belongs to the group at n + 1, as index 0
    // is the main group: with flags 0 and 2 set, groups 0, 1 and 3 are drawn.
    for (int n = 0; n < std::min(getTotalCount(), int32_t(kPartCount)); ++n)
        if (partPicked[n])
            drawGroup(size_t(n) + 1, alpha);
}
