#pragma once

#include "Core/App/HoEngine.h"
#include "Scene/SceneHostFixture.h"
#include "support/TestEnvironment.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A game folder with an engine and one scene whose elements show pictures the test writes.
// Without a GL window textures decode but never upload; with one (RenderTest) they draw.
class PictureRoom {
public:
    PictureRoom();
    ~PictureRoom();

    // A width x height PNG of the pixels (0xAARRGGBB) under the game folder.
    static void writePicture(const std::string& name, int width, int height, const std::vector<uint32_t>& pixels);
    // An element showing the picture over (x, y, w, h), placed by its top-left corner; its
    // resources are loaded (and unloaded with the room) when load is set.
    ESceneElement& element(const char* name, const char* picture, float x, float y, float w, float h,
                           bool load = true);
    // An element without an image.
    ESceneElement& add(const char* name) { return element(name, nullptr, 0, 0, 10, 10, false); }
    // Moves an element's top-left corner (its local and its absolute placement).
    static void place(ESceneElement& element, float x, float y);

    testsupport::IsolatedHome home;
    testsupport::CurrentFolder inside{home.path()};
    std::unique_ptr<HoEngine> engine;
    FakeSceneHost host; // after the engine: the scene's images go before it
    HoScene* scene = nullptr;

private:
    std::vector<ESceneElement*> loaded_;
};

// w x h pixels of one colour.
std::vector<uint32_t> solidPixels(int width, int height, uint32_t color);
