/*
 * Builds figures from a small element tree and checks their placement, drawing, animation, image
 * references and particles. A figure mirrors an element and its descendants, and moving, turning
 * or scaling it passes the change on to the child figures. The fixture's images write element
 * names into one shared list, so drawing order and culling are read from that list after a render;
 * it has to be cleared between renders that are compared. The same images count references, which
 * shows when a figure takes a picture and gives it back.
 */
#include "SceneObjects/Figures/HoFigure.h"

#include "Core/App/HoScreen.h"
#include "Core/Resources/HoResourceManager.h"
#include "Particles/ParticleFixture.h"
#include "Scene/SceneHostFixture.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Particles/HoParticleSystem.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// An image that records which element drew it and counts its references.
class FigureImage : public HoSceneImage {
public:
    explicit FigureImage(std::vector<std::string>& log) : log_(log) {}
    void acquire() override { ++held; }
    void release() override { --held; }
    void draw(ESceneElement* element, float, const float[8], const float[8]) override { log_.push_back(element->name); }
    // Counts what figures hold, not the element's own renderable: two figures of one element give
    // 2, and 0 means that no figure holds the image any more.
    int held = 0;

private:
    std::vector<std::string>& log_;
};

// A root 100 x 50 at depth 10 and two children: "near" (depth 5, x 10, y 20, 40 wide) and
// "far" (depth 20); "far" has a child of its own.
class FigureTest : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        screenWidth = wideScreenWidth = 1024;
        screenHeight = 768;
        scene.camera.init(&scene);
        // The view spans x from 0 to 1024 and y from 0 to 768; the culling test places its figure
        // against these bounds.
        const float screen[4] = {0, 1024, 0, 768};
        std::copy(screen, screen + 4, scene.camera.viewBounds);
        root = &make("root", nullptr, 0, 0, 10, 100, 50);
        near = &make("near", root, 10, 20, 5, 40, 10);
        far = &make("far", root, -5, 0, 20, 30, 10);
        leaf = &make("leaf", far, 1, 2, 20, 10, 10);
    }

    // The element gets a plain pointer to its image while `images` owns it. Holding the images
    // through unique_ptr keeps their addresses fixed when the vector grows.
    ESceneElement& make(const char* name, ESceneElement* parentElement, float x, float y, float depth, float w,
                        float h) {
        ESceneElement& e = addElement(scene, name);
        e.parent = parentElement;
        e.x.setNumber(x);
        e.y.setNumber(y);
        e.absoluteZ = depth;
        e.baseWidth = w;
        e.baseHeight = h;
        e.transform.scaleX.setNumber(1);
        e.transform.scaleY.setNumber(1);
        images.push_back(std::make_unique<FigureImage>(drawn));
        e.renderable = images.back().get();
        return e;
    }
    // Works for elements built by make(), whose renderable is a FigureImage. The cast is
    // unchecked, so an element with another kind of image must not come here.
    FigureImage& imageOf(const ESceneElement& e) { return *static_cast<FigureImage*>(e.renderable.get()); }

    FakeSceneHost host;
    HoScene& scene = host.addScene("figures");
    std::vector<std::string> drawn;
    std::vector<std::unique_ptr<FigureImage>> images;
    ESceneElement* root = nullptr;
    ESceneElement* near = nullptr;
    ESceneElement* far = nullptr;
    ESceneElement* leaf = nullptr;
};

TEST_F(FigureTest, aTreeIsBuiltFromTheElementListAndMovesAsOne) {
    HoFigure figure(&scene, root, nullptr);
    ASSERT_EQ(figure.children.size(), 2u);
    HoFigure& nearFigure = *figure.children[0]; // depth -5 sorts first
    HoFigure& farFigure = *figure.children[1];
    EXPECT_EQ(nearFigure.element, near);
    EXPECT_EQ(nearFigure.parent, &figure);
    // z is the element's depth minus its parent's: 5 - 10 = -5 for near and 20 - 10 = 10 for far.
    EXPECT_FLOAT_EQ(nearFigure.z, -5);
    EXPECT_FLOAT_EQ(farFigure.z, 10);
    HoFigure& leafFigure = *farFigure.children[0];
    EXPECT_FLOAT_EQ(leafFigure.x, -4); // local cells summed down the chain
    EXPECT_FLOAT_EQ(leafFigure.y, 2);

    // The setters pass the difference down, not the value. x goes from 0 to 100, so near moves
    // from 10 to 110 and leaf from -4 to 96.
    figure.setX(100);
    figure.setY(-10);
    EXPECT_FLOAT_EQ(nearFigure.x, 110);
    EXPECT_FLOAT_EQ(leafFigure.x, 96);
    EXPECT_FLOAT_EQ(leafFigure.y, -8);

    figure.setRotation(30);
    EXPECT_FLOAT_EQ(leafFigure.angle, 30);

    // Writing the field changes far alone, unlike the setter. The root then goes from 1 to 0, and
    // that difference of -1 takes far from 2 to 1 and near from 1 to 0.
    farFigure.scaleX = 2;
    figure.setScaleX(-1); // stored as 0; children move by minus the old value
    EXPECT_FLOAT_EQ(figure.scaleX, 0);
    EXPECT_FLOAT_EQ(nearFigure.scaleX, 0);
    EXPECT_FLOAT_EQ(farFigure.scaleX, 1);
}

TEST_F(FigureTest, setWidthRescalesChildrenByOldOverNewAndIgnoresZero) {
    HoFigure figure(&scene, root, nullptr);
    HoFigure& nearFigure = *figure.children[0];
    figure.scaleX = 3;
    // The factor for the children is 100 / 50 = 2, so near grows from 40 to 80 while the root
    // halves. Scales in the whole tree go back to 1, including the root's 3.
    figure.setWidth(50);
    EXPECT_FLOAT_EQ(figure.width, 50);
    EXPECT_FLOAT_EQ(nearFigure.width, 80);
    for (HoFigure* f : {&figure, &nearFigure, figure.children[1].get(), figure.children[1]->children[0].get()})
        EXPECT_FLOAT_EQ(f->scaleX, 1);

    // Sizes of zero or below must leave the figure as it was: a zero would otherwise end up as the
    // divisor of the children's factor.
    figure.setHeight(0);
    figure.setWidth(-4);
    EXPECT_FLOAT_EQ(figure.width, 50);
    EXPECT_FLOAT_EQ(figure.height, 50);
    EXPECT_NE(logText().find("Error: figure size 0 ignored"), std::string::npos) << logText();
}

TEST_F(FigureTest, childrenFurtherBackDrawFirstAndInvisibleHidesTheSubtree) {
    ESceneElement& twin = make("twin", root, 0, 0, 5, 10, 10); // same depth as "near": list order
    HoFigure figure(&scene, root, nullptr);
    // Children are sorted by rising z: near and twin at -5, then far at 10. A child with positive
    // z is drawn before its parent, one with negative z after it. leaf shares far's depth, so its
    // z is 0, and it too follows its parent.
    figure.render(1);
    EXPECT_EQ(drawn, (std::vector<std::string>{"far", "leaf", "root", "near", "twin"}));
    (void)twin;

    drawn.clear();
    figure.children[2]->visible = false; // "far"
    figure.render(1);
    EXPECT_EQ(drawn, (std::vector<std::string>{"root", "near", "twin"}));
    figure.visible = false;
    drawn.clear();
    figure.render(1);
    EXPECT_TRUE(drawn.empty());
}

TEST_F(FigureTest, cullingFollowsTheCameraLogic) {
    HoFigure figure(&scene, near, nullptr);
    figure.setX(-500); // entirely left of the view
    struct Case {
        bool oldLogic;
        float ignoreCamera;
        bool drawn;
    };
    // The figure is off screen in each case. Under the old logic ignoreCamera gets it drawn all
    // the same; under the new logic the cell makes no difference.
    for (const Case& c : {Case{true, 0, false}, Case{true, 1, true}, Case{false, 0, false}, Case{false, 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.oldLogic << " " << c.ignoreCamera);
        scene.camera.oldLogic = c.oldLogic;
        near->ignoreCamera.setNumber(c.ignoreCamera);
        drawn.clear();
        figure.render(1);
        EXPECT_EQ(drawn.size(), c.drawn ? 1u : 0u);
    }
    // Inside the view the figure is drawn with the settings of the last case, which shows that its
    // position caused the empty result there.
    figure.setX(500);
    drawn.clear();
    figure.render(1);
    EXPECT_EQ(drawn.size(), 1u);
}

TEST_F(FigureTest, figuresHoldAndGiveBackOnlyTheirOwnImageReferences) {
    auto first = std::make_unique<HoFigure>(&scene, near, nullptr);
    auto second = std::make_unique<HoFigure>(&scene, near, nullptr);
    EXPECT_EQ(imageOf(*near).held, 2);
    first.reset();
    EXPECT_EQ(imageOf(*near).held, 1);
    // The remaining figure must still be able to draw after the other one has given its reference
    // back.
    second->render(1);
    EXPECT_EQ(drawn, std::vector<std::string>{"near"});
    second.reset();
    EXPECT_EQ(imageOf(*near).held, 0);
}

TEST_F(FigureTest, aRebuiltFigureMovesItsReferenceAndIsTheNewElementsTree) {
    HoFigure figure(&scene, far, nullptr);
    figure.setX(300);
    figure.setScaleX(0);
    ASSERT_EQ(figure.children.size(), 1u);
    // Rebinding releases the old tree, leaf included, and starts from fresh values: the x of 300
    // and the scale of 0 do not carry over, and the width becomes near's 40.
    figure.rebind(near);
    EXPECT_EQ(imageOf(*far).held, 0);
    EXPECT_EQ(imageOf(*leaf).held, 0);
    EXPECT_EQ(imageOf(*near).held, 1);
    EXPECT_TRUE(figure.children.empty());
    EXPECT_EQ(figure.x, 0);
    EXPECT_EQ(figure.scaleX, 1);
    EXPECT_EQ(figure.width, 40);
    figure.rebind(root); // a tree again
    EXPECT_EQ(imageOf(*near).held, 1); // its child "near"
    EXPECT_EQ(imageOf(*root).held, 1);
    EXPECT_EQ(figure.children.size(), 2u);
    // A null element leaves an empty figure that holds no image, so the counts of the former tree
    // add up to 0.
    figure.rebind(nullptr);
    EXPECT_EQ(imageOf(*root).held + imageOf(*near).held + imageOf(*far).held, 0);
}

// A figure of a clone of another scene's element holds that scene's picture: once that scene is
// cleared the figure leaves the picture alone as it goes. The control keeps the lender.
TEST_F(FigureTest, aFigureOfACloneLetsGoOfItsLendersPictureOnlyWhileItLives) {
    for (const bool clears : {true, false}) {
        SCOPED_TRACE(clears ? "the lender cleared" : "the lender kept");
        HoScene& lender = host.addScene(clears ? "lender" : "keeper");
        ESceneElement& chest = addElement(lender, "chest");
        chest.renderable = lender.pools().images.allocate();
        ESceneElement* clone = scene.cloneElement(&chest, clears ? "copy" : "kept_copy");
        auto figure = std::make_unique<HoFigure>(&scene, clone, nullptr);
        // The lender is cleared while the figure still exists. The clone's renderable must then
        // read as empty, and both the render and the destruction that follow have to cope with
        // that.
        if (clears)
            lender.clear();
        figure->render(1);
        figure.reset();
        EXPECT_EQ(bool(clone->renderable), !clears);
    }
}

TEST_F(FigureTest, theFrameClockFollowsTheElementsAnimation) {
    HoFigure figure(&scene, near, nullptr);
    near->animating = true;
    // With animateFrom at -1 the clock runs on from where it stands: 0 + 2 = 2, then 2 + 2 = 4 is
    // held at the end value 3 and the animation stops.
    near->animateFrom = -1;
    near->animateTo = 3;
    near->animateSpeed = 2;
    figure.update();
    EXPECT_FLOAT_EQ(figure.frameTime, 2);
    EXPECT_TRUE(near->animating);
    figure.update();
    EXPECT_FLOAT_EQ(figure.frameTime, 3);
    EXPECT_FALSE(near->animating);

    // animating is false by now and is not set again; the new range alone takes the clock from 3
    // back to 0. Two steps of 2 would pass the end, and the clock stops on it instead.
    near->animateFrom = 3; // counting down to 0
    near->animateTo = 0;
    figure.update();
    figure.update();
    EXPECT_FLOAT_EQ(figure.frameTime, 0);

    figure.setAnimated(false);
    // Two steps of -0.25 take alpha from 1 to 0.5. The third update finds no step left, and with
    // animation off the clock stays at 0.
    figure.fadeSteps = 2;
    figure.fadeStep = -0.25f;
    for (int i = 0; i < 3; ++i)
        figure.update();
    EXPECT_FLOAT_EQ(figure.frameTime, 0);
    EXPECT_FLOAT_EQ(figure.alpha, 0.5f);
}

// A figure of a particle element runs an instance of its own, taken from nobody's recycler.
class FigureParticles : public FigureTest {
protected:
    void SetUp() override {
        // The base set-up has to run first, because near does not exist until then.
        FigureTest::SetUp();
        definition.parse(manager, text.c_str(), "data/particles/");
        near->particleSystem = &definition;
        near->hasParticles = true;
        near->play.setNumber(1);
    }
    HoResourceManager manager{nullptr};
    HoParticleSystem definition;
    std::string text = "E 100\nL 0.05";
};

TEST_F(FigureParticles, theFiguresInstanceEmitsAndIsFreedOnceWhenTheFigureGoes) {
    auto figure = std::make_unique<HoFigure>(&scene, near, nullptr);
    ASSERT_TRUE(figure->ownsParticles);
    ASSERT_NE(figure->particles, nullptr);
    figure->setX(30);
    for (int i = 0; i < 3; ++i)
        figure->update();
    EXPECT_GT(figure->particles->liveCount(), 0);
    EXPECT_FLOAT_EQ(figure->particles->offsetX, 30);
    figure.reset(); // particles back to the pools, the instance deleted (ASan checks once)
    // The figure deletes its instance instead of handing it to the pool, hence 0 free instances,
    // while the particles that instance took do go back.
    EXPECT_EQ(host.pools.freeInstances(), 0);
    EXPECT_GT(host.pools.freeParticles(), 0);
}

TEST_F(FigureParticles, aDeadInstanceIsDroppedAndTheFigureDrawsNoParticles) {
    definition.parse(manager, "Q 0 0 0", "data/particles/"); // no emission period: dead at once
    HoFigure figure(&scene, near, nullptr);
    // The first update finds the instance dead and clears the pointer. The second update and the
    // render then have to work without one.
    figure.update();
    EXPECT_EQ(figure.particles, nullptr);
    figure.update();
    figure.render(1);
    EXPECT_TRUE(drawn.empty()); // a particle figure never draws its image
}

} // namespace
