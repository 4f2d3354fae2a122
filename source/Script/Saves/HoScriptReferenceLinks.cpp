// Function references across lazily loaded scenes: detached when a scene tree is torn down,
// relinked when it is set up again.
#include "Script/HoScriptScene.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Saves/HoScriptReferenceLink.h"

namespace {

// The root of a scene's tree; a parent chain that loops ends where it started.
const HoScriptScene* rootOf(const HoScriptScene* scene) {
    const HoScriptScene* root = scene;
    for (int steps = 0; root && root->scriptParent() && steps < 1000; ++steps)
        root = root->scriptParent();
    return root;
}

} // namespace

void HoScriptContext::detachFunctionReferences(HoScriptBlock* block, HoScriptScene* keeping) {
    if (!block)
        return;
    const HoScriptScene* root = rootOf(scene_);
    for (HoScriptCommand* command : block->commands) {
        for (int i = 0; i < command->parameterCount(); ++i) {
            EValue& parameter = command->parameters[i];
            if (HoScriptFunction* function = parameter.asFunction()) {
                if (function->owner && rootOf(function->owner->scene()) == root)
                    addReferenceLink(keeping, &parameter, function);
            } else if (HoScriptBlock* inner = parameter.asBlock()) {
                detachFunctionReferences(inner, keeping);
            }
        }
    }
}

void HoScriptContext::addReferenceLink(HoScriptScene* keeping, EValue* parameter, HoScriptFunction* function) {
    EArray<HoScriptReferenceLink*, 0>* links = keeping ? keeping->referenceLinks() : nullptr;
    if (!links || !parameter || !function)
        return;
    parameter->setNumber(static_cast<float>(links->count()));
    auto* link = new HoScriptReferenceLink;
    link->parameter = parameter;
    link->scene = function->owner->scene();
    link->functionName = function->name;
    links->append(link);
}

void HoScriptContext::relinkFunctionReferences(HoScriptScene* holder) {
    EArray<HoScriptReferenceLink*, 0>* links = holder ? holder->referenceLinks() : nullptr;
    if (!links)
        return;
    for (int i = links->count() - 1; i >= 0; --i) {
        HoScriptReferenceLink* link = (*links)[i];
        if (!link || link->scene != scene_)
            continue;
        link->parameter->setFunction(findOrCreateFunction(link->functionName));
        int last = links->count() - 1;
        (*links)[i] = (*links)[last];
        links->removeAt(last);
        delete link;
        // The placeholders from here on move down by one, so they stay distinct.
        for (int j = i; j < links->count(); ++j)
            if (HoScriptReferenceLink* moved = (*links)[j]; moved && moved->parameter->kind() == vtNumber)
                moved->parameter->setNumber(moved->parameter->number() - 1);
    }
}
