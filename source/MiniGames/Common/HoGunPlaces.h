#pragma once

#include "SceneObjects/Element/ESceneLink.h"

class ESceneElement;
class HoScene;

// The gun's two places of a shooter ("place_00" the loaded ball, "place_01" the next): each
// shows a kind element's picture, keeping its own picture to give back when the game ends.
// The places are held by handle: once the scene's pools go (its clear, whatever bound them
// meanwhile), they read as unbound and nothing is given back into the freed pools.
class HoGunPlaces {
public:
    // Finds both places in the scene and makes them visible; true when both are there.
    bool bind(HoScene& scene);
    // Unbound (a reset): the next bind finds them again; their own pictures stay saved.
    void forget() {
        places_[0].reset();
        places_[1].reset();
    }
    // Null when unbound or its scene's pools went since.
    ESceneElement* place(int i) const { return places_[i].get(); }
    bool bound() const { return places_[0] && places_[1]; }
    // Place slot shows the kind's picture, acquired first when the scene's "#runtime_loading"
    // holds the number 1.
    void show(int slot, ESceneElement* kind);
    // Each place's own picture back (before the scene's elements go); the places are unbound.
    void giveBack();
    // The kind element a place shows; null when none.
    ESceneElement* shown(int slot) const { return shown_[slot]; }

private:
    HoScene* scene_ = nullptr; // set by bind
    ESceneElementLink places_[2];
    ESceneElementLink saved_[2];   // the element whose own picture own_ holds; null for none
    HoRenderableLink own_[2];      // a place cloned from another scene's element shows its picture
    ESceneElement* shown_[2] = {};
};
