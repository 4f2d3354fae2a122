/*
 * Answers a scene's calls to its host from plain fields and lists that a test fills in directly,
 * and builds the scenes and elements to go with them. Scene names pass through the shared
 * gameNames() table, so addScene stores interned pointers and findScene compares pointers, not
 * characters.
 */
#include "SceneHostFixture.h"

#include "Core/Base/Names/HoNames.h"
#include "support/TestEnvironment.h"

#include <algorithm>

HoScene* FakeSceneHost::findScene(const char* name) const {
    const char* interned = name ? gameNames().findName(name) : nullptr;
    // When interned is null no scene matches, not even one whose own fullName is null.
    for (auto& scene : scenes)
        if (interned && scene->fullName == interned)
            return scene.get();
    return nullptr;
}

HoInventoryItem* FakeSceneHost::findInventoryItem(const char* name) {
    (void)name;
    return nullptr;
}

bool FakeSceneHost::isItemPicked(HoInventoryItem* item) {
    return std::find(pickedItems.begin(), pickedItems.end(), item) != pickedItems.end();
}

bool FakeSceneHost::hoItemTextPosition(const HoSceneHOItem* item, float& x, float& y) {
    (void)item;
    x = 12;
    y = 34;
    return true;
}

void FakeSceneHost::loadGameConfig(const std::string& path) {
    config = std::make_unique<HoConfiguration>();
    config->parse(testsupport::readFile(path));
}

HoScene& FakeSceneHost::addScene(const char* name) {
    scenes.push_back(std::make_unique<HoScene>(this));
    HoScene& scene = *scenes.back();
    scene.localName = scene.fullName = gameNames().intern(name);
    scene.nameCell.setText(scene.fullName);
    return scene;
}

ESceneElement& addElement(HoScene& scene, const char* fullName) {
    ESceneElement* element = scene.pools().elements.allocate();
    element->init(&scene, fullName);
    scene.addElement(element);
    return *element;
}

bool FakeSceneHost::dropCarriedElement(HoScene* scene) {
    if (!input.click || !input.carriedElement)
        return false;
    // A click with something carried returns true for whichever scene asks, but only the element's
    // own scene puts it back and uses up the click.
    if (input.carriedElement->scene == scene) {
        input.carriedElement->untake();
        input.click = false;
    }
    return true;
}

HoInventoryItem* fakeItem(int number) {
    // Addresses inside the buffer serve as identities: number must stay within 0 to 63, and equal
    // numbers give equal pointers.
    static char storage[64];
    return reinterpret_cast<HoInventoryItem*>(&storage[number]);
}

HoSceneHOItem* fakeHoItem(int number) {
    static char storage[64];
    return reinterpret_cast<HoSceneHOItem*>(&storage[number]);
}
