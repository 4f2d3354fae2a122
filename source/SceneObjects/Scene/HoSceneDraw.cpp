// A scene's frame: the camera's view, then its elements back to front.
#include "SceneObjects/Scene/HoScene.h"

#include "Core/App/HoEngine.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Particles/HoParticlePools.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"
#include "SceneObjects/Scene/HoSceneHost.h"
#include "SceneObjects/Scene/HoSceneView.h"

#include <algorithm>
#include <cmath>

void HoScene::draw(float alpha, ESceneGroup* group, bool setView) {
    lastDrawAlpha = alpha;
    if (!group)
        group = &mainGroup;
    if (camera.oldLogic)
        camera.update();
    if (setView)
        HoSceneView::set({camera.viewOffsetX, -camera.viewOffsetY, camera.viewAngle, camera.viewScale});

    const HoSceneVariable* runtime = findVariable("#runtime_loading");
    const bool runtimeLoading = forcedRuntimeLoading || (runtime && runtime->value->kind() == vtNumber &&
                                                         runtime->value->number() == 1);
    const bool loadOnDemand = runtimeLoading && !(host_ && host_->pointersScene() == this);

    buildDrawList(group);
    for (const DrawRecord& record : drawRecords_) {
        if (record.kind == 0)
            static_cast<ESceneElement*>(record.object)->draw(alpha, loadOnDemand, record.index);
        else
            static_cast<HoParticleSystemInstance*>(record.object)->render(alpha, false);
    }

    if (HoEngine* engine = HoEngine::instance())
        engine->flushBatch();
    ESceneElement::endSceneDrawing(*this);
    if (HoParticlePools* pools = host_ ? host_->particlePools() : nullptr)
        pools->renderSceneParticles(this);

    if (setView)
        HoSceneView::set({});
}

void HoScene::buildDrawList(ESceneGroup* group) {
    drawRecords_.clear();
    for (int i = group->members.count() - 1; i >= 0; --i) {
        ESceneElement* element = group->members[i].get();
        if (element)
            drawRecords_.push_back({0, element, int32_t(std::trunc(element->z.number())), i});
    }
    // The set's running effects of this scene that have a layer; after the elements of their
    // depth (negative build positions).
    if (HoParticlePools* pools = host_ ? host_->particlePools() : nullptr) {
        int32_t order = -1;
        for (HoParticleSystemInstance* instance : pools->runningEffects())
            if (instance->scene == this && instance->layer != -1)
                drawRecords_.push_back({1, instance, int32_t(std::trunc(instance->layer)), order--});
    }
    // Furthest first; equal depths keep the order built (the last member first), so every run
    // draws the same. Sorting with the build position as the tie-break needs no extra buffer.
    std::sort(drawRecords_.begin(), drawRecords_.end(), [&](const DrawRecord& a, const DrawRecord& b) {
        if (a.depth != b.depth)
            return a.depth > b.depth;
        return a.index > b.index;
    });
}

namespace {

// Stable insertion sort of the element list by key, ascending.
template <class Key>
void insertionSort(ESceneMembers& list, Key key) {
    ESceneElementLink* items = list.begin();
    const int count = list.count();
    for (int i = 1; i < count; ++i) {
        const ESceneElementLink item = items[i];
        const float k = key(item.get());
        int j = i - 1;
        while (j >= 0 && key(items[j].get()) > k) {
            items[j + 1] = items[j];
            --j;
        }
        items[j + 1] = item;
    }
}

} // namespace

void HoScene::sortByZ() {
    insertionSort(mainGroup.members, [](const ESceneElement* e) { return e ? e->getZ() : 0.0f; });
}

void HoScene::sortBySize() {
    insertionSort(mainGroup.members, [](const ESceneElement* e) { return e ? e->baseWidth * e->baseHeight : 0.0f; });
}
