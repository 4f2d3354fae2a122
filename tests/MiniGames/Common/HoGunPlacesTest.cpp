#include "MiniGames/Common/HoGunPlaces.h"

#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoSceneImage.h"
#include "SceneObjects/Scene/HoScene.h"

#include <gtest/gtest.h>

namespace {

ESceneElement& gunPlacesElement(HoScene& scene, const char* name, bool withPicture) {
    ESceneElement* element = scene.pools().elements.allocate();
    element->init(&scene, name);
    if (withPicture)
        element->renderable = scene.pools().images.allocate();
    scene.addElement(element);
    return *element;
}

} // namespace

// A place may be a clone of another scene's element, showing the lender's picture: it gets
// that picture back with the lender's lifetime, so after the lender's clear it shows nothing
// where it showed freed memory. A place of its own gets its own picture back.
TEST(HoGunPlaces, APlaceGetsItsPictureBackWithTheLifetimeItHad) {
    HoScene lender(nullptr);
    HoScene shooter(nullptr);
    ESceneElement& lent = gunPlacesElement(lender, "ball", true);
    ESceneElement* clone = shooter.cloneElement(&lent, "place_00");
    ESceneElement& own = gunPlacesElement(shooter, "place_01", true);
    HoRenderable* ownPicture = own.renderable.get();
    ESceneElement& kind = gunPlacesElement(shooter, "kind", true);
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone->renderable.get(), nullptr);

    HoGunPlaces places;
    ASSERT_TRUE(places.bind(shooter));
    places.show(0, &kind);
    places.show(1, &kind);
    lender.clear();
    places.giveBack();
    EXPECT_EQ(clone->renderable.get(), nullptr);
    EXPECT_EQ(own.renderable.get(), ownPicture);
}

// Whatever bound the places before the shooter's pools went (its clear runs pending blocks,
// which may restart the game), they read as unbound after it and nothing is written back into
// the freed pools.
TEST(HoGunPlaces, PlacesBoundBeforeTheirScenesClearAreForgottenWithItsPools) {
    HoScene shooter(nullptr);
    gunPlacesElement(shooter, "place_00", true);
    gunPlacesElement(shooter, "place_01", true);
    ESceneElement& kind = gunPlacesElement(shooter, "kind", true);
    HoGunPlaces places;
    ASSERT_TRUE(places.bind(shooter));
    places.show(0, &kind);
    places.show(1, &kind);
    shooter.clear();
    EXPECT_FALSE(places.bound());
    EXPECT_EQ(places.place(0), nullptr);
    places.giveBack();
}
