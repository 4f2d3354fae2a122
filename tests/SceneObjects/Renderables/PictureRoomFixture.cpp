/*
 * Sets up a small game folder, an engine and one scene, so that a test can write pictures and put
 * elements showing them in place. Elements loaded through element() are remembered and unloaded
 * when the room goes, so they must not be destroyed before it.
 */
#include "Renderables/PictureRoomFixture.h"

#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/Files/KResource.h"
#include "Platform/Images/KPngWriter.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Renderables/HoSceneImage.h"

#include <gtest/gtest.h>

PictureRoom::PictureRoom() {
    KResource::setBaseFolder(home.path().string());
    KLog::clear();
    testsupport::writeFile("data/hover.cfg", "");
    engine = std::make_unique<HoEngine>(nullptr);
    engine->hoverConfig = engine->resources->getConfiguration("data/hover.cfg", true);
    scene = &host.addScene("room");
}

// This body runs before the members are destroyed, so the engine and scene still exist. The batch
// is flushed first, while the elements still hold the resources its quads may use.
PictureRoom::~PictureRoom() {
    HoQuadBatch::instance().flushBatch();
    for (ESceneElement* e : loaded_)
        e->unloadResources();
}

void PictureRoom::writePicture(const std::string& name, int width, int height, const std::vector<uint32_t>& pixels) {
    testsupport::writeFile(name, "");
    ASSERT_TRUE(KPngWriter::writeFile(name, width, height, pixels.data()));
}

ESceneElement& PictureRoom::element(const char* name, const char* picture, float x, float y, float w, float h,
                                    bool load) {
    ESceneElement& e = addElement(*scene, name);
    if (picture) {
        auto* image = scene->pools().images.allocate();
        image->setImage(picture);
        e.renderable = image;
    }
    e.baseWidth = w;
    e.baseHeight = h;
    e.transform.width.setNumber(w);
    e.transform.height.setNumber(h);
    // place reads the width and height back from the transform, so the size has to be set first.
    place(e, x, y);
    if (load) {
        e.loadResources();
        loaded_.push_back(&e);
    }
    return e;
}

// Positions are stored as centres: a 40 x 30 element placed at (10, 20) gets (30, 35).
void PictureRoom::place(ESceneElement& e, float x, float y) {
    const float w = EValue::readNumber(&e.transform.width), h = EValue::readNumber(&e.transform.height);
    e.x.setNumber(x + w / 2);
    e.y.setNumber(y + h / 2);
    e.transform.x.setNumber(x + w / 2);
    e.transform.y.setNumber(y + h / 2);
}

std::vector<uint32_t> solidPixels(int width, int height, uint32_t color) {
    // Each side is widened before multiplying, so the product is not computed in int.
    return std::vector<uint32_t>(size_t(width) * size_t(height), color);
}
