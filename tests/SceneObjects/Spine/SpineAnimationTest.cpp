/*
 * Checks SpineAnimation against a small puppet skeleton written into a temporary home folder. A
 * test makes its animation with makePuppet(), or with puppet() when it needs one that is loaded
 * and holds its textures, then drives it with calls and updates. Results are read from the
 * animation's own fields, from the spine runtime objects below it, from texture use counts, or
 * from the pixels of a drawn frame. Drawing goes through the shared quad batch, which has to be
 * flushed before the frame is read.
 */
#include "Core/App/HoEngine.h"
#include "Core/App/HoTrig.h"
#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Graphics/HoTexture.h"
#include "Core/Media/HoSpineAtlasResource.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/Files/KResource.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/Images/KPngWriter.h"
#include "Platform/Spine/Animation.h"
#include "Platform/Spine/AnimationState.h"
#include "Platform/Spine/Atlas.h"
#include "Platform/Spine/Skeleton.h"
#include "Platform/System/KLog.h"
#include "Scene/SceneHostFixture.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoSceneImage.h"
#include "SceneObjects/Spine/SpineAnimation.h"
#include "Script/Runtime/HoScriptContext.h"
#include "support/RenderTest.h"
#include "support/SpinePuppet.h"
#include "support/TestEnvironment.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Packed with alpha in the high byte, then red, green and blue, to compare directly with the
// values of frame().
constexpr uint32_t kBlack = 0xFF000000u, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// The puppet skeleton in a game folder with an engine; a 64 x 64 window.
class SpineTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        buildTrigTables();
        KResource::setBaseFolder(home_.path().string());
        testsupport::writeSpinePuppet(home_.path());
        HoSpineAtlasResource::installRuntimeHooks(nullptr);
        engine_ = std::make_unique<HoEngine>(nullptr);
    }
    void TearDown() override {
        // Quads still waiting in the shared batch are drawn out while the renderer is up, so none
        // carry over into the next test.
        HoQuadBatch::instance().flushBatch();
        RenderTest::TearDown();
    }

    static std::unique_ptr<SpineAnimation> makePuppet() {
        return std::make_unique<SpineAnimation>("data/spine/puppet/puppet.atlas", "data/spine/puppet/puppet.json",
                                                "test");
    }
    // Loaded, textures held, its origin at (8, 32) and posed.
    static std::unique_ptr<SpineAnimation> puppet() {
        auto animation = makePuppet();
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile
        // in a helper that returns one.
        EXPECT_TRUE(animation->load());
        animation->acquireTextures();
        animation->x = 8;
        animation->y = 32;
        animation->update(0);
        return animation;
    }
    static std::vector<uint32_t> draw(SpineAnimation& animation, float alpha = 1) {
        clear(0, 0, 0);
        animation.render(alpha);
        // Without the flush the quads could still be queued when the frame is read, and the pixels
        // would stay black.
        HoQuadBatch::instance().flushBatch();
        return frame();
    }
    // Pixels are stored row by row: in the 64 pixel wide window (28, 32) is entry 32 * 64 + 28 =
    // 2076.
    static uint32_t at(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[size_t(y * kSize + x)]; }
    static void showOnly(SpineAnimation& animation, const std::string& slot) {
        animation.showAllSlots(false);
        animation.showSlot(slot, true);
    }
    // The atlas page keeps its texture as an untyped pointer. The page list must not be empty, so
    // call this only on a loaded animation.
    HoTexture* page(SpineAnimation& animation) {
        return static_cast<HoTexture*>(animation.atlas->pages().front()->rendererObject);
    }

    // The order of these members matters: inside_ needs the path of home_, and destruction runs
    // backwards, so the engine goes first and the folder last.
    testsupport::IsolatedHome home_;
    testsupport::CurrentFolder inside_{home_.path()};
    std::unique_ptr<HoEngine> engine_;
};

} // namespace

TEST_F(SpineTest, requestsMadeBeforeTheSkeletonIsReadyReplayInOrderOnceDrawable) {
    auto animation = makePuppet();
    EXPECT_TRUE(animation->animate("nod", false, -1));
    EXPECT_TRUE(animation->setMixByName("nod", "wave", 0.3f));
    EXPECT_TRUE(animation->animate("wave", true, 0.2f));
    EXPECT_TRUE(animation->showSlot("arm", false));
    // There is no skeleton yet to check the name against, so a slot that does not exist is queued
    // like the others.
    EXPECT_TRUE(animation->showParentSlot("nobody", true));
    EXPECT_TRUE(animation->mixAll(0.1f));
    EXPECT_FALSE(animation->setSkin("wide")) << "not queued";
    EXPECT_FALSE(animation->setSpeed(2));
    EXPECT_FALSE(animation->rotateSlot("arm", 5));
    // The six are two animate calls, one named mix, two slot calls and mixAll. The three refused
    // calls left nothing in the queue.
    EXPECT_EQ(animation->pendingRequests.size(), 6u);

    ASSERT_TRUE(animation->load());
    animation->update(0.01f);
    EXPECT_EQ(animation->pendingRequests.size(), 6u) << "loaded but its textures are not held";
    animation->acquireTextures();
    animation->update(0.01f);
    EXPECT_TRUE(animation->pendingRequests.empty());
    const spine::TrackEntry* entry = animation->state->getCurrent(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->animation().name(), "wave");
    EXPECT_TRUE(entry->loop());
    ASSERT_NE(entry->mixingFrom(), nullptr) << "nod played first, wave mixed in from it";
    EXPECT_EQ(entry->mixingFrom()->animation().name(), "nod");
    EXPECT_FLOAT_EQ(entry->mixDuration(), 0.3f) << "the queued nod-to-wave mix came before wave";
    const spine::Animation* wave = animation->skeletonData->findAnimation("wave");
    const spine::Animation* nod = animation->skeletonData->findAnimation("nod");
    // The 0.2 given to animate became wave's mix with itself and outlasts the later mixAll(0.1),
    // while the pair from wave to nod, which was not set by name, takes the 0.1.
    EXPECT_FLOAT_EQ(animation->stateData->getMix(wave, wave), 0.2f);
    EXPECT_FLOAT_EQ(animation->stateData->getMix(wave, nod), 0.1f) << "mixAll replayed last";
    // The value 1 means hidden. Indexing a name that is absent would add it as 0, and the check
    // would fail.
    EXPECT_EQ(animation->hiddenSlots["arm"], 1);
}

TEST_F(SpineTest, loadTakesTheFirstSkinAndAnimationAndUnknownNamesChangeNothing) {
    auto animation = puppet();
    EXPECT_EQ(animation->currentAnimation, animation->skeletonData->animations.front().get());
    EXPECT_EQ(animation->skeleton->skin()->name(), "default");
    EXPECT_FALSE(animation->animate("missing", true, 0.5f));
    // Loading picks a currentAnimation without playing it: track 0 is still empty, so the one does
    // not imply the other.
    EXPECT_EQ(animation->state->getCurrent(0), nullptr);
    EXPECT_FALSE(animation->setSkin("missing"));
    EXPECT_TRUE(animation->setSkin("wide"));
    EXPECT_FALSE(animation->showSlot("missing", false));
    // An unknown name makes showSlot return false but showParentSlot return true; neither adds an
    // entry to hiddenSlots.
    EXPECT_TRUE(animation->showParentSlot("missing", true));
    EXPECT_TRUE(animation->hiddenSlots.empty());

    auto broken = std::make_unique<SpineAnimation>("data/spine/none/none.atlas", "data/spine/none/none.json", "test");
    EXPECT_FALSE(broken->load());
    EXPECT_FALSE(broken->loaded);
    // Nothing is expected of these three calls except that they return: an animation that failed
    // to load must put up with being textured, updated and drawn.
    broken->acquireTextures();
    broken->update(0.01f);
    broken->render(1);
}

// The two calls read their flag in opposite ways: true shows the slot in showSlot, but hides the
// slot and its descendants in showParentSlot.
TEST_F(SpineTest, showAndHideSlotsAndTheirDescendants) {
    auto animation = puppet();
    struct Case {
        const char* call;
        bool flag;
        std::vector<std::string> hidden;
    };
    const Case cases[] = {
        {"slot", false, {"arm"}},
        {"slot", true, {}},
        {"parent", true, {"arm", "hand"}},
        {"parent", false, {}},
    };
    for (const Case& c : cases) {
        // Each row starts with every slot shown, so its expected list depends on its own call
        // alone.
        animation->hiddenSlots.clear();
        if (std::string(c.call) == "slot")
            EXPECT_TRUE(animation->showSlot("arm", c.flag));
        else
            EXPECT_TRUE(animation->showParentSlot("arm", c.flag));
        std::vector<std::string> hidden;
        // Only the value 1 counts as hidden, so an entry left behind with another value does no
        // harm. The lists are compared in order, which is why the table names arm before hand.
        for (const auto& [name, value] : animation->hiddenSlots)
            if (value == 1)
                hidden.push_back(name);
        EXPECT_EQ(hidden, c.hidden) << c.call << " " << c.flag;
    }
    // The check below uses size(), which counts entries whatever their value, so those of the last
    // row have to go first.
    animation->hiddenSlots.clear();
    animation->showParentSlot("body", true);
    EXPECT_EQ(animation->hiddenSlots.size(), 3u) << "body, arm and hand; the meshes hang on base";
}

TEST_F(SpineTest, animateSetsTheSelfMixAndClearsTheAfterLoopFunction) {
    auto animation = puppet();
    const spine::Animation* wave = animation->skeletonData->findAnimation("wave");
    // The 0.7 is a marker: a negative mix passed to animate leaves the stored self mix alone,
    // while the 0.2 further down replaces it.
    animation->stateData->setMix(wave, wave, 0.7f);
    ASSERT_TRUE(animation->animate("wave", true, -1));
    EXPECT_FLOAT_EQ(animation->stateData->getMix(wave, wave), 0.7f);
    FakeSceneHost host;
    // Never called here.
    animation->afterLoopFunction = host.addScene("caller").scriptContext()->findOrCreateFunction("never");
    // A successful animate drops the function set for the earlier animation, so a caller has to
    // set its own after this call and not before.
    ASSERT_TRUE(animation->animate("wave", false, 0.2f));
    EXPECT_FLOAT_EQ(animation->stateData->getMix(wave, wave), 0.2f);
    EXPECT_EQ(animation->afterLoopFunction.get(), nullptr);
    EXPECT_FALSE(animation->afterLoopEnabled);
    EXPECT_EQ(animation->currentAnimation, wave);
}

TEST_F(SpineTest, rotatingASlotTurnsOnlyThisSkeletonAndDoesNotAddUp) {
    auto first = puppet();
    auto second = puppet();
    spine::Bone& arm = first->skeleton->findSlot("arm")->bone();
    ASSERT_TRUE(first->rotateSlot("arm", 10));
    ASSERT_TRUE(first->rotateSlot("arm", 10));
    // The offset goes into the setup rotation, measured from the original one: two turns of 10
    // give 10, not 20. The current rotation stays at 0 until the bones are set to the setup pose.
    EXPECT_FLOAT_EQ(arm.setupRotation(), arm.rotation + 10);
    EXPECT_FALSE(first->rotateSlot("missing", 10));

    first->skeleton->setBonesToSetupPose();
    second->skeleton->setBonesToSetupPose();
    EXPECT_FLOAT_EQ(arm.rotation, 10);
    EXPECT_FLOAT_EQ(second->skeleton->findSlot("arm")->bone().rotation, 0) << "the shared data is untouched";
    // Animations key rotations from this skeleton's own setup rotation.
    first->animate("wave", false, -1);
    second->animate("wave", false, -1);
    // Both skeletons take the same steps and so stand at the same moment of wave. The difference
    // of 10 can then come only from the turned slot.
    first->update(0.5f);
    second->update(0.5f);
    first->update(0);
    second->update(0);
    EXPECT_NEAR(arm.rotation - second->skeleton->findSlot("arm")->bone().rotation, 10, 1e-3);
}

TEST_F(SpineTest, attachedElementsFollowTheirSlotsBone) {
    auto animation = puppet();
    ESceneElement rider;
    animation->attachElement(&rider, "hand");
    animation->attachElement(&rider, "arm"); // again: the earlier attachment goes
    ASSERT_EQ(animation->attachedElements.count(), 1);
    // attachedSlots runs parallel to attachedElements and holds slot indices. The 1 is the arm's,
    // so the entry for the hand is gone.
    EXPECT_EQ(animation->attachedSlots[0], 1);
    animation->angle = 0;
    animation->update(0);
    // The arm bone lies 20 to the right of the origin at (8, 32), which puts the rider at (28,
    // 32).
    EXPECT_FLOAT_EQ(EValue::readNumber(&rider.x), 8 + 20);
    EXPECT_FLOAT_EQ(EValue::readNumber(&rider.y), 32);
    ASSERT_TRUE(animation->rotateSlot("body", 90));
    // rotateSlot changes the setup rotation only. The pose has to be reset to it before update can
    // carry the turn into the world positions.
    animation->skeleton->setBonesToSetupPose();
    animation->update(0);
    // The body turns a quarter: the arm bone swings round it and takes its world rotation.
    const spine::Bone& arm = animation->skeleton->findSlot("arm")->bone();
    // The bone's world position leaves out the animation's own x and y, so 8 and 32 are added
    // here.
    EXPECT_NEAR(EValue::readNumber(&rider.x), arm.worldX + 8, 1e-3);
    EXPECT_NEAR(EValue::readNumber(&rider.y), arm.worldY + 32, 1e-3);
    // After the quarter turn the arm's distance of 20 lies along y. The sign depends on the
    // direction of the turn, so only the size is checked.
    EXPECT_NEAR(std::abs(arm.worldY), 20, 1e-3);
    EXPECT_NEAR(EValue::readNumber(&rider.angle), arm.worldRotationX(), 1e-3);
    animation->detachElement(&rider);
    EXPECT_EQ(animation->attachedElements.count(), 0);
    EXPECT_EQ(animation->attachedSlots.count(), 0);
}

TEST_F(SpineTest, destroyingAnAnimationThatHoldsItsTexturesDropsThem) {
    auto animation = puppet();
    // Both pointers are taken now because the last checks read the texture and the resource after
    // the animations are gone; neither may belong to an animation.
    HoTexture* texture = page(*animation);
    HoSpineAtlasResource* resource = animation->atlasResource;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->useCount, 1);
    auto other = puppet();
    EXPECT_EQ(texture->useCount, 2);
    other->releaseTextures();
    other->releaseTextures(); // a second release takes nothing more
    EXPECT_EQ(texture->useCount, 1);
    // This one has already released its textures, so destroying it must not lower the count again.
    // The one use left is dropped by the destructor of the animation that still holds them.
    other.reset();
    animation.reset();
    EXPECT_EQ(texture->useCount, 0);
    EXPECT_EQ(resource->useCount, 0);
}

TEST_F(SpineTest, drawsShownSlotsInTheirColoursAndSkipsBadMeshes) {
    auto animation = puppet();
    // The three mesh slots also draw at (8, 32) and would cover the body, so only body, arm and
    // hand are left on.
    animation->hiddenSlots = {{"small", 1}, {"large", 1}, {"bad", 1}};
    std::vector<uint32_t> pixels = draw(*animation);
    EXPECT_TRUE(pixelNear(at(pixels, 8, 32), kRed, 1));
    EXPECT_TRUE(pixelNear(at(pixels, 28, 32), kGreen, 1));
    EXPECT_TRUE(pixelNear(at(pixels, 48, 32), kBlue, 1));
    EXPECT_TRUE(pixelNear(at(pixels, 8, 10), kBlack, 0));
    animation->showSlot("arm", false);
    EXPECT_TRUE(pixelNear(at(draw(*animation), 28, 32), kBlack, 0));

    showOnly(*animation, "small");
    EXPECT_TRUE(pixelNear(at(draw(*animation), 8, 32), kWhite, 1)) << "998 vertex values";
    showOnly(*animation, "large");
    // Black means the whole mesh was skipped. The drawer's limit therefore lies between the 998
    // values that still draw and these 1000.
    EXPECT_TRUE(pixelNear(at(draw(*animation), 8, 32), kBlack, 0)) << "1000 vertex values";

    // The reader refuses such files; the drawer must not trust the data all the same.
    const spine::Slot* bad = animation->skeleton->findSlot("bad");
    // The slot hands out its attachment as const, so the cast is needed to damage it. The
    // static_cast relies on this slot holding a mesh.
    auto* mesh = static_cast<spine::MeshAttachment*>(const_cast<spine::Attachment*>(bad->attachment()));
    mesh->triangles.back() = 9;
    // Earlier log entries must not be found by the search below, which counts messages from these
    // two draws alone.
    KLog::clear();
    showOnly(*animation, "bad");
    EXPECT_TRUE(pixelNear(at(draw(*animation), 8, 32), kBlack, 0));
    draw(*animation);
    const std::string log = KLog::contents();
    // If the text is missing, first is npos and first + 1 wraps round to 0. The second search then
    // finds nothing either, and only the first check fails.
    const size_t first = log.find("triangle index beyond");
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(log.find("triangle index beyond", first + 1), std::string::npos) << "logged once";
}

TEST_F(SpineTest, fadesInOverThirtyFourStepsAfterADrawWhileNotDrawable) {
    auto animation = puppet();
    animation->releaseTextures();
    // Drawing while the textures are not held starts the fade at 0. The steps are counted only
    // once the textures are back.
    animation->render(1);
    EXPECT_TRUE(animation->fading);
    EXPECT_EQ(animation->fade, 0);
    animation->acquireTextures();
    for (int i = 0; i < 33; ++i)
        animation->update(0.01f);
    EXPECT_TRUE(animation->fading);
    // After 33 steps the fade is still running; the next one ends it at exactly 1, with no
    // rounding left over.
    animation->update(0.01f);
    EXPECT_FALSE(animation->fading);
    EXPECT_EQ(animation->fade, 1);
}

TEST_F(SpineTest, blendModesChooseThePresets) {
    auto animation = puppet();
    KGraphic graphic;
    const struct {
        uint8_t mode;
        int source, destination;
    } cases[] = {{0, K_BLEND_SRC_ALPHA, K_BLEND_INV_SRC_ALPHA},
                 {1, K_BLEND_SRC_ALPHA, K_BLEND_ONE},
                 {2, K_BLEND_ZERO, K_BLEND_INV_SRC_ALPHA},
                 {3, K_BLEND_ZERO, K_BLEND_INV_SRC_ALPHA}}; // unchanged from the case before
    // One graphic is carried through all rows, and their order matters: mode 3 leaves the blend as
    // it finds it, so its expected pair is that of mode 2.
    for (const auto& c : cases) {
        animation->setBlendMode(c.mode);
        animation->applyBlendMode(graphic);
        // The cast makes the failure message print a number, since a uint8_t would be printed as a
        // character.
        EXPECT_EQ(graphic.getBlendSource(), c.source) << int(c.mode);
        EXPECT_EQ(graphic.getBlendDestination(), c.destination) << int(c.mode);
    }
}

TEST_F(SpineTest, anElementLoadsDrawsMaskedAndCopiesItsSkeleton) {
    FakeSceneHost host;
    HoScene& scene = host.addScene("room");
    ESceneElement& element = addElement(scene, "puppet:puppet.spine");
    element.spine = makePuppet();
    // Written straight into the map and not through showSlot, so it needs no loaded skeleton and
    // is already there when the element loads.
    element.spine->hiddenSlots = {{"small", 1}, {"large", 1}, {"bad", 1}};
    element.loadResources();
    ASSERT_TRUE(element.spineLoaded);
    HoTexture* texture = page(*element.spine);
    EXPECT_EQ(texture->useCount, 1);
    element.transform.x.setNumber(8);
    element.transform.y.setNumber(32);
    element.transform.scaleX.setNumber(1);
    element.transform.scaleY.setNumber(1);
    element.updateSkeleton();

    // A mask over the left half of the window: the body shows, the arm and hand do not.
    testsupport::writeFile("data/half.png", "");
    const std::vector<uint32_t> white(64 * 64, kWhite);
    ASSERT_TRUE(KPngWriter::writeFile("data/half.png", 64, 64, white.data()));
    ESceneElement& mask = addElement(scene, "mask_half");
    auto* image = scene.pools().images.allocate();
    image->setImage("data/half.png");
    mask.renderable = image;
    // The mask is placed by its centre: x 10 with width 20 covers columns 0 to 19, and y 32 with
    // height 64 covers every row. That is why the scan for black starts at x = 20.
    mask.transform.x.setNumber(10);
    mask.transform.y.setNumber(32);
    mask.transform.width.setNumber(20);
    mask.transform.height.setNumber(64);
    mask.isMask = true;
    mask.loadResources();
    element.maskElement = &mask;
    clear(0, 0, 0);
    element.draw(1, false, 0);
    HoQuadBatch::instance().flushBatch();
    ESceneElement::endSceneDrawing(scene);
    const std::vector<uint32_t> pixels = frame();
    EXPECT_TRUE(pixelNear(at(pixels, 8, 32), kRed, 1));
    // ASSERT ends the test at the first wrong pixel and names it, where EXPECT could report
    // thousands.
    for (int y = 0; y < kSize; ++y)
        for (int x = 20; x < kSize; ++x)
            ASSERT_EQ(at(pixels, x, y), kBlack) << x << "," << y;

    // The copy has a SpineAnimation of its own but shares the atlas page: once it loads its
    // resources the same texture counts two users, and both elements must unload before the count
    // is 0.
    ESceneElement copy(element);
    ASSERT_NE(copy.spine, nullptr);
    EXPECT_NE(copy.spine.get(), element.spine.get());
    EXPECT_TRUE(copy.spineLoaded);
    copy.loadResources();
    EXPECT_EQ(texture->useCount, 2);
    copy.unloadResources();
    element.unloadResources();
    mask.unloadResources();
    EXPECT_EQ(texture->useCount, 0);
}
