/*
 * Steps a small game's content by hand and checks three timed effects: a hud message's fade, the
 * picture lent to the face icon, and the carried item's offset. SetUp writes the data files before
 * the engine starts, then keeps the two message elements for the tests. The message tests advance
 * through updateMessage and the last test through updatePointerEffects, so no frames are drawn and
 * the counts of steps are exact.
 */
#include "../Content/ContentFixture.h"

#include "Core/App/HoEngine.h"
#include "Game/Content/HoContent.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

// A hall under a hud with the message elements; "hud.msg.min_alpha" 0.3.
class MessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture.write("data/content.cfg", "main=c\n");
        fixture.write("data/game.cfg", "startup=hall\nscenes.paths.gameplay=scenes/\nscenes.paths.common=common/\n"
                                       "hud.msg.min_alpha=0.3\npointer.element.move.allowed=1\n"
                                       "scenes.paths.inventory=inventory/\n");
        fixture.write("data/c/scenes.cfg", "data/c/common/hud/hud\ndata/c/scenes/hall/hall\n");
        fixture.write("data/c/common/hud/hud.scene", "O msg_back\nW 10\nH 10\nO msg_text\nW 10\nH 10\n"
                                                          "O face_icon\nW 10\nH 10\nO portrait\nW 10\nH 10\n");
        fixture.write("data/c/inventory/inventory.cfg", "key\n");
        fixture.startEngine();
        content = &fixture.current();
        back = content->interfaceBindings().messageBack();
        text = content->interfaceBindings().messageText();
        ASSERT_NE(back, nullptr);
        ASSERT_NE(text, nullptr);
    }
    // One step is one call of updateMessage, which makes the message durations in these tests
    // countable in steps.
    void steps(int count) {
        for (int i = 0; i < count; ++i)
            content->hudMessage().updateMessage();
    }
    // An unset text comes as a null pointer, from which a std::string must not be built, so it
    // reads as empty.
    std::string shownText() const { return text->textKey.text() ? text->textKey.text() : ""; }

    ContentFixture fixture;
    HoContent* content = nullptr;
    ESceneElement* back = nullptr;
    ESceneElement* text = nullptr;
};

} // namespace

TEST_F(MessageTest, AMessageFadesInHoldsAndFadesOut) {
    steps(1);
    EXPECT_FLOAT_EQ(back->a.number(), 0.3f) << "the back never falls below hud.msg.min_alpha";
    // The 600 steps split into 50 to fade in, 500 held and 50 to fade out; the steps below add up
    // to 25 + 25 + 500 + 25 + 25.
    content->hudMessage().showMessage("hello", 600);
    EXPECT_EQ(shownText(), "hello");
    steps(25);
    EXPECT_FLOAT_EQ(content->hudMessage().messageAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(text->a.number(), 0.5f);
    steps(25);
    EXPECT_FLOAT_EQ(content->hudMessage().messageAlpha(), 1);
    steps(500);
    EXPECT_FLOAT_EQ(content->hudMessage().messageAlpha(), 1) << "holds until the last 50 ticks";
    steps(25);
    EXPECT_FLOAT_EQ(content->hudMessage().messageAlpha(), 0.5f);
    steps(25);
    EXPECT_FALSE(content->hudMessage().showing());
    EXPECT_FLOAT_EQ(text->a.number(), 0);
}

TEST_F(MessageTest, ANewMessageGoesOnFromTheShownAlphaAndAShortOneFadesOut) {
    content->hudMessage().showMessage("first", 600);
    steps(100);
    content->hudMessage().showMessage("second", 600);
    EXPECT_FLOAT_EQ(content->hudMessage().messageAlpha(), 1) << "a shown message does not fade in again";
    EXPECT_EQ(shownText(), "second");

    content->hudMessage().showMessage("ignored", 50);
    EXPECT_EQ(shownText(), "second") << "too short to show: the text stays";
    // A duration of 50 is all fade-out: one step takes 1/50 from the alpha of 1, leaving 0.98, and
    // 1 + 24 + 25 steps end the message.
    steps(1);
    EXPECT_FLOAT_EQ(content->hudMessage().messageAlpha(), 0.98f) << "fades out from where it was";
    steps(24);
    EXPECT_FLOAT_EQ(content->hudMessage().messageAlpha(), 0.5f);
    steps(25);
    EXPECT_FALSE(content->hudMessage().showing());

    content->hudMessage().showMessage("gone", 50);
    steps(1);
    EXPECT_FALSE(content->hudMessage().showing()) << "with nothing shown it ends at once";
    EXPECT_FLOAT_EQ(text->a.number(), 0);
}

TEST_F(MessageTest, TheFaceShowsItsOwnPictureAgainWhenTheMessageEnds) {
    ESceneElement* face = content->interfaceBindings().faceIcon();
    ASSERT_NE(face, nullptr);
    // The last argument of 1 gives 100 steps: the message still shows after 99 and ends with the
    // next one.
    fixture.runInScene(*content->scenes().layers().hud, "msg_top hello $face_icon $portrait 1");
    EXPECT_EQ(face->imageElement, content->scenes().layers().hud->findElement("portrait"));
    steps(99);
    EXPECT_NE(face->imageElement, nullptr) << "lent while the message shows";
    steps(1);
    EXPECT_FALSE(content->hudMessage().showing());
    EXPECT_EQ(face->imageElement, nullptr);
}

TEST_F(MessageTest, TheCarriedOffsetEasesInOnAQuarterSine) {
    content->input().record().heldItem = content->inventory().findItemNamed("key");
    // The ease step is kept by the class and not by this content's pointer, so it is restarted
    // before counting.
    HoPointer::restartCarriedEase();
    for (int i = 0; i < 25; ++i)
        content->pointer().updatePointerEffects();
    // The first update shows step 0, so the 25th shows step 24 of 50; the full offset is 5.
    const float quarter = std::sin(24.0f / 50 * std::numbers::pi_v<float> / 2) * 5;
    EXPECT_NEAR(content->pointer().carriedOffsetX(), quarter, 1e-4);
    // With 65 updates in all the ease is past its 50 steps, and the offset stays at that of step
    // 49.
    for (int i = 0; i < 40; ++i)
        content->pointer().updatePointerEffects();
    EXPECT_NEAR(content->pointer().carriedOffsetX(), std::sin(49.0f / 50 * std::numbers::pi_v<float> / 2) * 5, 1e-4)
        << "still once the 50 ticks are done";
    // One update with nothing held puts the step back to 0, so the next carried item eases in from
    // the start.
    content->input().record().heldItem = nullptr;
    content->pointer().updatePointerEffects();
    EXPECT_EQ(HoPointer::carriedEaseStep(), 0);
}
