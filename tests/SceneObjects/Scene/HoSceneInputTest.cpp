/*
 * Exercises how a scene turns the pointer position and a click into targets, and how elements are
 * taken, carried, given back or found. The fixture stacks elements under one pointer position,
 * sets marks on them and runs the scene's picking or its whole input pass. Results are read from
 * the host's input record, which the scene and its elements share: picking fills its hover and
 * click slots, and taking an element fills its carried slot. Scene order matters, so the helper
 * sorts by depth before it picks. Later tests call single steps of the pass directly and set up
 * the record by hand.
 */
#include "Core/App/HoTrig.h"
#include "Core/Base/Names/HoNames.h"
#include "SceneHostFixture.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Element/HoSceneElementHoInfo.h"

#include <gtest/gtest.h>

namespace {

// One scene of a host that takes input; every element covers the pointer at (50, 50).
class SceneInput : public ::testing::Test {
protected:
    static void SetUpTestSuite() { buildTrigTables(); }
    void SetUp() override {
        scene_ = &host_.addScene("room");
        host_.active = scene_;
        host_.pointerX = host_.pointerY = 50;
    }
    // Places a 20 by 20 element at the pointer. updateTransform comes last because it works from
    // the fields set above; a test that moves an element afterwards has to call it again, as the
    // one with "away" does.
    ESceneElement& element(const char* name, float z = 0, float offsetZ = 0) {
        ESceneElement& e = addElement(*scene_, name);
        e.x.setNumber(50);
        e.y.setNumber(50);
        e.z.setNumber(z);
        e.offsetZ.setNumber(offsetZ);
        e.baseWidth = e.baseHeight = 20;
        e.updateTransform();
        return e;
    }
    // One pass from a blank record, so a slot that is null afterwards was not filled by this pick,
    // and nothing is left over from an earlier one. Sorting comes first because z values may have
    // changed since the last pass.
    void pick(bool click) {
        host_.input.clearPointerRecords();
        host_.input.click = click;
        scene_->sortByZ();
        scene_->pickElement(false);
    }
    FakeSceneHost host_;
    HoScene* scene_ = nullptr;
    // Refers into host_, so it must stay declared after it: members are initialised in the order
    // they are declared.
    HoSceneInputRecord& in_ = host_.input;
};

TEST_F(SceneInput, picksByAbsoluteDepthAndClassifiesByTheFirstMark) {
    // Own z says "look" is nearer; its offset puts it behind the goto element.
    ESceneElement& look = element("look", 1, 10);
    // Smaller depth is nearer: "look" lies at 1 + 10 = 11 and "go" at 5 + 0 = 5. By own z alone
    // "look" would win with 1 against 5.
    ESceneElement& go = element("go", 5);
    look.lookable = true;
    go.gotoable = true;
    pick(true);
    EXPECT_EQ(in_.gotoElement, &go);
    EXPECT_EQ(in_.gotoClick, &go);
    EXPECT_EQ(in_.hoverElement, &go);
    EXPECT_EQ(in_.lookElement, nullptr); // the walk stops classifying after the first
}

TEST_F(SceneInput, marksClassifyInTableOrder) {
    ESceneElement& e = element("thing");
    struct Row {
        // Pointers to members let one loop set a different mark and read a different pair of slots
        // for each row.
        bool ESceneElementFields::*mark;
        ESceneElement* HoSceneInputRecord::*slot;
        ESceneElement* HoSceneInputRecord::*clickSlot;
        bool hovers;
    };
    // The order of the rows is the priority under test, so rows can't be rearranged freely. The
    // last two share the same slots: movable and rotatable both end in moveElement and dragPress.
    const Row rows[] = {
        {&ESceneElementFields::clickable, &HoSceneInputRecord::hoverElement, &HoSceneInputRecord::clickElement, true},
        {&ESceneElementFields::lookable, &HoSceneInputRecord::lookElement, &HoSceneInputRecord::lookClick, false},
        {&ESceneElementFields::pickable, &HoSceneInputRecord::pickElement, &HoSceneInputRecord::pickClick, false},
        {&ESceneElementFields::usable, &HoSceneInputRecord::useHoverElement, &HoSceneInputRecord::useClickElement, true},
        {&ESceneElementFields::slidable, &HoSceneInputRecord::slideElement, &HoSceneInputRecord::slideClick, false},
        {&ESceneElementFields::gotoable, &HoSceneInputRecord::gotoElement, &HoSceneInputRecord::gotoClick, true},
        {&ESceneElementFields::movable, &HoSceneInputRecord::moveElement, &HoSceneInputRecord::dragPress, true},
        {&ESceneElementFields::rotatable, &HoSceneInputRecord::moveElement, &HoSceneInputRecord::dragPress, true},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        // Without this the marks of earlier rows would stay set. Clickable, from row 0, would then
        // win in each later round.
        scene_->resetInteractionMarks();
        e.*rows[i].mark = true;
        // A later row's mark never wins over this one.
        for (size_t j = i + 1; j < std::size(rows); ++j)
            e.*rows[j].mark = true;
        // The pick without a click must fill the plain slot and leave the click slot null; the
        // pick with a click fills both. For i = 1, lookable and all later marks are set, yet
        // lookElement is filled and hoverElement stays null, because lookable doesn't hover.
        pick(false);
        EXPECT_EQ(in_.*rows[i].slot, &e);
        EXPECT_EQ(in_.*rows[i].clickSlot, nullptr);
        EXPECT_EQ(in_.hoverElement, rows[i].hovers ? &e : nullptr);
        pick(true);
        EXPECT_EQ(in_.*rows[i].clickSlot, &e);
    }
    // A drag press keeps the grab offset.
    EXPECT_EQ(in_.pressedElement, &e);
    // The element's position and the pointer are both at 50, so the grab offset is 50 - 50 = 0.
    // The press checked here comes from the last row, where rotatable was the one mark set.
    EXPECT_FLOAT_EQ(in_.dragOffsetX, 0);
    // No mark: not classified.
    scene_->resetInteractionMarks();
    pick(true);
    EXPECT_FALSE(in_.anyTarget());
}

TEST_F(SceneInput, onlyVisibleOrProActiveElementsAreHitAndInactiveOnesDoNotHover) {
    ESceneElement& e = element("thing");
    e.clickable = true;
    e.visible = false;
    pick(true);
    EXPECT_FALSE(in_.anyTarget());
    // The element stays invisible from here to the end, so this hit rests on proActive alone.
    e.proActive.setNumber(1);
    pick(true);
    EXPECT_EQ(in_.clickElement, &e);
    e.active.setNumber(0);
    pick(true);
    EXPECT_EQ(in_.hoverElement, nullptr);
    EXPECT_EQ(in_.clickElement, nullptr);
    // Outside the viewport nothing is picked.
    e.active.setNumber(1);
    // Active is set back to 1 first, so that the viewport is the one thing left that can prevent
    // the pick.
    host_.inViewport = false;
    pick(true);
    EXPECT_FALSE(in_.anyTarget());
}

TEST_F(SceneInput, resetKeepsTakeableAndMarksFieldsAndListedHiddenObjectsClickable) {
    ESceneElement& plain = element("plain");
    ESceneElement& field = element("KUIEdit_name");
    ESceneElement& found = element("ho_cup");
    plain.lookable = plain.takeable = plain.usable = true;
    plain.pointerIndex = 3;
    field.isTextInput = true;
    HoSceneElementHoInfo record;
    record.init(&found, 100, 100);
    // The hidden object becomes clickable because its item is in the host's list and its record
    // isn't found yet. Neither the element's name nor the list alone is enough, as the last check
    // shows once found is set.
    record.item = fakeHoItem(1);
    found.hoInfo = &record;
    host_.listedHoItems.insert(record.item);
    scene_->resetInteractionMarks();
    EXPECT_FALSE(plain.lookable);
    EXPECT_FALSE(plain.usable);
    EXPECT_TRUE(plain.takeable);
    // The reset puts the pointer index to 255, not to 0, so the 3 set above must be gone.
    EXPECT_EQ(plain.pointerIndex, 255);
    EXPECT_TRUE(field.clickable);
    EXPECT_TRUE(found.clickable);
    record.found = true;
    scene_->resetInteractionMarks();
    EXPECT_FALSE(found.clickable);
}

TEST_F(SceneInput, heldItemTargetsAndDropTargets) {
    ESceneElement& first = element("first");
    ESceneElement& second = element("second");
    ESceneElement& away = element("away");
    away.x.setNumber(500);
    away.updateTransform();
    HoInventoryItem* key = fakeItem(1);
    host_.items = {key};
    host_.targets[key].append(&first);
    host_.targets[key].append(&second);
    host_.targets[key].append(&away);

    scene_->markUsableElements();
    EXPECT_TRUE(first.usable && second.usable && away.usable);
    // A used item no longer marks its targets. The reset in between is needed because the first
    // call has already set usable on them.
    host_.usedItems.insert(key);
    scene_->resetInteractionMarks();
    scene_->markUsableElements();
    EXPECT_FALSE(first.usable);

    in_.heldItem = key;
    in_.click = true;
    // The search goes by the held item's own target list, not by the usable marks: these were just
    // cleared, and it still succeeds. "away" is last in the list but lies at x 500, so it isn't
    // hit.
    EXPECT_TRUE(scene_->findUseTarget());
    EXPECT_EQ(in_.useTargetElement, &second); // the last hit in the item's order
    EXPECT_EQ(in_.useTargetClick, &second);
    EXPECT_EQ(in_.usedItem, key);
    // Another scene receives input: this one finds nothing.
    in_.clearPointerRecords();
    host_.active = nullptr;
    EXPECT_FALSE(scene_->findUseTarget());

    in_.heldItem = nullptr;
    in_.carriedElement = &away;
    EXPECT_TRUE(scene_->findUseTarget()); // not the active scene: keep carrying
    host_.active = scene_;
    // In the active scene a carried element needs a hit among the drop targets. The list is still
    // empty here, so the result is false until "first" is added.
    EXPECT_FALSE(scene_->findUseTarget());
    in_.dropTargets.append(&first);
    EXPECT_TRUE(scene_->findUseTarget());
    EXPECT_EQ(in_.useTargetElement, &first);
}

TEST_F(SceneInput, theInputPassDropsACarriedElementOrReportsWhatItFound) {
    ESceneElement& box = element("box");
    box.takeable = true;
    // A click on a takeable clickable element takes it.
    in_.click = true;
    box.clickable = true;
    scene_->pickElement(false);
    EXPECT_EQ(in_.carriedElement, &box);
    // The next click in this scene gives it back and ends the pass.
    in_.clearPointerRecords();
    in_.click = true;
    EXPECT_TRUE(scene_->handleInput());
    EXPECT_EQ(in_.carriedElement, nullptr);
    // Without a click the pass reports nothing under the pointer (no event blocks marked it).
    in_.clearPointerRecords();
    in_.click = false;
    EXPECT_FALSE(scene_->handleInput());
    // A click on a target clears the miss-click counters; a click outside the input scene
    // while carrying is noted.
    in_.missClickCount = 2;
    // Filled by hand, since finishInputPass is called directly here and no picking runs before it.
    in_.lookClick = &box;
    scene_->finishInputPass();
    EXPECT_EQ(in_.missClickCount, 0);
    in_.click = true;
    in_.carriedElement = &box;
    host_.active = nullptr;
    scene_->finishInputPass();
    EXPECT_TRUE(in_.outsideClick);
}

TEST_F(SceneInput, takingHidesGivesBackTheEarlierOneAndUntakeShowsAgain) {
    ESceneElement& first = element("first");
    ESceneElement& second = element("second");
    first.take();
    EXPECT_EQ(in_.carriedElement, &first);
    EXPECT_EQ(first.fadeLength, 5);
    EXPECT_FALSE(first.fadeTarget);
    EXPECT_TRUE(first.fadeFx);
    // The element stays visible during the fade and is hidden when its 5 ticks are up, which is
    // why visible is checked after the loop.
    for (int i = 0; i < 5; ++i)
        first.tick();
    EXPECT_FALSE(first.visible);

    in_.heldItem = fakeItem(2);
    second.take();
    EXPECT_EQ(in_.heldItem, nullptr);
    EXPECT_EQ(in_.carriedElement, &second);
    EXPECT_TRUE(first.fadeTarget); // given back: shows over 5 ticks
    EXPECT_EQ(first.fadeLength, 5);
    // The first "acquire" belongs to first.take(). The other three come from second.take(): the
    // earlier element is released and its hook runs before the new one is acquired.
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"acquire", "release", "untake hook", "acquire"}));

    second.untake();
    EXPECT_EQ(in_.carriedElement, nullptr);
    EXPECT_TRUE(second.visible);
    EXPECT_TRUE(second.fadeTarget);
}

TEST_F(SceneInput, hiddenObjectElementsArePickedOrTaken) {
    scene_->isHo = true;
    ESceneElement& cup = element("ho_cup");
    ESceneElement& picked = element("picked_ho_cup");
    // Gives the scene a nearest depth of -3. The picked element must then be forced one step in
    // front of it, to -4.
    ESceneElement& front = element("front", -3);
    (void)front;
    picked.visible = false;
    HoSceneElementHoInfo cupRecord, pickedRecord;
    cupRecord.init(&cup, 100, 100);
    pickedRecord.init(&picked, 100, 100);
    cupRecord.item = fakeHoItem(3);
    cupRecord.picked = &picked;
    cup.hoInfo = &cupRecord;
    picked.hoInfo = &pickedRecord;
    scene_->sortByZ();

    // Not pickable now: nothing happens.
    in_.missClickCount = 4;
    // Being refused must leave the miss counter alone as well: it stays 4 until the item is in the
    // host's pickable set, and the accepted pick then clears it.
    cup.pickOrTake();
    EXPECT_FALSE(cupRecord.found);
    EXPECT_EQ(in_.missClickCount, 4);

    host_.pickableHoItems.insert(cupRecord.item);
    cup.pickOrTake();
    EXPECT_EQ(in_.missClickCount, 0);
    EXPECT_TRUE(cupRecord.found && cupRecord.foundTriggered);
    EXPECT_EQ(cupRecord.foundIndex, 1);
    EXPECT_TRUE(cup.touched);
    EXPECT_TRUE(picked.visible); // shows over 20 ticks
    EXPECT_EQ(picked.fadeLength, 20);
    EXPECT_TRUE(pickedRecord.disappearing);
    EXPECT_EQ(pickedRecord.timer, -70);
    EXPECT_TRUE(picked.forcedZ);
    EXPECT_FLOAT_EQ(picked.forcedZValue, -4);
    // A fatal check, because the next line dereferences the variable.
    ASSERT_NE(scene_->findVariable("#ho_found_object"), nullptr);
    EXPECT_EQ(scene_->findVariable("#ho_found_object")->value->asElement(), &cup);
    // Found once: a second pick changes nothing.
    cup.pick();
    EXPECT_EQ(host_.foundCount, 1);

    // A record that asks for taking goes onto the pointer.
    ESceneElement& tool = element("ho_tool");
    HoSceneElementHoInfo toolRecord;
    toolRecord.init(&tool, 100, 100);
    toolRecord.item = fakeHoItem(3);
    ESceneElement& slot = element("target_ho_tool");
    // This record has a target and no picked element, the reverse of the cup's. pickOrTake
    // therefore puts the tool on the pointer and leaves found unset.
    toolRecord.target = &slot;
    tool.hoInfo = &toolRecord;
    tool.pickOrTake();
    EXPECT_EQ(in_.carriedElement, &tool);
    EXPECT_FALSE(toolRecord.found);
    // Picked while its target shows, it is placed there: hidden, dropped, not found.
    tool.pick();
    EXPECT_EQ(in_.carriedElement, nullptr);
    EXPECT_FALSE(tool.visible);
    EXPECT_TRUE(toolRecord.foundTriggered);
    EXPECT_FALSE(toolRecord.found);
}

} // namespace
