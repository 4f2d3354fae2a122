// A scene's life after registration: lazy set-up and teardown, resources that follow
// activation, and the eight events of the game flow.
#include "SceneObjects/Scene/HoScene.h"

#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoSceneHost.h"
#include "SceneObjects/Scene/HoSceneInputRecord.h"
#include "Script/HoSceneCode.h"
#include "Script/Language/HoScriptBlock.h"
#include "Script/Language/HoScriptCommand.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptTask.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool holdsOne(const HoSceneVariable* variable) {
    return variable && variable->value && variable->value->kind() == vtNumber && variable->value->number() == 1;
}

} // namespace

void HoScene::forEachChild(const std::function<void(HoScene&)>& operation) {
    if (!host_)
        return;
    for (int i = 0; HoScene* scene = host_->sceneAt(i); ++i)
        if (scene->parent == this)
            operation(*scene);
}

void HoScene::collectTree(std::vector<HoScene*>& tree) {
    // Registration gives a tree; the bound only guards a host that hands out a loop.
    if (tree.size() > 10000)
        return;
    tree.push_back(this);
    forEachChild([&tree](HoScene& child) { child.collectTree(tree); });
}

void HoScene::setUpIfLazy() {
    if (lazy && !setUp)
        setupTree();
}

void HoScene::setupTree() {
    if (host_ && !host_->initialisationFinished())
        return;
    if (parent) {
        findRootScene()->setupTree();
        return;
    }
    // Asked by what a teardown of the tree runs (a pending block its clear finishes): building
    // the scene again over the pools the clear is about to replace would keep neither.
    if (treeTeardowns_ > 0)
        return;
    std::vector<HoScene*> tree, fresh;
    collectTree(tree);
    for (HoScene* scene : tree) {
        if (scene->lazy && !scene->setUp)
            fresh.push_back(scene);
        scene->setUp = true;
    }
    if (fresh.empty())
        return;
    const HoSceneHost::SceneRoles roles = host_ ? host_->sceneRoles() : HoSceneHost::SceneRoles();
    for (HoScene* scene : fresh)
        scene->context_->loadScripts();
    for (HoScene* scene : fresh)
        scene->setupBackdrop();
    for (HoScene* scene : fresh)
        scene->prepare();
    for (HoScene* scene : fresh)
        scene->applySettings();
    for (HoScene* scene : fresh)
        scene->context_->bind();
    runInitUnderLoadedValues(fresh);
    for (HoScene* scene : fresh) {
        HoSceneCode running(scene);
        scene->restoreSavedState();
    }
    if (!host_)
        return;
    host_->restoreSceneRoles(roles);
    for (HoScene* scene : fresh)
        for (int i = 0; HoScene* holder = host_->sceneAt(i); ++i)
            if (holder->setUp)
                scene->context_->relinkFunctionReferences(holder);
    for (int i = 0; HoScene* holder = host_->sceneAt(i); ++i)
        if (holder->setUp)
            holder->context_->reportUnboundNames();
    for (HoScene* scene : fresh)
        scene->reportSetUpMistakes();
}

void HoScene::reportUnreachableTasks() {
    for (const HoScriptTask* task : context_->tasks()) {
        const ESceneElement* element = task ? task->element.get() : nullptr;
        const HoScriptParameter* body = task && task->declaration ? task->declaration->parameter(2) : nullptr;
        const HoScriptBlock* block = body ? body->asBlock() : nullptr;
        const HoScriptCommand* event = block ? block->firstElementEvent() : nullptr;
        // Polygons are hit by themselves; otherwise the size times the scale is the area.
        if (!event || !element || element->hotspotCount > 0)
            continue;
        const float sx = EValue::readNumber(&element->sx), sy = EValue::readNumber(&element->sy);
        char size[96];
        if (!(element->baseWidth > 0 && element->baseHeight > 0))
            std::snprintf(size, sizeof size, "its size is %g x %g (W, H)", double(element->baseWidth),
                          double(element->baseHeight));
        else if (!(sx > 0 && sy > 0))
            std::snprintf(size, sizeof size, "its scale is %g x %g (R, S)", double(sx), double(sy));
        else
            continue;
        element->reportAtRecord(std::string("element ") + element->name + " can never be clicked, so the " +
                                event->name() + " block of task " + (task->name ? task->name : "") +
                                " never runs: " + size);
    }
}

void HoScene::runInitUnderLoadedValues(const std::vector<HoScene*>& fresh) {
    // In a new game the init's values stand; after a load, what the save gave back wins.
    const bool afterLoad = host_ && std::any_of(fresh.begin(), fresh.end(), [](HoScene* scene) { return scene->setUpAfterLoad; });
    std::vector<HoLoadedVariables::Values> loaded;
    if (afterLoad)
        for (int i = 0; HoScene* scene = host_->sceneAt(i); ++i)
            loaded.push_back(scene->loadedVariables_.take(*scene->context_, scene->lifetime()));
    for (HoScene* scene : fresh) {
        scene->setUpAfterLoad = false;
        scene->runScriptInit();
    }
    for (size_t i = 0; i < loaded.size(); ++i)
        if (HoScene* scene = host_->sceneAt(int(i)))
            HoLoadedVariables::putBack(loaded[i], *scene->context_, scene->lifetime());
}

void HoScene::teardown() {
    if (!setUp)
        return;
    std::vector<HoScene*> tree;
    collectTree(tree);
    if (HoScene* running = runningSceneOf(tree)) {
        running->waitForReturn(*this, SafePointWork::teardown);
        return;
    }
    HoScene* root = findRootScene();
    ++teardowns_;
    ++root->treeTeardowns_;
    if (host_)
        for (int i = 0; HoScene* other = host_->sceneAt(i); ++i)
            if (other->findRootScene() != root)
                context_->detachFunctionReferences(other->context_->topBlock(), other);
    forEachChild([](HoScene& child) { child.teardown(); });
    // Closures that other scenes made for this scene's tasks go unrun with them.
    context_->dropForeignClosures();
    deactivate();
    setUp = false;
    clear();
    backdropDone = false;
    --root->treeTeardowns_;
    --teardowns_;
}

bool HoScene::inTeardown() const {
    const HoScene* root = this;
    for (int depth = 0; depth < 1000; ++depth) {
        if (root->teardowns_ > 0)
            return true;
        if (!root->parent)
            break;
        root = root->parent;
    }
    return lazy && !setUp && root->treeTeardowns_ > 0;
}

void HoScene::runScriptInit() {
    ++scriptInitDepth_;
    context_->runInit();
    --scriptInitDepth_;
}

bool HoScene::runtimeLoadingOn() const {
    return forcedRuntimeLoading || holdsOne(findVariable("#runtime_loading"));
}

bool HoScene::followsParentResources() {
    return !isLockedOnOpen() && (isZoomZone || !isGameplay);
}

void HoScene::activate() {
    setUpIfLazy();
    if (loadsResourcesOnActivation && !resourcesLoadedByActivation) {
        loadResources();
        resourcesLoadedByActivation = true;
    } else if (isLockedOnOpen()) {
        loadResources();
    }
}

void HoScene::deactivate() {
    if (loadsResourcesOnActivation && resourcesLoadedByActivation) {
        unloadResources();
        resourcesLoadedByActivation = false;
        return;
    }
    if (isLockedOnOpen() || runtimeLoadingOn())
        unloadResources();
}

void HoScene::loadResources() {
    setUpIfLazy();
    bool runtime = runtimeLoadingOn();
    if (HoSceneVariable* fadeTo = findVariable("#e_fade_to_scene")) {
        HoScene* target = fadeTo->value ? fadeTo->value->asScene() : nullptr;
        if (target && target != this && target->isTopLevelLocation && !target->resourcesLoaded) {
            target->loadResources();
            fadeToScene = target;
        }
    }
    resourcesLoaded = true;
    if (!runtime || (host_ && host_->pointersScene() == this))
        for (ESceneElement* element : heldPointers(mainGroup.members))
            element->loadResources();
    context_->preload();
    forEachChild([](HoScene& child) {
        if (child.followsParentResources())
            child.loadResources();
    });
}

void HoScene::unloadResources() {
    bool runtime = runtimeLoadingOn();
    if (resourcesLoaded || runtime) {
        // An element's unload ends its effects; a shine or ghost takes its companion off the list.
        auto unload = [runtime](ESceneElement& element) {
            if (!runtime) {
                element.unloadResources();
            } else if (element.loadedOnDemand) {
                element.unloadResources();
                element.loadedOnDemand = false;
            }
        };
        walkElements(unload);
        resourcesLoaded = false;
        context_->releaseSounds();
    }
    forEachChild([](HoScene& child) {
        if (child.followsParentResources())
            child.unloadResources();
    });
    if (fadeToScene && fadeToScene->resourcesLoaded && !(host_ && host_->transitionTargetScene() == fadeToScene)) {
        HoScene* target = fadeToScene;
        fadeToScene = nullptr;
        target->unloadResources();
    }
}

void HoScene::fireSignal(const char* signalName) {
    context_->findOrCreateSignal(signalName)->pending = 1;
}

void HoScene::settleElementClosures(bool run) {
    closing = true;
    // A scene that stays for the set (the hud at a departure) goes on ticking: what it schedules
    // keeps its time. A place left or a close-up closed stops ticking: what is due beyond the
    // finish's horizon goes, and its "on enter" or "on open" starts its clocks again, as after a
    // load.
    if (staysForTheSet_)
        context_->flushDelayedClosures(HoScriptFinish::Takes::WhatWaitsOnce);
    else
        context_->settleDelayedClosures();
    // By index: a closure that runs may add elements.
    for (int i = 0; i < mainGroup.members.count(); ++i) {
        ESceneElement* element = mainGroup.members[i].get();
        for (HoScriptClosure** slot : {&element->completionClosure, &element->afterAnimateClosure, &element->fadeClosure}) {
            HoScriptClosure* closure = *slot;
            *slot = nullptr;
            if (run)
                runClosure(closure);
            else
                discardClosure(closure);
        }
    }
    closing = false;
}

void HoScene::clearHighlights() {
    for (ESceneElement* element : heldPointers(mainGroup.members))
        if (element->renderable)
            element->highlightLevel = 0;
}

void HoScene::onEnter() {
    activate();
    camera.reset();
    fireSignal("enter");
    for (ESceneElement* element : heldPointers(mainGroup.members)) {
        // Negative times mark frames the scripts hold; only a running animation goes back.
        if (element->currentTime > 0) {
            element->currentTime = 0;
            element->currentFrame.setNumber(0);
        }
    }
    clearHighlights();
}

void HoScene::onEntered() {
    fireSignal("entered");
}

void HoScene::onLeaving() {
    fireSignal("leaving");
}

void HoScene::onLeave() {
    deactivate();
    fireSignal("leave");
    settleElementClosures(false);
    if (HoSceneInputRecord* input = host_ ? host_->inputRecord() : nullptr)
        input->heldItem = nullptr;
}

void HoScene::onOpen() {
    activate();
    fireSignal("open");
    clearHighlights();
}

void HoScene::onOpened() {
    fireSignal("opened");
}

void HoScene::onClose() {
    fireSignal("close");
}

void HoScene::onClosed() {
    deactivate();
    fireSignal("closed");
    settleElementClosures(true);
}
