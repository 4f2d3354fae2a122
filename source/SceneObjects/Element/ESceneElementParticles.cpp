#include "SceneObjects/Element/ESceneElement.h"

// The element's particle steps live in this file; until particle instances exist an element
// has none.

void ESceneElement::setupParticles() {
}

void ESceneElement::loadParticleResources() {
}

void ESceneElement::unloadParticleResources() {
}

void ESceneElement::drawParticles(float) {
}

void ESceneElement::tickParticles() {
}
