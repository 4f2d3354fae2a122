// The hint button's answer: the search's result published in the hud's "#hint_..." variables.
#include "Core/App/HoScreen.h"
#include "Core/Base/Text/ENumbers.h"
#include "Game/Content/Hints/HoHints.h"
#include "Game/Content/HoContentRecords.h"
#include "Game/Content/Host/HoContentHost.h"
#include "Game/Content/Scenes/HoContentScenes.h"
#include "Game/Content/Scenes/HoSceneValues.h"
#include "Game/Content/Tick/HoTickState.h"
#include "Game/HiddenObject/HoSceneHo.h"
#include "Game/HiddenObject/HoTaskRegistry.h"
#include "Game/Inventory/HoInventory.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "Game/Inventory/HoPlusInventoryItem.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Element/HoSceneElementHoInfo.h"
#include "SceneObjects/Scene/HoScene.h"

#include <cmath>
#include <cstring>
#include <string>

using namespace HoSceneValues;

namespace {

// What the hint button points at.
struct HintChoice {
    // At most one of element and task is set, as a task is looked for only while element is null.
    ESceneElement* element = nullptr;
    HoInventoryItem* item = nullptr;
    HoScriptTask* task = nullptr;
    // Set when no go-there element came from the start scene itself; goScene and goTarget are
    // filled only then and may still be null.
    bool goThere = false;
    HoScene* goScene = nullptr;
    HoScene* goTarget = nullptr;
};

// Walks up the parents, starting with the scene itself, so a scene is inside itself and a null
// scene is inside nothing.
bool inside(HoScene* scene, const HoScene* outer) {
    for (; scene; scene = scene->parent)
        if (scene == outer)
            return true;
    return false;
}

// The number is row times 10 plus column: row 2, column 3 looks up "pan_scene_23". Null means the
// grid has no such area.
ESceneElement* panArea(HoScene& scene, int number) {
    return scene.findElement(("pan_scene_" + std::to_string(number)).c_str());
}

float width(const ESceneElement& element) {
    return numberOr(&element.transform.width, 0);
}

float height(const ESceneElement& element) {
    return numberOr(&element.transform.height, 0);
}

} // namespace

// The two forms differ only in whether the screen offset is divided by the zoom. With w 1000, x
// 600, ox 10 and zoom 2, glitter gives dx = 50 + 500 - 10 - 250 = 290 and the other 50 + 500 - 255
// = 295; at zoom 1 both give 90.
void HoHints::hintOffset(const ESceneElement& element, bool glitter, float& dx, float& dy) const {
    const HoSceneCamera* camera = element.scene ? &element.scene->camera : nullptr;
    // A missing camera or a zoom of 0 counts as zoom 1, which keeps the divisions below defined.
    const float s = camera && camera->zoom != 0 ? camera->zoom : 1;
    const float x = camera ? camera->zoomCenterX : screenCenterX;
    const float y = camera ? camera->zoomCenterY : screenCenterY;
    const float w = screenWidth, h = screenHeight, ox = screenLeft, oy = screenTop;
    if (glitter) {
        dx = (x - w / 2) / s + w / 2 - ox - (w / 2) / s;
        dy = (y - h / 2) / s + h / 2 - oy - (h / 2) / s;
    } else {
        dx = (x - w / 2) / s + w / 2 - (ox + w / 2) / s;
        dy = (y - h / 2) / s + h / 2 - (oy + h / 2) / s;
    }
}

// True means the arrow has been published and requestHint must stop there; on false the hud is
// untouched. The element must have a scene.
bool HoHints::panHint(ESceneElement& element, HoScene* goScene, HoScene* goTarget, float dx, float dy) {
    HoScene& scene = *element.scene;
    if (!holds(cell(&scene, "#e_is_panning"), 1))
        return false;
    const ENamedValue* ignore = element.findProperty("ignore_panning", false);
    if (ignore && holds(&ignore->value, 1))
        return false;
    ESceneElement* frame = scene.findElement(scene.isZoomZone ? "BACKGROUND" : "BACKDROP");
    // In a plain scene a strip of 128 at the left and right edges of the frame does not count as
    // visible; a zoom zone has no such strip.
    const float margin = scene.isZoomZone ? 0 : 128;
    if (!frame)
        return false;
    if (frame->parent) {
        host_.showScriptError("BACKGROUND and BACKDROP mustn't have parent!");
        return false;
    }
    if (goScene) {
        auto visited = [](HoScene* s) { return holds(cell(s, "#_cgp_is_visited"), 1); };
        // A visited scene on the way that is not the target itself gets the normal hint.
        if (visited(goScene)) {
            if (goScene != goTarget)
                return false;
        } else {
            const EValue* list = cell(scenes_.gameScene(), "##pre_scene_list");
            // A missing "#_pan_index" reads as -1 and finds no entry. Otherwise the listed scene,
            // if visited and neither the target nor the main scene, also leads to the normal hint.
            const int index = int(numberOr(cell(goScene, "#_pan_index"), -1));
            const EValue* entry = list && index >= 0 ? arrayItem(list->asArray(), index) : nullptr;
            HoScene* before = entry ? entry->asScene() : nullptr;
            if (before && visited(before) && before != goTarget && before != scenes_.mainScene())
                return false;
        }
    }
    const float frameX = numberOr(&frame->cx, 0), frameW = width(*frame);
    // Finds the area now in view: its centre must hit the frame and lie within the margins. For a
    // frame at 512, 1024 wide, with margin 128, the centre must be between 128 and 896. If several
    // match, the last one counts; 0 means none.
    int current = 0;
    for (int row = 1; row <= 4; ++row)
        for (int column = 1; column <= 4; ++column) {
            ESceneElement* area = panArea(scene, row * 10 + column);
            if (!area)
                continue;
            const float ax = numberOr(&area->cx, 0), ay = numberOr(&area->cy, 0);
            if (frame->hitTest(ax, ay) && ax > frameX - frameW / 2 + margin && ax < frameX + frameW / 2 - margin)
                current = row * 10 + column;
        }
    if (!current) {
        host_.showScriptError("pan_scene element not found!");
        return false;
    }
    ESceneElement* area = panArea(scene, current);
    // An area as wide as the frame is replaced by the frame for the tests below.
    ESceneElement* box = width(*frame) == width(*area) ? frame : area;
    const float ex = numberOr(&element.cx, 0), ey = numberOr(&element.cy, 0);
    if (box->hitTest(ex - dx, ey - dy))
        return false;
    const float bx = numberOr(&box->cx, 0), by = numberOr(&box->cy, 0), bw = width(*box), bh = height(*box);
    // The steps are written as changes of the grid number, 1 for a column and 10 for a row: from
    // area 22, sx 1 and sy -10 lead to 13.
    const int sx = ex > bx + bw / 2 - margin ? 1 : ex < bx - bw / 2 + margin ? -1 : 0;
    const int sy = ey > by + bh / 2 ? 10 : ey < by - bh / 2 ? -10 : 0;
    auto exists = [&scene](int number) {
        // The last digit is checked as well as the range, so a step right from 14 gives 15 and is
        // refused before the lookup.
        return number >= 11 && number <= 44 && number % 10 >= 1 && number % 10 <= 4 && panArea(scene, number);
    };
    // The area reached by both steps together must exist, even though only one arrow is shown.
    if (!exists(current + sx + sy))
        return false;
    const char* arrowName;
    int pointer;
    // Up or down goes first, sideways only when there is no area straight above or below. From 22
    // towards 33, "pan_down" is used if 32 exists, otherwise "pan_right" if 23 does.
    if (sy != 0 && exists(current + sy)) {
        arrowName = sy > 0 ? "pan_down" : "pan_up";
        pointer = sy > 0 ? 7 : 2;
    } else if (sx != 0 && exists(current + sx)) {
        arrowName = sx > 0 ? "pan_right" : "pan_left";
        pointer = sx > 0 ? 3 : 6;
    } else {
        // Also reached when both steps are 0.
        return false;
    }
    ESceneElement* arrow = scene.findElement(arrowName);
    if (!arrow)
        return false;
    arrow->findProperty("pointer_index", true)->value.setNumber(float(pointer));
    hudCell("#hint_shown")->setNumber(2);
    hudCell("#hint_element")->setElement(arrow);
    hudCell("#hint_element_2")->setNone();
    hudCell("#hint_element_item")->setNumber(0);
    hudCell("#hint_x")->setNumber(numberOr(&arrow->cx, 0) - dx);
    hudCell("#hint_y")->setNumber(numberOr(&arrow->cy, 0) - dy);
    return true;
}

void HoHints::hintNearestTask() {
    if (scenes_.activeScene()->isZoomZone)
        return;
    HoTaskRegistry::Result result;
    HoTaskRegistry::findNearestOpenTask(clock_, *scenes_.activeScene(), result);
    if (!result.scene)
        return;
    // The 2 stays even if no portal is found below; "#hint_element" is then still none, as
    // requestHint left it.
    hudCell("#hint_shown")->setNumber(2);
    HoScene* root = result.via ? result.via->findRootScene() : nullptr;
    if (!root)
        return;
    // The active scene's door is looked up by name: a root scene called "hall" needs an element
    // "portal_hall".
    const std::string portalName = std::string("portal_") + (root->fullName ? root->fullName : "");
    if (ESceneElement* portal = scenes_.activeScene()->findElement(portalName.c_str())) {
        hudCell("#hint_element")->setElement(portal);
        hudCell("#hint_scene2")->setScene(result.scene);
    }
}

// Candidates are tried in order: a found element, a task of the set's own, a go-there element, and
// last the task registry. The search runs before the hud and scene checks because it also does the
// reset.
void HoHints::requestHint() {
    runHintSearch();
    if (!scenes_.layers().hud || !scenes_.activeScene())
        return;
    HintChoice choice;
    if (ESceneElement* first = hintResults_.elements.get(0)) {
        const auto* search = dynamic_cast<const HoSceneHo*>(scenes_.activeScene());
        if (first->scene == scenes_.activeScene() || first->scene == scenes_.layers().hud) {
            choice.element = first;
            // Items are stored only with elements of the active scene or the hud, so the first one
            // belongs to this element.
            choice.item = hintResults_.items.get(0);
        } else if (!(search && search->isZoomZone && search->started)) {
            // Elsewhere the hint is the item that takes the player there.
            const ENamedValue* property = first->findProperty("inventory_item", false);
            HoInventoryItem* item = property ? property->value.asInventoryItem() : nullptr;
            if (item) {
                // An item not yet picked, or one that refuses the hint, leaves the choice empty,
                // and the go-there elements get their turn.
                if (item->isPicked() && !HoPlusInventoryItem::refusesItemHint(item))
                    choice.item = item;
            } else if (first->scene) {
                choice.item = inventory_.findItemNamed(first->scene->fullName);
            }
            if (choice.item)
                choice.element = first;
        }
    }
    if (!choice.element) {
        if (HoScriptTask* task = host_.ownHintTasks.get(0)) {
            choice.task = task;
        } else if (ESceneElement* goThere = hintResults_.goThereElements.get(0)) {
            choice.element = goThere;
            // With a count above 0 the element came from the start scene itself, so goThere stays
            // false and it is shown as a local hint.
            if (hintResults_.firstLevelCount <= 0) {
                choice.goThere = true;
                choice.goScene = hintResults_.goThereScenes.get(0);
                choice.goTarget = hintResults_.goThereTargets.get(0);
            }
        }
    }
    hudCell("#hint_element")->setNone();
    // The search set this to 0 at its start, so another value was written while it ran, and that
    // hint is kept.
    if (roundToInt(numberOr(hudCell("#hint_shown"), 0)) != 0)
        return;
    if (choice.task) {
        hudCell("#hint_element")->setTask(choice.task);
        hudCell("#hint_shown")->setNumber(3);
        return;
    }
    if (!choice.element) {
        hintNearestTask();
        return;
    }
    ESceneElement& element = *choice.element;
    hudCell("#hint_element")->setElement(&element);
    float dx = 0, dy = 0;
    hintOffset(element, false, dx, dy);
    hudCell("#hint_x")->setNumber(numberOr(&element.cx, 0) - dx);
    hudCell("#hint_y")->setNumber(numberOr(&element.cy, 0) - dy);
    // The hidden-object record's target goes before the element's own use target.
    ESceneElement* partner = element.hoInfo && element.hoInfo->target ? element.hoInfo->target : element.useTarget.get();
    hudCell("#hint_element_2")->setElement(partner);
    if (!partner)
        hudCell("#hint_element_2")->setNone();
    if (element.scene && panHint(element, choice.goThere ? choice.goScene : nullptr, choice.goTarget, dx, dy))
        return;
    // A zoom zone's door, or a place inside the main scene, is pointed at where it is: shown as a
    // local hint, not as a way elsewhere.
    const bool local = !choice.goThere || (element.name && std::strncmp(element.name, "zz_", 3) == 0) ||
                       inside(choice.goScene, scenes_.mainScene());
    // 1 is a local hint and 2 a way elsewhere; 3, set above, is a task.
    hudCell("#hint_shown")->setNumber(local ? 1 : 2);
    if (!local) {
        HoScene* scene = choice.goScene;
        HoScene* root = scene ? scene->findRootScene() : nullptr;
        // The hud is given the root location rather than a child scene, unless that root is the
        // main or the active scene.
        if (root && root != scenes_.mainScene() && root != scenes_.activeScene())
            scene = root;
        hudCell("#hint_scene")->setScene(scene);
        if (choice.goTarget)
            hudCell("#hint_scene2")->setScene(choice.goTarget);
    }
    // Otherwise the cell keeps the none written when the search began.
    if (local && choice.item)
        hudCell("#hint_element_item")->setInventoryItem(choice.item);
}
