#include "SceneObjects/Element/ESceneElement.h"

// The element's drawing steps live in this file; until they exist an element draws nothing.
void ESceneElement::draw(float alpha, bool loadOnDemand, int mode) {
    (void)alpha;
    (void)loadOnDemand;
    (void)mode;
}
