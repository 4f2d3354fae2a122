// "on_slide": the slide gesture over a task's element, with its arrow and fill.
#include "Game/Commands/Events/HoEventBlocks.h"

#include "Core/Base/Text/ENumbers.h"
#include "Core/Base/Names/EWellKnownNames.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Resources/HoConfiguration.h"
#include "Game/Commands/Events/HoEventCall.h"
#include "Game/Commands/Events/HoEventHost.h"
#include "Game/Commands/HoCommandArguments.h"
#include "Game/Commands/Values/HoGeometryCommands.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneHost.h"
#include "SceneObjects/Scene/HoSceneInputRecord.h"

#include <algorithm>
#include <cmath>

using namespace HoCommandArguments;
using HoGeometryCommands::normalizeAngle;

namespace {

constexpr int kArrowFadeIn = 30;
constexpr int kArrowFadeOut = 20;
constexpr float kProgressStep = 0.01f;

// A number parameter, else the game configuration's value, else fallback.
float configured(HoEventCall& call, int position, const char* key, float fallback) {
    const EValue* value = read(call.context, call.command, position);
    if (value && value->kind() == vtNumber)
        return value->number();
    const HoConfiguration* config = call.sceneHost ? call.sceneHost->gameConfig() : nullptr;
    const HoConfigurationValue* setting = config ? config->find(gameNames().findName(key)) : nullptr;
    return setting ? setting->number : fallback;
}

// A copy of an "over_hud" arrow image in scene, under name: below everything else, hidden.
ESceneElement* copyArrow(HoScene& scene, const ESceneElement& source, const char* name) {
    ESceneElement* copy = scene.cloneElement(&source, name);
    copy->scene = &scene;
    copy->sceneCell.setScene(&scene);
    // Its place comes from the task's element; its crop cells are its own.
    copy->parent = nullptr;
    copy->cropX = copy->cropY = nullptr;
    copy->z.setNumber(copy->z.number() - 10000);
    copy->visible = false;
    copy->markDirty();
    return copy;
}

// The scene's arrow and fill, copied from the "over_hud" layer the first time; false when
// there are none.
bool findArrows(HoEventCall& call, ESlideState& slide) {
    HoScene& scene = *call.scene;
    ESceneElement* arrow = scene.findElement("e__arrow_empty_");
    ESceneElement* fill = scene.findElement("e__arrow_full_");
    if (!arrow && !fill) {
        HoScene* overHud = call.sceneHost ? call.sceneHost->findScene("over_hud") : nullptr;
        ESceneElement* arrowImage = overHud ? overHud->findElement("arrow_empty") : nullptr;
        ESceneElement* fillImage = overHud ? overHud->findElement("arrow_full") : nullptr;
        if (arrowImage && fillImage) {
            arrow = copyArrow(scene, *arrowImage, "e__arrow_empty_");
            fill = copyArrow(scene, *fillImage, "e__arrow_full_");
            fill->parent = arrow;
            fill->parentCell.setElement(arrow);
            scene.reorderElementTree(fill);
        }
    }
    if (!arrow || !fill)
        return false;
    slide.arrow = arrow;
    slide.fill = fill;
    return true;
}

void showFill(ESlideState& slide, float amount) {
    if (EValue* x2 = slide.fill->getMember(EName::x2))
        x2->setNumber(amount);
}

// One declaration pass of the gesture while the button is held: a press on the arrow starts
// the drag; inside the window the fill follows the pointer, outside it drains.
void drag(HoEventCall& call, ESlideState& slide, float low, float high, float distance) {
    float x = 0, y = 0;
    call.sceneHost->pointerPosition(x, y);
    if (!slide.dragging) {
        if (!call.input || !call.input->click || !slide.arrow->hitTest(x, y))
            return;
        slide.dragging = true;
        slide.dragStartX = x;
        slide.dragStartY = y;
    }
    const float dx = x - slide.dragStartX;
    const float dy = y - slide.dragStartY;
    float angle = std::atan2(dy, dx) * -kDegreesPerRadian;
    // A window across 0 degrees was moved up by a turn: so is the angle.
    angle = high > 360 ? angle + 360 : normalizeAngle(angle);
    if (angle < low || angle > high) {
        if (slide.progress > kProgressStep) {
            slide.progress -= kProgressStep;
            showFill(slide, slide.progress);
        } else {
            showFill(slide, 0);
        }
        return;
    }
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d >= distance) {
        showFill(slide, 1);
        slide.fill->setVisible(false, kArrowFadeOut, true, nullptr);
        slide.arrow->setVisible(false, kArrowFadeOut, true, nullptr);
        // The gesture is spent: the body runs once for it.
        slide.dragging = false;
        slide.progress = slide.targetProgress = 0;
        call.runBlock();
        return;
    }
    showFill(slide, d / distance);
    if (slide.targetProgress > slide.progress && slide.targetProgress != 0) {
        slide.progress += kProgressStep;
        showFill(slide, slide.progress);
    } else {
        slide.progress = slide.targetProgress = d / distance;
    }
}

} // namespace

namespace HoEventBlocks {

void cmdOnSlide(HoScriptContext& context, HoScriptCommand& command) {
    HoEventCall call(context, command);
    if (!call.task || !call.scene)
        return;
    const float direction = normalizeAngle(numberOr(read(context, command, 0), 0));
    const float distance = configured(call, 1, "slide.distance", 200);
    const float tolerance = std::min(normalizeAngle(configured(call, 2, "slide.angle.offset", 30)), 90.0f);
    float low = direction - tolerance;
    float high = direction + tolerance;
    if (low < 0) {
        low += 360;
        high += 360;
    }
    if (!call.task->slide)
        call.task->slide = std::make_unique<ESlideState>();
    ESlideState& slide = *call.task->slide;
    if (slide.failed)
        return;
    if (!slide.arrow && !findArrows(call, slide)) {
        // Once per task: the block runs every tick.
        slide.failed = true;
        context.reportError("There is no arrows in over_hud");
        return;
    }
    ESceneElement* arrow = slide.arrow;
    arrow->slidable = true;
    if (ESceneElement* element = call.element) {
        if (!slide.shown) {
            arrow->setVisible(true, kArrowFadeIn, true, nullptr);
            slide.shown = true;
        }
        arrow->x.assign(&element->x);
        arrow->y.assign(&element->y);
        const EValue* pointer = read(context, command, 3);
        arrow->pointerIndex =
            static_cast<uint8_t>(pointer && pointer->kind() == vtNumber ? truncated(pointer->number()) : 4);
        arrow->angle.setNumber(direction - 360);
        arrow->markDirty();
    }
    if (call.hintSearch()) {
        if (isShown(arrow) && !arrow->isNoHint() && call.taskHints() && call.element)
            call.offerHint(call.element);
        return;
    }
    if (!call.declaring())
        return;
    arrow->visible = true;
    slide.fill->visible = true;
    if (!call.host || !call.sceneHost || !call.host->leftButtonHeld()) {
        showFill(slide, 0);
        slide.progress = slide.targetProgress = 0;
        slide.dragging = false;
        return;
    }
    drag(call, slide, low, high, distance);
}

} // namespace HoEventBlocks
