/*
 * Lends two place elements the pictures of kind elements and later restores their own. bind looks
 * the places up, show swaps one picture and notes its kind, and giveBack undoes it all. saved_ and
 * own_ outlive forget, so binding the same elements again does not mistake a lent picture for
 * their own.
 */
#include "MiniGames/Common/HoGunPlaces.h"

#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"

bool HoGunPlaces::bind(HoScene& scene) {
    scene_ = &scene;
    if (bound())
        return true;
    places_[0] = scene.findElement("place_00");
    places_[1] = scene.findElement("place_01");
    for (const ESceneElementLink& place : places_)
        if (ESceneElement* found = place.get())
            found->setVisible(true, 0, false, nullptr);
    return bound();
}

void HoGunPlaces::show(int slot, ESceneElement* kind) {
    ESceneElement* place = places_[slot].get();
    if (!place || !kind)
        return;
    // Only the first show on a place saves its picture; a later one would save the previous kind's
    // picture instead.
    if (saved_[slot].get() != place) {
        saved_[slot] = place;
        own_[slot] = place->renderable;
    }
    const HoSceneVariable* runtime = scene_ ? scene_->findVariable("#runtime_loading") : nullptr;
    const bool runtimeLoading = runtime && runtime->value && runtime->value->kind() == vtNumber &&
                                runtime->value->number() == 1;
    if (runtimeLoading && kind->renderable)
        kind->renderable->acquire();
    // The kind's picture with its lifetime: one of another scene reads as none once it is cleared.
    place->renderable = kind->renderable;
    shown_[slot] = kind;
}

void HoGunPlaces::giveBack() {
    for (int i = 0; i < 2; ++i) {
        if (ESceneElement* saved = saved_[i].get())
            saved->renderable = own_[i];
        saved_[i].reset();
        own_[i].reset();
        shown_[i] = nullptr;
        places_[i].reset();
    }
}
