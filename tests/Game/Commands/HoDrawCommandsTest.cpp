/*
 * Runs the drawing commands of the scene script (erasing, rendering into an image, ghost, brush,
 * page and gradient effects) and checks the pixels, renderables, effects and error reports they
 * leave. The fixture fills a temporary game folder, builds the engine and then a stage of named
 * elements, and gives some of them pictures and rectangles. The tests feed the stage script text,
 * advance it in steps of a hundredth of a second, and take the recorded words and errors. The
 * stage is built after the engine and released before it.
 */
#include "Core/App/HoEngine.h"
#include "Core/App/HoScreen.h"
#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/Files/KResource.h"
#include "Platform/Images/KPngWriter.h"
#include "SceneCommandsFixture.h"
#include "SceneObjects/Effects/Drawn/HoEffectGradient.h"
#include "SceneObjects/Effects/HoEffect.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoCustomImage.h"
#include "SceneObjects/Renderables/HoDrawableImage.h"
#include "SceneObjects/Renderables/HoSceneImage.h"
#include "Script/Runtime/HoScriptContext.h"
#include "support/RenderTest.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using scenecommands::SceneStage;
using scenecommands::init;
using Lines = std::vector<std::string>;

namespace {

// The alpha sum of 64 x 64 opaque pixels is 1044480, below 2^24, so a float holds it exactly and
// the tests can compare it with EXPECT_EQ.
constexpr float kOpaqueWhole = 64 * 64 * 255;

// The room scene over a game folder of pictures, drawn into the 64 x 64 test window; "box"
// shows an opaque white picture over the whole window, vase and plate of the trio show red and
// blue halves, the cup shows nothing.
class DrawRoom : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        KResource::setBaseFolder(home.path().string());
        writePicture("white.png", 0xFFFFFFFFu);
        writePicture("red.png", 0xFFFF0000u);
        writePicture("blue.png", 0xFF0000FFu);
        testsupport::writeFile("data/hover.cfg", "");
        engine = std::make_unique<HoEngine>(nullptr);
        engine->hoverConfig = engine->resources->getConfiguration("data/hover.cfg", true);
        stage = std::make_unique<SceneStage>();
        // Set again once engine and stage exist, so the pictures below are looked up in the home
        // folder whatever that construction did to the base folder.
        KResource::setBaseFolder(home.path().string());
        screenWidth = screenHeight = 64;
        show("box", "white.png", 0, 0, 64, 64);
        show("vase", "red.png", 0, 0, 32, 64);
        show("plate", "blue.png", 32, 16, 32, 32);
        show("shelf", nullptr, 0, 0, 64, 64);
    }
    void TearDown() override {
        // Quads still waiting in the batch are flushed while their pictures are loaded. The
        // pointers in loaded refer to elements of the stage, so unloading has to come before
        // stage.reset().
        HoQuadBatch::instance().flushBatch();
        for (ESceneElement* e : loaded)
            e->unloadResources();
        stage.reset();
        engine.reset();
        screenWidth = screenHeight = 0;
        RenderTest::TearDown();
    }

    // The name is relative to the current folder, which the member inside has set to home. A
    // failed ASSERT returns from this helper only, and SetUp carries on.
    static void writePicture(const char* name, uint32_t color) {
        testsupport::writeFile(name, "");
        std::vector<uint32_t> pixels(64 * 64, color);
        ASSERT_TRUE(KPngWriter::writeFile(name, 64, 64, pixels.data()));
    }

    // Places an element by its top left corner and size. A null picture sets the geometry alone,
    // which leaves the shelf without a renderable for the render test.
    ESceneElement& show(const char* name, const char* picture, float x, float y, float w, float h) {
        ESceneElement& e = stage->element(name);
        if (picture) {
            auto* image = stage->scene->pools().images.allocate();
            image->setImage(picture);
            e.renderable = image;
            e.loadResources();
            loaded.push_back(&e);
        }
        // Positions are centres: the plate at 32, 16 with size 32 x 32 gets 48, 32.
        e.x.setNumber(x + w / 2);
        e.y.setNumber(y + h / 2);
        e.transform.x.setNumber(x + w / 2);
        e.transform.y.setNumber(y + h / 2);
        e.transform.width.setNumber(w);
        e.transform.height.setNumber(h);
        e.baseWidth = w;
        e.baseHeight = h;
        return e;
    }

    float number(const char* name) { return stage->variable(name)->number(); }

    testsupport::IsolatedHome home;
    testsupport::CurrentFolder inside{home.path()};
    std::unique_ptr<HoEngine> engine;
    std::unique_ptr<SceneStage> stage;
    std::vector<ESceneElement*> loaded;
};

} // namespace

TEST_F(DrawRoom, drawInitMakesOnePaintableCopyThatErasesAndRestores) {
    ESceneElement& box = stage->element("box");
    HoRenderable* own = box.renderable.get();
    // Without draw_init neither the eraser nor the total does anything.
    stage->run(init("set $total 7\ndraw_eraser $box 32 32 5\ndraw_total_alpha $total $box\ndraw_restore $box"));
    // The 7 is a marker: a working draw_total_alpha would have overwritten it with a sum.
    EXPECT_EQ(number("$total"), 7);
    EXPECT_EQ(box.renderable, own);

    stage->runAlone(init("draw_init $box\ndraw_total_alpha $total $box"));
    ASSERT_EQ(box.renderable->kind, kRenderableDrawableImage);
    HoRenderable* copy = box.renderable.get();
    // The element's own image is kept aside while the copy is shown, so erasing does not touch the
    // picture itself.
    EXPECT_EQ(box.savedRenderable, own);
    EXPECT_EQ(number("$total"), kOpaqueWhole);
    stage->runAlone(init("draw_init $box\ndraw_init $cup"));
    EXPECT_EQ(box.renderable, copy) << "a second draw_init keeps the first copy";
    EXPECT_EQ(stage->element("cup").renderable, nullptr);

    // Strength 1 and hardness 1 by default: 255 from every covered pixel.
    stage->runAlone(init("draw_eraser $box 32 32 5\ndraw_total_alpha $total $box"));
    const float afterFull = number("$total");
    // 60 * 255 is 15300, so more than 60 pixels' worth of alpha must be gone. A disc of radius 5
    // covers about 78, which leaves room for rough edges.
    EXPECT_LT(afterFull, kOpaqueWhole - 60 * 255);
    // Restoring first makes this eraser start from the whole picture; otherwise its loss would add
    // to the earlier one and the comparison would mean nothing.
    stage->runAlone(init("draw_restore $box\ndraw_eraser $box 10 10 5 0.5 0\ndraw_total_alpha $total $box"));
    EXPECT_GT(number("$total"), afterFull) << "half the strength, falling off";
    stage->runAlone(init("draw_restore $box\ndraw_total_alpha $total $box"));
    EXPECT_EQ(number("$total"), kOpaqueWhole);
}

TEST_F(DrawRoom, renderDrawsAGroupIntoTheElementsOwnImage) {
    ESceneElement& shelf = stage->element("shelf");
    // Off the main thread nothing is made.
    std::thread([&] { stage->run(init("render $shelf $$trio")); }).join();
    // The thread was joined, so its report can be read here without a race. Taking it also clears
    // the way for the empty check at the end.
    EXPECT_EQ(stage->takeErrors(), Lines{"Error: render: not on the main thread"});
    EXPECT_EQ(shelf.renderable, nullptr);

    // The group drawn straight into the window is the reference that the rendered image is
    // compared with.
    clear(0, 0, 0);
    stage->scene->draw(1, &stage->group("trio"), true);
    const std::vector<uint32_t> direct = frame();

    stage->runAlone(init("render $shelf $$trio"));
    ASSERT_NE(shelf.renderable, nullptr);
    ASSERT_EQ(shelf.renderable->kind, kRenderableCustomImage);
    // The cast relies on the kind asserted just above.
    auto* custom = static_cast<HoCustomImage*>(shelf.renderable.get());
    EXPECT_EQ(custom->sourceX, 0);
    EXPECT_EQ(custom->width, 64);
    clear(0, 0, 0);
    shelf.draw(1, false, 0);
    // Sends out what shelf.draw left in the batch, so that frame() reads the finished picture.
    HoQuadBatch::instance().flushBatch();
    const std::vector<uint32_t> shown = frame();
    // The 16 points cover three areas: x 3 and 30 lie in the vase, x 34 and 60 at y 20 and 40 in
    // the plate (y 16 to 48), and the same columns at y 2 and 62 in the empty background.
    for (int y : {2, 20, 40, 62})
        for (int x : {3, 30, 34, 60})
            EXPECT_TRUE(pixelNear(shown[size_t(y * 64 + x)], direct[size_t(y * 64 + x)], 2)) << x << "," << y;

    // One element alone; an element showing an ordinary image is left as it is.
    stage->runAlone(init("render $shelf $plate\nrender $box $plate"));
    // A second render draws into the custom image the shelf already has instead of making another.
    EXPECT_EQ(shelf.renderable, custom);
    EXPECT_EQ(stage->element("box").renderable->kind, kRenderableSceneImage);
    EXPECT_TRUE(stage->takeErrors().empty());
}

TEST_F(DrawRoom, ghostCommandsTakeElementsAndGroupsAndFadeParticlesInstead) {
    ESceneElement& lamp = stage->element("lamp");
    lamp.hasParticles = true;
    stage->run(init("effect_ghostout $lamp 0.5"));
    // With particles no ghost effect is made. The element's own fade starts instead, 0.5 seconds
    // being 50 steps, with false as its target for fading out.
    EXPECT_EQ(lamp.effects.count(), 0);
    EXPECT_TRUE(lamp.fadeRunning);
    EXPECT_EQ(lamp.fadeLength, 50);
    EXPECT_FALSE(lamp.fadeTarget);

    // The cup has no image: one report, and the plate still gets its ghost.
    stage->runAlone(init("effect_ghostin $$trio 1 { record done }\neffect_ghostin 5"));
    EXPECT_EQ(stage->takeErrors(),
              (Lines{"Error: ERROR: effect_ghostin it is not created, make sure that element or elements having an "
                     "image",
                     "Error: ERROR: First parameter is not element or group"}));
    for (const char* name : {"vase", "plate"}) {
        ASSERT_EQ(stage->element(name).effects.count(), 1) << name;
        EXPECT_EQ(stage->element(name).effects.at(0)->kind, kEffectGhost);
    }
    // One second is 100 steps, and one more lets the finish blocks run. There are two records, not
    // three, because the cup got no effect.
    stage->step(101);
    EXPECT_EQ(stage->taken(), (Lines{"done", "done"}));
    EXPECT_EQ(stage->element("vase").effects.count(), 0);
}

TEST_F(DrawRoom, pageBrushAndGradientNeedTheirImages) {
    ESceneElement& box = stage->element("box");
    stage->run(init("effect_brush $box $cup\neffect_changepage $box $vase $cup\neffect_brush $box $plate"));
    // Of the three commands only the last makes an effect. The brush without a picture reports an
    // error, while the page change with the empty cup is dropped silently.
    EXPECT_EQ(stage->takeErrors(), Lines{"Error: effect_brush don't created"});
    ASSERT_EQ(box.effects.count(), 1);
    EXPECT_EQ(box.effects.at(0)->kind, kEffectBrushCpu);

    stage->runAlone(init("effect_changepage $box $vase $plate 1 { record turned }"));
    ASSERT_EQ(box.effects.count(), 2);
    EXPECT_EQ(box.effects.at(1)->kind, kEffectChangePage);
    stage->step(272);
    EXPECT_EQ(stage->taken(), Lines{"turned"});

    // Colours default to 255 (divided by 255) and alphas to 1.
    stage->runAlone(init("effect_gradient $box 255 0 0 0.5 0 0 0\neffect_gradient $nothing 1 1 1"));
    // Taken from the end, since the new gradient is appended and the finished page effect need not
    // be in the list any more.
    HoEffect* last = box.effects.at(box.effects.count() - 1);
    ASSERT_EQ(last->kind, kEffectGradient);
    const float* colors = static_cast<HoEffectGradient*>(last)->colors;
    // The first colour fills the first two groups of four floats and the second colour the last
    // two: 255 0 0 0.5 becomes 1, 0, 0, 0.5, and 0 0 0 without an alpha becomes 0, 0, 0, 1.
    const float expected[16] = {1, 0, 0, 0.5f, 1, 0, 0, 0.5f, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(colors[i], expected[i]) << i;
    EXPECT_TRUE(stage->takeErrors().empty());
}
