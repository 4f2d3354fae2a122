/*
 * Carries the life that effects share: attach ties a new one to its script context, callbacks and
 * element list, and step counts it towards its duration. The end is signalled by the finished
 * flag, which the owning list acts on in a later update. The script context is borrowed, so a
 * shared liveness record kept beside it tells whether the pointer may still be used. Clipping
 * works as a pair around an effect's drawing, with the earlier clip saved in the effect itself.
 */
#include "SceneObjects/Effects/HoEffect.h"

#include "Core/App/HoGame.h"
#include "Core/Graphics/HoQuadBatch.h"
#include "Platform/Graphics/KRenderer.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoRenderable.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptCommand.h"
#include "Script/Runtime/HoBlockingChain.h"
#include "Script/Runtime/HoScriptContext.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

uint32_t nextEffectId = 0;

// The application keeps the window's clip state too (text drawing reads it there).
void setWindowClip(bool enabled, const float rect[4]) {
    if (HoGame* game = HoGame::instance()) {
        game->clipActive = enabled;
        std::copy(rect, rect + 4, game->clipRect);
    }
    KRenderer::setClipRect(enabled, rect[0], rect[1], rect[2], rect[3]);
}

} // namespace

uint32_t effectSteps(float seconds) {
    // In single precision, as scripts' times are: 0.03 s is 3 steps, not 2.
    const float steps = seconds * 100.0f;
    // Written as a negation because NaN fails every comparison and must land here too.
    if (!(steps > 0))
        return 0;
    // The limit rounds to 2^32 as a float, so whatever is below it fits uint32_t; casting a larger
    // or infinite value would be undefined.
    return steps >= 4294967295.0f ? kEffectEndless : uint32_t(steps);
}

float rawNumber(const EValue& cell) {
    // Reinterprets the low 32 bits without converting: the bits 0x3F800000 read as 1.0.
    return std::bit_cast<float>(uint32_t(cell.payloadBits()));
}

HoEffect::HoEffect(ESceneElement* target, int effectKind) : kind(effectKind), element(target), id(nextEffectId++) {
    if (element && element->scene)
        setContext(element->scene->scriptContext());
}

HoEffect::~HoEffect() {
    // Another effect may have taken over the drawing since; its claim must survive this one's
    // deletion.
    if (element && element->renderObject == this)
        element->renderObject = nullptr;
    onFinish.destroyClosure();
    onStep.destroyClosure();
}

void HoEffect::setContext(HoScriptContext* scriptContext) {
    context_ = scriptContext;
    contextLiveness_ = scriptContext ? scriptContext->liveness() : nullptr;
}

HoScriptContext* HoEffect::liveContext() const {
    // The liveness record is shared and outlives the context, so it can be asked when context_
    // already dangles.
    return contextLiveness_ && contextLiveness_->alive ? context_ : nullptr;
}

// With duration 3, steps 1 and 2 run onStep and step 3 sets finished. A duration of 0 finishes in
// the first step without running onStep.
void HoEffect::step() {
    ++stepCount;
    if (stepCount < duration)
        onStep.run(*this);
    else
        finished = true;
    // The claim is renewed at each step, so when several effects draw one element, the last one
    // stepped wins. finished is tested again because onStep may have set it.
    if (!finished && rendersElement && element)
        element->renderObject = this;
}

void HoEffect::onFinished() {
    onFinish.run(*this);
}

void HoEffect::cancelSame(HoEffect* other) {
    // A cancelled effect is not deleted here: its list still runs its finish callback before
    // deleting it.
    if (other && other->kind == kind && other->element == element)
        other->finished = true;
}

bool HoEffect::beginClip(ESceneElement* cropElement) {
    if (!cropElement && element)
        cropElement = element->cropElement.get();
    if (!cropElement)
        return false;
    float quad[8];
    cropElement->transform.getQuad(quad);
    HoScene* scene = element ? element->scene : cropElement->scene;
    // The box starts inside out, so the first corner sets all four sides. A turned crop element
    // clips to its bounding box: corners (10,0), (20,10), (10,20), (0,10) give 0, 0, 20, 20.
    float box[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (int i = 0; i < 4; ++i) {
        float x = quad[i * 2], y = quad[i * 2 + 1];
        // The camera's own forward mapping, so the clip matches what is drawn.
        if (scene)
            scene->camera.sceneToScreen(x, y);
        box[0] = std::min(box[0], x);
        box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x);
        box[3] = std::max(box[3], y);
    }
    // Quads queued so far belong to the old clip and must be drawn before it changes.
    HoQuadBatch::instance().flushBatch();
    KRenderer::getClipRect(savedClipEnabled, savedClip);
    setWindowClip(true, box);
    return true;
}

// Call only after beginClip returned true, since the saved state is otherwise not the current one.
// The flush draws the clipped quads while their clip still holds.
void HoEffect::endClip() {
    HoQuadBatch::instance().flushBatch();
    setWindowClip(savedClipEnabled, savedClip);
}

void HoEffect::attach(HoEffect* effect, int k, HoScriptContext& context, HoScriptCommand& statement) {
    if (!effect)
        return;
    ESceneElement* element = effect->element;
    if (!element) {
        delete effect;
        return;
    }
    effect->setContext(&context);
    if (HoScriptVariable* idVariable = context.findOrCreateVariable("#effect_id"); idVariable && idVariable->value)
        idVariable->value->setNumber(float(effect->id));

    const EValue* first = context.resolveValue(statement.parameter(k), kResolveRead);
    HoScriptFunction* function = first ? first->asFunction() : nullptr;
    int blockPosition = -1;
    if (first && first->asBlock()) {
        blockPosition = k;
    } else if (function) {
        // The next parameter is looked at only when the first is a function; after a block nothing
        // more is read as a callback.
        const EValue* second = context.resolveValue(statement.parameter(k + 1), kResolveRead);
        HoEffectCallback& finishing = effect->onFinish;
        if (HoScriptFunction* finishFunction = second ? second->asFunction() : nullptr) {
            effect->onStep.form = HoEffectCallback::kFunction;
            effect->onStep.function = function;
            finishing.function = finishFunction;
            finishing.form = HoEffectCallback::kFunction;
        } else if (second && second->asBlock()) {
            effect->onStep.form = HoEffectCallback::kFunction;
            effect->onStep.function = function;
            blockPosition = k + 1;
        } else {
            finishing.form = HoEffectCallback::kFunction;
            finishing.function = function;
        }
    }
    if (blockPosition >= 0) {
        effect->onFinish.form = HoEffectCallback::kBlock;
        // onFinish owns this closure from here, and the effect's destructor deletes it.
        effect->onFinish.closure = statement.makeClosure(context, blockPosition, false);
    }
    // A blocking effect holds the game for its steps (one when it is finished at once).
    const int64_t ticks = effect->finished ? 1 : int64_t(effect->duration);
    effect->countsActivity = HoBlockingChain::joinWork(effect->onFinish.closure, ticks, effect->countsActivity);
    // This runs before the append, or the new effect would cancel itself. Entries can be null when
    // attach is called from a callback during the list's update; cancelSame skips them.
    for (int i = 0; i < element->effects.count(); ++i)
        effect->cancelSame(element->effects.at(i));
    element->effects.append(effect);
    if (HoScriptVariable* elementVariable = context.findOrCreateVariable("#effect_element");
        elementVariable && elementVariable->value)
        elementVariable->value->setElement(element);
}

void getEffectFrameRect(ESceneElement* element, float rect[4]) {
    // Cleared first, so that callers never read an unset rectangle.
    std::fill(rect, rect + 4, 0.0f);
    if (element && element->renderable)
        element->renderable->getFrameRect(element->frameTime(), rect);
}
