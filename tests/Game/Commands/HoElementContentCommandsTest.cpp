/*
 * Runs the set_image, set_font and text_width script commands on scene elements and checks which
 * image, font or measure each leaves behind. The image tests use stand-alone images that count
 * references, so they need neither an engine nor a GL context of their own. The font tests start a
 * real engine over fonts copied into a temporary home and follow each font's use count as the
 * element changes fonts. Within a test the scripts build on each other: a later one starts from
 * the image or font the earlier one left on the lamp.
 */
#include "Core/App/HoEngine.h"
#include "Core/Text/HoFont.h"
#include "Core/Text/HoFontList.h"
#include "Platform/Files/KResource.h"
#include "Platform/Text/KTrueText.h"
#include "SceneCommandsFixture.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoSceneImage.h"
#include "Script/Runtime/HoScriptContext.h"
#include "support/RenderTest.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using scenecommands::SceneStage;
using scenecommands::init;

namespace {

// An image that only counts its references.
struct CountedImage : HoSceneImage {
    // The count is a net balance: 1 means one reference is still held, 0 that every acquire was
    // matched by a release.
    void acquire() override { ++references; }
    void release() override { --references; }
    int references = 0;
};

// The room with the lamp and the box showing images of their own.
class ImageRoom : public ::testing::Test {
protected:
    void SetUp() override {
        lamp.renderable = &lampImage;
        box.renderable = &boxImage;
    }
    void runtimeLoading() { stage.scene->findOrCreateVariable("#runtime_loading")->value->setNumber(1); }

    SceneStage stage;
    // These references are bound from the stage while the fixture is constructed, so the stage has
    // to stay declared above them.
    ESceneElement& lamp = stage.element("lamp");
    ESceneElement& box = stage.element("box");
    ESceneElement& cup = stage.element("cup");
    CountedImage lampImage, boxImage;
};

TEST_F(ImageRoom, setImageShowsAnotherImageAndThenTheOwnOneAgain) {
    stage.run(init("set_image $lamp $box"));
    EXPECT_EQ(lamp.renderable, &boxImage);
    EXPECT_EQ(lamp.imageElement, &box);
    EXPECT_EQ(lamp.savedRenderable, &lampImage);
    EXPECT_EQ(stage.state.activityCounter, 1);
    EXPECT_TRUE(lamp.touched);

    // Two more swaps in a row must not save again: a second save would store the box's image as
    // the lamp's own, and the plain "set_image $lamp" below could no longer bring the lamp's image
    // back.
    stage.runAlone(init("set_image $lamp $lamp\nset_image $lamp $box"));
    EXPECT_EQ(lamp.savedRenderable, &lampImage) << "saved once";
    stage.runAlone(init("set_image $lamp"));
    EXPECT_EQ(lamp.renderable, &lampImage);
    EXPECT_EQ(lamp.imageElement, nullptr);
    EXPECT_EQ(lamp.savedRenderable, nullptr);
    EXPECT_EQ(boxImage.references + lampImage.references, 0) << "no references without run-time loading";
}

TEST_F(ImageRoom, setImageWithoutASourceOnAnElementThatShowedNoOtherLeavesItWithout) {
    // Nothing was saved for the lamp, so going back to the saved image leaves it with null. The
    // second command has no element to work on, and neither of the two raises the activity
    // counter.
    stage.run(init("set_image $lamp\nset_image $nothing $box"));
    EXPECT_EQ(lamp.renderable, nullptr);
    EXPECT_EQ(stage.state.activityCounter, 0);
}

TEST_F(ImageRoom, setImageUnderRuntimeLoadingTakesAndDropsTheShownImagesReferences) {
    runtimeLoading();
    stage.run(init("set_image $lamp $box"));
    EXPECT_EQ(boxImage.references, 1);
    EXPECT_EQ(lampImage.references, 0);
    // The cup lends the lamp's own image, so that image gains a reference while it is shown as the
    // cup's. Going back then drops it from 1 to 0 although the same image stays on show: the
    // lamp's own image is shown without a reference from the command.
    cup.renderable = &lampImage;
    stage.runAlone(init("set_image $lamp $cup"));
    EXPECT_EQ(boxImage.references, 0);
    EXPECT_EQ(lampImage.references, 1);
    stage.runAlone(init("set_image $lamp"));
    EXPECT_EQ(lampImage.references, 0);
    EXPECT_EQ(lamp.renderable, &lampImage);
}

// An engine over a copy of the demo's three fonts, on a GL context (fonts load their pages).
class FontRoom : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        KResource::setBaseFolder(home.path().string());
        const std::filesystem::path texts = testsupport::sourceDir() / "data/texts";
        // copy_file does not create missing folders, so the target folder has to exist before the
        // loop.
        std::filesystem::create_directories(home.path() / "data/texts");
        for (const auto& file : std::filesystem::directory_iterator(texts))
            if (file.path().filename().string().rfind("font", 0) == 0)
                std::filesystem::copy_file(file.path(), home.path() / "data/texts" / file.path().filename());
        engine = std::make_unique<HoEngine>(nullptr);
        engine->fonts->generate(2, false);
        // A fatal failure here skips the test body, which reads fonts 1 to 3 through uses()
        // without a null check.
        ASSERT_NE(engine->fonts->font(3), nullptr);
        stage = std::make_unique<SceneStage>();
        // Set once more after the stage is built, so the test bodies run with the home as base
        // folder whatever building the stage did to it.
        KResource::setBaseFolder(home.path().string());
    }
    // The stage goes before the engine, and both before the base class ends the rendering the
    // fonts' pages were loaded on.
    void TearDown() override {
        stage.reset();
        engine.reset();
        RenderTest::TearDown();
    }
    int uses(int font) const { return engine->fonts->font(font)->useCount; }

    testsupport::BaseFolder keptBase;
    testsupport::IsolatedHome home;
    std::unique_ptr<HoEngine> engine;
    std::unique_ptr<SceneStage> stage;
};

TEST_F(FontRoom, setFontKeepsOneUseOfTheElementsFontAndFallsBackToFontOne) {
    ESceneElement& lamp = stage->element("lamp");
    stage->run(init("set_font $lamp 2"));
    EXPECT_EQ(lamp.font, 2);
    EXPECT_EQ(uses(2), 1);
    // The fraction is cut off, not rounded: 3.7 gives font 3. The use moves along with it, from
    // font 2 to font 3.
    stage->runAlone(init("set_font $lamp 3.7"));
    EXPECT_EQ(lamp.font, 3);
    EXPECT_EQ(uses(2), 0);
    EXPECT_EQ(uses(3), 1);
    stage->runAlone(init("set_font $lamp 99"));
    EXPECT_EQ(lamp.font, 1);
    EXPECT_EQ(uses(3), 0);
    // Font 1 is chosen a second time, yet its count stays at 1: the use already held is given back
    // or kept, not added to.
    stage->runAlone(init("set_font $lamp"));
    EXPECT_EQ(lamp.font, 1);
    EXPECT_EQ(uses(1), 1);
    lamp.unloadResources();
    EXPECT_EQ(uses(1) + uses(2) + uses(3), 0);
}

TEST_F(FontRoom, textWidthIsTheFacesOwnMeasureOfTheElementsText) {
    stage->element("lamp").text.setText(HoEngine::intern("Hello hall"));
    // The box gets a font too, so its missing text is what stops the measuring. The 7 put into
    // $none beforehand shows that the target is not written in that case.
    stage->run(init("set_font $lamp 2\nset_font $box 2\ntext_width $lamp $w\nset $none 7\ntext_width $box $none"));
    const KTrueText* face = engine->getFont(2);
    ASSERT_NE(face, nullptr);
    // Rules out that the comparison below passes merely because both widths are 0.
    EXPECT_GT(stage->variable("$w")->number(), 0);
    EXPECT_FLOAT_EQ(stage->variable("$w")->number(), face->getStringWidth("Hello hall"));
    EXPECT_EQ(stage->variable("$none")->number(), 7) << "left alone";
    EXPECT_EQ(stage->takeErrors(), std::vector<std::string>{"Error: Element doesn't have text key in localization"});
}

} // namespace
