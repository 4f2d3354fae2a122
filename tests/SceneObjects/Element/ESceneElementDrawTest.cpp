/*
 * Draws elements into a 64 x 64 window and compares the pixels, texture use counts and GPU draw
 * calls with what is expected. The fixture writes its pictures into a temporary game folder, and
 * element() places one of them while draw() clears, draws, flushes the quad batch and reads the
 * frame back. Quads are batched, so whatever reads pixels or counts calls after element draws has
 * to flush first. The tests go from plain image settings through masks, crops, shaders, meshes and
 * text to hooks, effects, scene order and camera culling.
 */
#include "Core/App/HoEngine.h"
#include "Core/App/HoScreen.h"
#include "Core/App/HoTrig.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Graphics/HoTexture.h"
#include "Core/Resources/HoResourceManager.h"
#include "Core/Text/HoFontList.h"
#include "Platform/Files/KResource.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/Images/KPngWriter.h"
#include "Platform/System/KLog.h"
#include "Scene/SceneHostFixture.h"
#include "SceneObjects/Drawing/HoShader.h"
#include "SceneObjects/Drawing/HoShaderParam.h"
#include "SceneObjects/Effects/HoEffect.h"
#include "SceneObjects/Element/ESceneElementDrawHook.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoSceneImage.h"
#include "SceneObjects/Scene/HoSceneView.h"
#include "support/RenderTest.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Pixels of the pictures the tests draw: 64 x 64.
std::vector<uint32_t> solid(uint32_t color) { return std::vector<uint32_t>(64 * 64, color); }

// Distinct columns: red grows with x, blue falls.
std::vector<uint32_t> columns() {
    std::vector<uint32_t> pixels(64 * 64);
    // Each column has its own colour, so a shifted or stretched picture shows up: x = 16 gives red
    // 64 and blue 191, 0xFF4000BF.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            pixels[size_t(y * 64 + x)] = 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(255 - x * 4);
    return pixels;
}

// Opaque inside a circle of radius 24 about the centre, transparent outside.
std::vector<uint32_t> roundMask() {
    std::vector<uint32_t> pixels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // The half measures from the pixel's centre. Pixel (32, 60) has dy = 28.5, and 0.25 +
            // 812.25 is above 576, so it is transparent.
            const float dx = float(x) + 0.5f - 32, dy = float(y) + 0.5f - 32;
            // The colour is white on both sides and just the alpha differs, so the shape can come
            // from nothing but alpha.
            pixels[size_t(y * 64 + x)] = dx * dx + dy * dy < 24 * 24 ? 0xFFFFFFFFu : 0x00FFFFFFu;
        }
    return pixels;
}

// A game folder with an engine, one scene and its pictures; elements fill the 64 x 64 window.
class ElementDraw : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        buildTrigTables();
        // The resource folder has to be set before the engine and the elements look up files by
        // relative name.
        KResource::setBaseFolder(home_.path().string());
        writePng("columns.png", columns());
        writePng("grey.png", solid(0xFF404040u));
        writePng("red.png", solid(0xFFFF0000u));
        writePng("mask.png", roundMask());
        // The configuration loaded below needs a file to exist; an empty one will do.
        testsupport::writeFile("data/hover.cfg", "");
        engine_ = std::make_unique<HoEngine>(nullptr);
        engine_->hoverConfig = engine_->resources->getConfiguration("data/hover.cfg", true);
        scene_ = &host_.addScene("room");
    }
    void TearDown() override {
        // Quads still queued go out before the textures they may use are unloaded.
        HoQuadBatch::instance().flushBatch();
        // Balances the loadResources() calls made in element(), plus elements that a test has
        // added by hand after loading them on demand.
        for (ESceneElement* element : loaded_)
            element->unloadResources();
        // Ends the stencil state a crop may have left on, so it doesn't reach the next test.
        ESceneElement::endSceneDrawing(*scene_);
        RenderTest::TearDown();
    }

    static void writePng(const std::string& name, const std::vector<uint32_t>& pixels) {
        // Creates the file first; the PNG writer then fills it.
        testsupport::writeFile(name, "");
        // A failed assertion leaves this helper but not the calling test, which runs on.
        ASSERT_TRUE(KPngWriter::writeFile(name, 64, 64, pixels.data()));
    }

    // An element showing the picture over (x, y, w, h) (top-left placement), resources loaded.
    ESceneElement& element(const char* name, const char* picture, float x = 0, float y = 0, float w = 64,
                           float h = 64, bool load = true) {
        ESceneElement& e = addElement(*scene_, name);
        auto* image = scene_->pools().images.allocate();
        image->setImage(picture);
        e.renderable = image;
        // The transform holds the centre, so a top-left corner is moved by half the size: (16, 16,
        // 32, 32) becomes centre (32, 32) and covers 16 to 48.
        e.transform.x.setNumber(x + w / 2);
        e.transform.y.setNumber(y + h / 2);
        e.transform.width.setNumber(w);
        e.transform.height.setNumber(h);
        // Without loading, the element isn't listed for unloading either; a test that ends with it
        // loaded must add it to loaded_ itself.
        if (load) {
            e.loadResources();
            loaded_.push_back(&e);
        }
        return e;
    }

    std::vector<uint32_t> draw(ESceneElement& e, float alpha = 1, bool onDemand = false) {
        clear(0, 0, 0);
        e.draw(alpha, onDemand, 0);
        // The element's quads may still wait in the batch, and frame() would then read a window
        // without them.
        HoQuadBatch::instance().flushBatch();
        return frame();
    }

    testsupport::IsolatedHome home_;
    // Built from home_, so it must be declared after it: members are initialised in declaration
    // order.
    testsupport::CurrentFolder inside_{home_.path()};
    std::unique_ptr<HoEngine> engine_;
    FakeSceneHost host_;
    HoScene* scene_ = nullptr;
    // Plain pointers for unloading; the elements belong to their scene.
    std::vector<ESceneElement*> loaded_;
};

// Rows are stored top to bottom, 64 pixels each. There is no bounds check, so x and y must lie
// within 0 to 63.
uint32_t at(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[size_t(y * 64 + x)]; }

} // namespace

TEST_F(ElementDraw, alphaHighlightAndCropRanges) {
    ESceneElement& e = element("pic", "grey.png");
    e.alpha.setNumber(0.0005f);
    EXPECT_TRUE(pixelNear(at(draw(e), 32, 32), 0xFF000000u, 0)) << "below the image threshold";
    e.alpha.setNumber(1);
    EXPECT_TRUE(pixelNear(at(draw(e), 32, 32), 0xFF404040u, 1));

    // A second pass: additive above 0, erase by alpha below, at |v| x alpha.
    e.highlight.setNumber(0.5f);
    // The picture is added to itself at half strength: 0x40 + 0x20 = 0x60.
    EXPECT_TRUE(pixelNear(at(draw(e), 32, 32), 0xFF606060u, 2));
    e.highlight.setNumber(-0.5f);
    // The negative value takes half away: 0x40 x (1 - 0.5) = 0x20.
    EXPECT_TRUE(pixelNear(at(draw(e), 32, 32), 0xFF202020u, 2));
    e.highlight.setNumber(0);

    // x range (0.25, 0.75): the middle half of the source onto the middle half of the quad.
    ESceneElement& c = element("cols", "columns.png");
    // Drawn before the crop is set, as the reference for the columns that must stay in place.
    const std::vector<uint32_t> whole = draw(c);
    // On a 64-pixel quad 0.25 and 0.75 are columns 16 and 48, so the samples below at 14 and 50
    // fall just outside and those at 18 and 45 just inside.
    c.getMember(gameNames().intern("x1"))->setNumber(0.25f);
    c.getMember(gameNames().intern("x2"))->setNumber(0.75f);
    const std::vector<uint32_t> middle = draw(c);
    for (int x : {2, 14, 50, 62})
        EXPECT_TRUE(pixelNear(at(middle, x, 20), 0xFF000000u, 0)) << x;
    for (int x : {18, 31, 45})
        EXPECT_TRUE(pixelNear(at(middle, x, 20), at(whole, x, 20), 2)) << x;
}

TEST_F(ElementDraw, animateFramesBelowZeroShowsTheFirstFrame) {
    // Two cells, left red and right grey: at 60 ticks of a 100-tick loop the second shows.
    std::vector<uint32_t> sheet(64 * 64);
    for (int i = 0; i < 64 * 64; ++i)
        sheet[size_t(i)] = (i % 64) < 32 ? 0xFFFF0000u : 0xFF404040u;
    writePng("sheet.png", sheet);
    ESceneElement& e = element("walker", "sheet.png");
    auto* image = static_cast<HoSceneImage*>(e.renderable.get());
    image->columns = 2;
    image->rows = 1;
    // Two cells at two frames per second fill the 100-tick loop, so each shows for 50 ticks and
    // tick 60 falls in the second.
    image->framesPerSecond = 2;
    e.currentTime = 60;
    EXPECT_TRUE(pixelNear(at(draw(e), 32, 32), 0xFF404040u, 1));
    // The time stays at 60, so the change back to the red cell comes from the negative value
    // alone.
    e.findProperty("animate_frames", true)->value.setNumber(-1);
    EXPECT_TRUE(pixelNear(at(draw(e), 32, 32), 0xFFFF0000u, 1));
}

TEST_F(ElementDraw, onDemandLoadingFollowsVisibilityAndMasksStayUndrawn) {
    ESceneElement& e = element("lazy", "red.png", 0, 0, 64, 64, false);
    HoTexture* texture = static_cast<HoSceneImage*>(e.renderable.get())->texture;
    ASSERT_NE(texture, nullptr);
    // Setting the image already gives a texture object, but nothing uses it until the first
    // on-demand draw.
    EXPECT_EQ(texture->useCount, 0);
    EXPECT_TRUE(pixelNear(at(draw(e, 1, true), 32, 32), 0xFFFF0000u, 0));
    EXPECT_EQ(texture->useCount, 1);
    e.visible = false;
    // The pixels don't matter here; the call is made for its effect on the use count.
    draw(e, 1, true);
    EXPECT_EQ(texture->useCount, 0) << "drawn invisible on demand: unloaded";

    ESceneElement& mask = element("mask_shape", "mask.png", 0, 0, 64, 64, false);
    mask.isMask = true;
    EXPECT_TRUE(pixelNear(at(draw(mask, 1, true), 32, 32), 0xFF000000u, 0)) << "a mask is never drawn";
    HoTexture* maskTexture = static_cast<HoSceneImage*>(mask.renderable.get())->texture;
    EXPECT_EQ(maskTexture->useCount, 1) << "but loads on demand";
    // The mask is still loaded at this point, so TearDown has to release it. The element "lazy" is
    // back at zero and isn't added.
    loaded_.push_back(&mask);
}

TEST_F(ElementDraw, maskShapesTheImageAndCropCutsByTheStencil) {
    ESceneElement& mask = element("mask_round", "mask.png");
    mask.isMask = true;
    ESceneElement& e = element("lit", "red.png");
    // The mask works through this link and isn't drawn itself; the element's own picture supplies
    // the colour.
    e.maskElement = &mask;
    const std::vector<uint32_t> masked = draw(e);
    EXPECT_TRUE(pixelNear(at(masked, 32, 32), 0xFFFF0000u, 1)) << "inside the circle";
    EXPECT_TRUE(pixelNear(at(masked, 2, 2), 0xFF000000u, 0)) << "outside: untouched";
    // 28.5 pixels below the centre, beyond the radius of 24, though still well inside the square
    // picture.
    EXPECT_TRUE(pixelNear(at(masked, 32, 60), 0xFF000000u, 0));

    // A crop element: after its stencil set-up, a full-window fill shows only inside its quad.
    ESceneElement& crop = element("crop_frame", "grey.png", 16, 16, 32, 32);
    // The crop quad covers 16 to 48 both ways, so (50, 40) is out by its x alone.
    ESceneElement& cut = element("cut", "grey.png");
    cut.cropElement = &crop;
    clear(0, 0, 0);
    // No endSceneDrawing() follows yet: the stencil set up by this draw has to stay in force for
    // the fill below.
    cut.draw(1, false, 0);
    KGraphic fill;
    // The fill knows nothing of elements or crops, so any part of it that is missing was cut by
    // the stencil.
    fill.fillRect(0, 0, 64, 64, 0, 1, 0, 1);
    std::vector<uint32_t> pixels = frame();
    EXPECT_TRUE(pixelNear(at(pixels, 32, 32), 0xFF00FF00u, 0));
    EXPECT_TRUE(pixelNear(at(pixels, 8, 8), 0xFF000000u, 0));
    EXPECT_TRUE(pixelNear(at(pixels, 50, 40), 0xFF000000u, 0));
    EXPECT_TRUE(scene_->stencilUsed);
    ESceneElement::endSceneDrawing(*scene_);
    fill.fillRect(0, 0, 64, 64, 0, 0, 1, 1);
    EXPECT_TRUE(pixelNear(pixel(8, 8), 0xFF0000FFu, 0)) << "stencil test off after the scene";
}

TEST_F(ElementDraw, shaderColoursOnlyItsElement) {
    testsupport::writeFile("data/shaders/tint.glsl",
                           "in vec2 texCoord;\nin vec4 vertexColor;\nuniform sampler2D image;\nuniform vec4 c[16];\n"
                           "out vec4 fragColor;\nvoid main() { fragColor = texture(image, texCoord) * vertexColor * c[0]; }\n");
    // The first parameter arrives in c[0], which the shader multiplies into the pixel: grey
    // 0x404040 times (0, 1, 0) leaves 0x004000.
    testsupport::writeFile("data/shaders/tinted.shader", "pshader_gl=data/shaders/tint.glsl\nparam float4 tint=0,1,0,1\n");
    ESceneElement& e = element("tinted", "grey.png", 0, 0, 32, 64);
    e.shader = std::make_unique<HoShader>();
    ASSERT_TRUE(e.shader->load("data/shaders/tinted.shader"));
    // Takes the right half of the same window and is drawn second, so a tint that leaked from the
    // first element would show at (48, 32).
    ESceneElement& plain = element("plain", "grey.png", 32, 0, 32, 64);
    clear(0, 0, 0);
    e.draw(1, false, 0);
    EXPECT_EQ(KRenderer::getPixelShader(), nullptr) << "no shader bound after the draw";
    plain.draw(1, false, 0);
    HoQuadBatch::instance().flushBatch();
    EXPECT_TRUE(pixelNear(pixel(16, 32), 0xFF004000u, 1));
    EXPECT_TRUE(pixelNear(pixel(48, 32), 0xFF404040u, 1));

    // A copy of the element gets its own shader of the same description.
    ESceneElement* copy = scene_->cloneElement(&e, gameNames().intern("tinted_copy"));
    ASSERT_NE(copy->shader, nullptr);
    // A shared pointer would let the parameters of one element change the other's.
    EXPECT_NE(copy->shader.get(), e.shader.get());
}

TEST_F(ElementDraw, gridMeshAndBatching) {
    ESceneElement& e = element("cloth", "columns.png");
    const std::vector<uint32_t> plain = draw(e);
    e.mesh.columns = 4;
    e.mesh.rows = 3;
    // With no amplitude the grid points don't move, so the 4 x 3 grid must give the same frame to
    // the last bit.
    e.mesh.columnAmplitude = e.mesh.rowAmplitude = 0;
    EXPECT_EQ(draw(e), plain) << "a still mesh is the plain image";

    // 100 elements of one texture and blend mode: one GPU draw call.
    std::vector<ESceneElement*> many;
    for (int i = 0; i < 100; ++i)
        many.push_back(&element(("tile_" + std::to_string(i)).c_str(), "red.png", float(i % 10) * 6, float(i / 10) * 6, 6, 6));
    clear(0, 0, 0);
    // Work left from before goes out first, so the difference below counts these tiles alone.
    KRenderer::flush();
    const uint64_t calls = KRenderer::getDrawCallCount();
    for (ESceneElement* tile : many)
        tile->draw(1, false, 0);
    HoQuadBatch::instance().flushBatch();
    KRenderer::flush();
    EXPECT_EQ(KRenderer::getDrawCallCount() - calls, 1u);
}

TEST_F(ElementDraw, textCellWinsOverItsKeyAndShowsCharsCount) {
    const std::filesystem::path texts = testsupport::sourceDir() / "data/texts";
    // The relative path lies in the temporary game folder, which is the current folder during the
    // test.
    std::filesystem::create_directories("data/texts");
    for (const char* name : {"fonts.cfg", "font_1.ktext", "font_1_0.png"})
        std::filesystem::copy_file(texts / name, std::filesystem::path("data/texts") / name);
    engine_->fonts->generate(2, false); // PNG pages
    // Matched by useFont(1, false) at the end of the test.
    engine_->useFont(1, true);
    ASSERT_NE(engine_->getFont(1), nullptr);
    auto label = [&](const char* name, const char* text) -> ESceneElement& {
        ESceneElement& e = addElement(*scene_, name);
        e.transform.x.setNumber(32);
        e.transform.y.setNumber(32);
        e.transform.width.setNumber(64);
        e.transform.height.setNumber(64);
        e.font = 1;
        e.text.setText(text);
        return e;
    };
    ESceneElement& typed = label("typed", "WWWWWW");
    // If the key won, the frame would differ from the one drawn for "WWW".
    typed.textKey.setText("unused_key");
    // Six characters cut to three must give exactly the picture of the three-letter label.
    typed.charsCount.setNumber(3);
    ESceneElement& three = label("three", "WWW");
    const std::vector<uint32_t> shown = draw(three);
    EXPECT_NE(std::count(shown.begin(), shown.end(), 0xFF000000u), 64 * 64) << "the text draws";
    EXPECT_EQ(draw(typed), shown);
    // Each transform pushed while drawing text must have been popped again.
    EXPECT_EQ(KRenderer::getTransformDepth(), 0);

    // The element's spacing goes after every character: the text reaches further right.
    auto rightmost = [](const std::vector<uint32_t>& pixels) {
        // A frame that is wholly black gives -1, less than any real column.
        int last = -1;
        for (size_t i = 0; i < pixels.size(); ++i)
            if (pixels[i] != 0xFF000000u)
                last = std::max(last, int(i % 64));
        return last;
    };
    three.textLayout.spacing = 3;
    EXPECT_GT(rightmost(draw(three)), rightmost(shown));
    engine_->useFont(1, false);
}

namespace {

// Answers as told and remembers what it was asked.
struct AnsweringHook : ESceneElementDrawHook {
    bool beforeDraw(ESceneElement& element, float alpha) override {
        // The question is recorded whatever the answer, so a refused draw can be examined as well.
        asked.push_back({&element, alpha});
        return answer;
    }
    bool answer = false;
    std::vector<std::pair<ESceneElement*, float>> asked;
};

// An effect that paints the window green in its element's place.
struct PaintingEffect : HoEffect {
    explicit PaintingEffect(ESceneElement* element) : HoEffect(element, kEffectStretch) {
        rendersElement = true;
        // An endless effect doesn't run out when it is stepped, so it stays in place for the later
        // draws.
        duration = kEffectEndless;
    }
    void render(float alpha) override {
        // Keeps the alpha so that the test can check it is passed on from the element's draw.
        rendered.push_back(alpha);
        KGraphic fill;
        fill.fillRect(0, 0, 64, 64, 0, 1, 0, 1);
    }
    std::vector<float> rendered;
};

// A scene kind that draws some elements itself.
struct PaintingScene : HoScene {
    using HoScene::HoScene;
    void paint(ESceneElement* element) {
        painted.push_back(element);
        KGraphic fill;
        fill.fillRect(0, 0, 64, 64, 0, 0, 1, 1);
    }
    std::vector<ESceneElement*> painted;
};

} // namespace

TEST_F(ElementDraw, hooksEffectsAndOverridesTakeTheDrawingOver) {
    ESceneElement& e = element("red", "red.png");
    AnsweringHook hook;
    e.drawHooks.append(&hook);
    EXPECT_TRUE(pixelNear(at(draw(e, 0.5f), 32, 32), 0xFF000000u, 0)) << "a hook said no";
    ASSERT_EQ(hook.asked.size(), 1u);
    EXPECT_EQ(hook.asked[0].first, &e);
    EXPECT_EQ(hook.asked[0].second, 0.5f);
    hook.answer = true;
    // The same hook now agrees, so the picture appears without the hook being removed.
    EXPECT_TRUE(pixelNear(at(draw(e), 32, 32), 0xFFFF0000u, 0));
    // The list holds the address of a local object, so it is emptied once the hook has done its
    // part.
    e.drawHooks.clear();

    // An effect that draws the element becomes its render object at its step.
    auto* painting = new PaintingEffect(&e);
    e.effects.append(painting);
    EXPECT_TRUE(pixelNear(at(draw(e), 32, 32), 0xFFFF0000u, 0)) << "not stepped yet";
    // This step installs the effect as the render object; appending it was not enough, as the draw
    // above shows.
    e.updateEffects();
    EXPECT_TRUE(pixelNear(at(draw(e, 0.5f), 32, 32), 0xFF00FF00u, 0));
    EXPECT_EQ(painting->rendered, (std::vector<float>{0.5f}));
    painting->showElement = false;
    EXPECT_TRUE(pixelNear(at(draw(e), 32, 32), 0xFF000000u, 0)) << "hidden by its effect";
    // The effect mustn't be used through the local pointer after this. The element falls back to
    // its own picture.
    e.effects.removeAll();
    EXPECT_EQ(e.renderObject, nullptr);
    EXPECT_TRUE(pixelNear(at(draw(e), 32, 32), 0xFFFF0000u, 0));

    // The scene's draw override replaces the image, inside the element's shader and crop.
    PaintingScene painter(&host_);
    ESceneElement& drawn = addElement(painter, "drawn");
    // Shares the red picture that is already loaded. Blue in the frame therefore means the
    // override ran in its place.
    drawn.renderable = e.renderable;
    // The cast turns a member of the derived scene into one of the base type. Calling it is valid
    // just because the element's scene really is a PaintingScene.
    drawn.drawOverride = static_cast<ESceneElementDrawOverride>(&PaintingScene::paint);
    EXPECT_TRUE(pixelNear(at(draw(drawn), 32, 32), 0xFF0000FFu, 0));
    EXPECT_EQ(painter.painted, (std::vector<ESceneElement*>{&drawn}));
}

TEST_F(ElementDraw, theShaderClockAdvancesWithTheFrameStep) {
    ESceneElement& e = element("glowing", "grey.png");
    e.shader = std::make_unique<HoShader>();
    ASSERT_TRUE(e.shader->parse("pshader_gl=a.glsl\nparam time t=2\n", "t.shader"));
    for (int i = 0; i < 100; ++i)
        e.advanceFrame();
    // A rate of 2 over 100 frames ends at 2, so each frame adds 0.02.
    EXPECT_NEAR(static_cast<HoShaderParamTime*>(e.shader->param(0))->value, 2.0f, 1e-4);
}

TEST_F(ElementDraw, theSceneDrawsFurthestFirstAndEqualDepthsInOneOrder) {
    ESceneElement& nearer = element("nearer", "red.png");
    // Added second, so plain insertion order would put it on top; depth has to put it behind.
    ESceneElement& further = element("further", "grey.png");
    nearer.z.setNumber(2);
    further.z.setNumber(5);
    auto drawScene = [&] {
        clear(0, 0, 0);
        scene_->draw(1, nullptr, false);
        return frame();
    };
    EXPECT_TRUE(pixelNear(at(drawScene(), 32, 32), 0xFFFF0000u, 2)) << "z 5 draws behind z 2";
    // 3.2 and 3.9 are one depth: the first member ends on top, every time.
    nearer.z.setNumber(3.9f);
    // Compared as plain numbers, 3.9 would lie behind 3.2 and grey would win. Red on top shows
    // that the fraction doesn't count.
    further.z.setNumber(3.2f);
    const std::vector<uint32_t> once = drawScene();
    EXPECT_TRUE(pixelNear(at(once, 32, 32), 0xFFFF0000u, 2));
    EXPECT_EQ(drawScene(), once);
}

TEST_F(ElementDraw, theCameraCullsWhatLiesOutsideItsView) {
    ESceneElement& inside = element("inside", "red.png", 0, 0, 16, 16);
    ESceneElement& outside = element("outside", "red.png", 100, 100, 16, 16);
    auto callsFor = [](ESceneElement& e) {
        // Empties the batch and the renderer before the count is taken, and again after the draw,
        // so the difference belongs to this element alone.
        HoQuadBatch::instance().flushBatch();
        KRenderer::flush();
        const uint64_t before = KRenderer::getDrawCallCount();
        e.draw(1, false, 0);
        HoQuadBatch::instance().flushBatch();
        KRenderer::flush();
        return KRenderer::getDrawCallCount() - before;
    };
    // A camera not bound yet culls nothing.
    EXPECT_EQ(callsFor(outside), 1u);
    HoSceneCamera& camera = scene_->camera;
    camera.init(scene_);
    camera.cameraElement = &inside;
    // One pair of limits for each axis, 0 to 64. The element called outside spans 100 to 116 and
    // misses both.
    const float bounds[4] = {0, 64, 0, 64};
    std::copy(bounds, bounds + 4, camera.viewBounds);
    EXPECT_EQ(callsFor(inside), 1u);
    EXPECT_EQ(callsFor(outside), 0u);

    // Old logic: the screen moved by the view offset, and elements that ignore the camera
    // always draw, in the plain screen view.
    const float savedWidth = wideScreenWidth, savedHeight = screenHeight;
    wideScreenWidth = screenHeight = 64;
    camera.oldLogic = true;
    EXPECT_EQ(callsFor(outside), 0u);
    // Moves the element from 100 to 10 on both axes, which brings it into the 64-pixel screen.
    camera.viewOffsetX = camera.viewOffsetY = -90;
    EXPECT_EQ(callsFor(outside), 1u);
    // With the offset gone the element is off the screen again, so the draw counted next is due to
    // ignoreCamera.
    camera.viewOffsetX = camera.viewOffsetY = 0;
    outside.ignoreCamera.setNumber(1);
    EXPECT_EQ(callsFor(outside), 1u);

    inside.ignoreCamera.setNumber(1);
    // A view moved by 20 would carry the 16-pixel element off column 8 in either direction, so red
    // there means the view was set aside.
    HoSceneView::set({20, 0, 0, 1});
    const std::vector<uint32_t> shown = draw(inside);
    EXPECT_TRUE(pixelNear(at(shown, 8, 8), 0xFFFF0000u, 2)) << "drawn where it stands on the screen";
    EXPECT_EQ(HoSceneView::current().x, 20) << "the view in force comes back";
    // The view is shared state too and must go back to its default.
    HoSceneView::set({});
    wideScreenWidth = savedWidth;
    screenHeight = savedHeight;
}
