#include "HoSearchFixture.h"

#include "Core/App/HoEngine.h"
#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Game/Content/HoContent.h"
#include "Game/HiddenObject/HoSceneHo.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KRandom.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Element/HoSceneElementHoInfo.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptSignal.h"
#include "support/ArchiveMaker.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <set>

namespace {

using Lines = std::vector<std::string>;

// Five objects: a, b and c in the first iteration group, d and e in the second.
std::string stepsScene() {
    std::string text;
    for (const char* name : {"ho_a", "ho_b", "ho_c", "ho_d", "ho_e"})
        text += std::string("O ") + name + "\nW 20\nH 20\nX 1\nK 0 50\nY 1\nK 0 50\n";
    text += "C ho_iteration_1\nc ho_a\nc ho_b\nc ho_c\nC ho_iteration_2\nc ho_d\nc ho_e\n";
    return text;
}

bool signalPending(HoSceneHo& scene, const char* name) {
    return scene.scriptContext()->findOrCreateSignal(name)->pending != 0;
}

class SearchTest : public HoSearchFixture {
protected:
    void SetUp() override {
        KRandom::seed(7);
        KRandom::seedRand(7);
        fixture.write("data/c/scenes/ho_steps/ho_steps.script",
                      "fun ho_init_iteration %i {\n print iteration %i\n}\n"
                      "fun ho_riddle_activated {\n print riddle\n}\n"
                      "fun go {\n call ho_do_init 0 12 0 2\n}\n");
        start({{"ho_steps", stepsScene()}});
    }

    // Picks every element of the item and ticks until it is struck out.
    void find(HoSceneHOItem* item, const char* scene = "ho_attic") {
        pickAll(item);
        ASSERT_GT(ticksUntilStruckOut(item, 1000, scene), 0) << item->name;
    }
};

TEST_F(SearchTest, ADefaultSearchShowsTwelveOfThirteenItemsInFourColumns) {
    call("ho_do_init");
    HoSceneHo& scene = search();
    EXPECT_TRUE(scene.started);
    EXPECT_EQ(scene.shownCount, 12);
    ASSERT_EQ(scene.itemList().size(), 13u);
    EXPECT_EQ(scene.findVariable("#total_ho_items")->value->number(), 14);
    EXPECT_EQ(scene.totalItems.number(), 14);
    EXPECT_EQ(item("ho_coin")->elements.count(), 2);
    EXPECT_TRUE(item("ho_key")->hasTarget);
    EXPECT_TRUE(signalPending(scene, "ho_init"));
    EXPECT_EQ(printed(), (Lines{"init key"}));

    // 4 columns x 3 rows of 168 x 23 around (512, 711): slot 0 top left, slot 11 bottom right.
    const auto& items = scene.itemList();
    EXPECT_FLOAT_EQ(items[0]->x, 512 - 1.5f * 168);
    EXPECT_FLOAT_EQ(items[0]->y, 711 + 23);
    EXPECT_FLOAT_EQ(items[11]->x, 512 + 1.5f * 168);
    EXPECT_FLOAT_EQ(items[11]->y, 711 - 23);

    // Twelve localized labels: by width, the widest first and the next in 3, 4 and 7; the
    // unlocalized owl last.
    std::vector<std::pair<float, std::string>> widths;
    for (int i = 0; i < 12; ++i) {
        const char* text = HoEngine::instance()->getLocalizedText(items[size_t(i)]->name.c_str());
        ASSERT_NE(text, nullptr) << items[size_t(i)]->name;
        widths.push_back({scene.labelWidth(text), items[size_t(i)]->name});
    }
    std::sort(widths.rbegin(), widths.rend());
    EXPECT_EQ(items[0]->name, widths[0].second);
    EXPECT_EQ(items[3]->name, widths[1].second);
    EXPECT_EQ(items[4]->name, widths[2].second);
    EXPECT_EQ(items[7]->name, widths[3].second);
    EXPECT_EQ(items[12]->name, "ho_owl");
}

TEST_F(SearchTest, FindingEverythingFinishesOnceAndAnotherSearchOffersNothingOld) {
    setNumber("#e_override_ho_pick", 3);
    call("ho_do_init");
    HoSceneHo& scene = search();
    scene.scriptContext()->findOrCreateSignal("ho_init")->pending = 0;
    ASSERT_EQ(scene.countRemainingItems(), 13);
    for (int guard = 0; guard < 20 && scene.countRemainingItems() > 0; ++guard) {
        for (const auto& listed : scene.itemList())
            if (listed->pickedCount == 0)
                pickAll(listed.get());
        ticks(200);
    }
    EXPECT_EQ(scene.countRemainingItems(), 0);
    EXPECT_TRUE(scene.finished);
    EXPECT_FALSE(scene.started);
    EXPECT_TRUE(signalPending(scene, "ho_finish"));
    ticks(50);
    Lines lines = printed();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "finished"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "found"), 14);

    // The elements of the finished search are not offered again until a reset.
    call("ho_do_init");
    EXPECT_EQ(scene.itemList().size(), 0u);
    call("ho_reset");
    EXPECT_EQ(scene.itemList().size(), 13u);
}

TEST_F(SearchTest, AFiveObjectSceneWithTwelveSlotsShowsAllFive) {
    call("ho_do_init", "ho_steps");
    EXPECT_EQ(search("ho_steps").itemList().size(), 5u);
}

TEST_F(SearchTest, AnItemOfSeveralObjectsCountsDownWhenEachStrikeOutEnds) {
    setNumber("#e_override_ho_pick", 3);
    call("ho_do_init");
    HoSceneHo& scene = search();
    HoSceneHOItem* coin = item("ho_coin");
    EXPECT_EQ(scene.labelText(*coin), "Coin (2)");
    coin->elements[0]->pick();
    ticks(1);
    EXPECT_EQ(coin->pickedCount, 1);
    EXPECT_EQ(scene.labelText(*coin), "Coin (2)") << "not at the pick";
    for (int i = 0; i < 400 && coin->foundCount == 0; ++i)
        ticks(1);
    EXPECT_EQ(scene.labelText(*coin), "Coin (1)");
    EXPECT_FALSE(coin->isComplete());
    coin->elements[1]->pick();
    EXPECT_GT(ticksUntilStruckOut(coin), 0);
    EXPECT_EQ(scene.labelText(*coin), "Coin");
    EXPECT_EQ(coin->alpha, 0);
}

TEST_F(SearchTest, TheStrikeOutCrossesTheLabelAndTheSlotPassesToAWaitingItem) {
    setNumber("#e_override_ho_pick", 3);
    call("ho_do_init");
    ticks(2); // the search's steps run from the scene's third tick on
    HoSceneHo& scene = search();
    scene.shownCount = 4;
    for (size_t i = 0; i < scene.itemList().size(); ++i)
        scene.itemList()[i]->layout(int(i), 4);
    HoSceneHOItem* first = scene.itemList()[0].get();
    HoSceneHOItem* waiting = scene.itemList()[4].get();
    pickAll(first);
    // The delay animation takes 70 ticks; the line then grows 2 a tick to the label's width + 20.
    ESceneElement* object = first->elements[first->elements.count() - 1];
    int ticksToStart = 0;
    while (!(object->hoInfo->picked->hoInfo->strikingOut) && ticksToStart < 200) {
        ticks(1);
        ++ticksToStart;
    }
    EXPECT_EQ(ticksToStart, 70);
    const float width = scene.labelWidth(scene.labelText(*first));
    ASSERT_GT(width, 0);
    const int expected = int(std::ceil((width + 20) / 2));
    EXPECT_EQ(ticksUntilStruckOut(first), expected);
    EXPECT_EQ(scene.itemList()[0].get(), waiting);
    EXPECT_EQ(waiting->index, 0);
    EXPECT_EQ(first->index, 4);
}

TEST_F(SearchTest, FoundAnimationsSwellShrinkAndSweep) {
    call("ho_do_init");
    ticks(2);
    ESceneElement* lamp = element("ho_lamp");
    ESceneElement* picked = element("picked_ho_lamp");
    ASSERT_EQ(lamp->hoInfo->picked, picked);
    HoSceneElementHoInfo& record = *picked->hoInfo;

    // Swell and shrink: 1.3 at tick 40 after the pick, 0.3 at tick 70.
    setNumber("#e_override_ho_pick", 2);
    lamp->pick();
    EXPECT_TRUE(picked->visible);
    ticks(40);
    EXPECT_NEAR(EValue::readNumber(&picked->transform.width), 130, 0.01);
    ticks(30);
    EXPECT_NEAR(EValue::readNumber(&picked->transform.width), 30, 0.01);
    EXPECT_TRUE(record.strikingOut);
    EXPECT_FALSE(picked->visible);

    // The dissolve: after its 70-tick bounce, a 100-wide image is swept in about 100 ticks.
    setNumber("#e_override_ho_pick", 1);
    ESceneElement* cup = element("ho_cup");
    ESceneElement* cupImage = element("picked_ho_cup");
    HoSceneElementHoInfo& cupRecord = *cupImage->hoInfo;
    cup->pick();
    ticks(70);
    EXPECT_EQ(cupRecord.timer, 0);
    EXPECT_TRUE(cupRecord.disappearing);
    int sweepTicks = 0;
    while (cupRecord.disappearing && sweepTicks < 300) {
        ticks(1);
        ++sweepTicks;
        EXPECT_FALSE(std::isnan(cupRecord.sweep));
    }
    EXPECT_NEAR(sweepTicks, 100, 5);
    EXPECT_TRUE(cupRecord.strikingOut);
}

TEST_F(SearchTest, ADissolveWithPhaseZeroStaysFinite) {
    start({}, "hud.ho.disappear_phase=0\n");
    call("ho_do_init");
    ticks(2);
    element("ho_cup")->pick();
    ticks(5);
    const float width = EValue::readNumber(&element("picked_ho_cup")->transform.width);
    EXPECT_FALSE(std::isnan(width));
    EXPECT_NEAR(width, 100 * ((1 + 0.22f) * 0.2f + 1), 0.01);
}

TEST_F(SearchTest, IterationsFollowEachOtherAfterTheDelay) {
    setNumber("#ho_iterations_delay", 50, "ho_steps");
    setNumber("#e_override_ho_pick", 3, "ho_steps");
    call("go", "ho_steps");
    HoSceneHo& scene = search("ho_steps");
    EXPECT_EQ(scene.currentIteration, 1);
    EXPECT_EQ(scene.findVariable("#TOTAL_ITERATIONS")->value->number(), 2);
    EXPECT_EQ(scene.totalItems.number(), 5);
    ASSERT_EQ(scene.itemList().size(), 3u);
    EXPECT_EQ(printed(), (Lines{"iteration 1"}));
    std::vector<HoSceneHOItem*> first;
    for (const auto& listed : scene.itemList())
        first.push_back(listed.get());
    for (HoSceneHOItem* listed : first)
        find(listed, "ho_steps");
    // The finish check of the last strike-out's tick sets the timer; 51 ticks later it starts.
    ticks(50, "ho_steps");
    EXPECT_EQ(scene.currentIteration, 1);
    ticks(1, "ho_steps");
    EXPECT_EQ(scene.currentIteration, 2);
    EXPECT_EQ(printed(), (Lines{"iteration 2"}));
    EXPECT_EQ(scene.itemList().size(), 2u);
    EXPECT_EQ(scene.totalItems.number(), 5);
    EXPECT_TRUE(scene.started);
}

TEST_F(SearchTest, ARiddleEndsOnlyWhenTheRewardIsFound) {
    HoSceneHo& scene = search("ho_steps");
    setNumber("#ho_is_riddle", 1, "ho_steps");
    setText("#reward", "ho_e", "ho_steps");
    setNumber("#e_override_ho_pick", 3, "ho_steps");
    scene.doInit(false, 1, 0, 0);
    ASSERT_EQ(scene.itemList().size(), 4u);
    EXPECT_EQ(scene.findItem("ho_e"), nullptr);
    // Picked at once, the waiting ones strike out as they reach the one slot.
    for (const auto& each : scene.itemList())
        pickAll(each.get());
    for (int i = 0; i < 2000 && !scene.findItem("ho_e"); ++i)
        ticks(1, "ho_steps");
    ASSERT_EQ(scene.itemList().size(), 1u);
    HoSceneHOItem* reward = scene.findItem("ho_e");
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(printed(), (Lines{"riddle"}));
    EXPECT_TRUE(scene.started);
    ticks(10, "ho_steps");
    EXPECT_FALSE(scene.finished);
    ticks(2, "ho_steps");
    reward->elements[0]->pick();
    // The delay, then a strike-out that ends in the tick it starts.
    ticks(69, "ho_steps");
    EXPECT_FALSE(reward->isStruckOut());
    ticks(1, "ho_steps");
    EXPECT_TRUE(reward->isStruckOut());
    EXPECT_TRUE(scene.finished);
}

TEST_F(SearchTest, RandomHelpNeverTakesTheLastOfThreeCandidates) {
    call("ho_do_init", "ho_steps");
    HoSceneHo& scene = search("ho_steps");
    auto candidatesLeft = [&](int keep) {
        for (size_t i = 0; i < scene.itemList().size(); ++i) {
            HoSceneHOItem* listed = scene.itemList()[i].get();
            listed->pickedCount = int(i) < keep ? 0 : listed->elements.count();
            for (ESceneElement* element : listed->elements) {
                element->hoInfo->foundTriggered = element->hoInfo->found = false;
                element->hoInfo->foundIndex = 0;
            }
        }
    };
    struct Case {
        int candidates;
        std::set<int> allowed;
    } cases[] = {{1, {0}}, {2, {0}}, {3, {0, 1}}, {4, {0, 1, 2}}};
    for (const Case& c : cases) {
        std::set<int> taken;
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            KRandom::seedRand(seed);
            candidatesLeft(c.candidates);
            scene.findRandomItem();
            for (size_t i = 0; i < scene.itemList().size(); ++i)
                if (scene.itemList()[i]->elements[0]->hoInfo->foundTriggered)
                    taken.insert(int(i));
        }
        EXPECT_EQ(taken, c.allowed) << c.candidates << " candidates";
    }
}

TEST_F(SearchTest, GetItemAndMembersAnswerScripts) {
    call("ho_do_init", "ho_steps");
    HoSceneHo& scene = search("ho_steps");
    EXPECT_EQ(scene.getItemElement(0), scene.itemList()[0]->elements[0]);
    EXPECT_EQ(scene.getItemElement(5), nullptr);
    EXPECT_EQ(scene.getItemElement(-1), nullptr);
    EXPECT_EQ(scene.getMember("total_items")->number(), 5);
    scene.currentIteration = 3;
    EXPECT_EQ(scene.getMember("current_iteration")->number(), 3);
    EXPECT_NE(scene.getMember(HoEngine::intern("name")), nullptr);
    // The host sees the items through the scene.
    HoSceneHOItem* first = scene.itemList()[0].get();
    EXPECT_TRUE(content->host().isHoItemListed(&scene, first));
    EXPECT_FALSE(content->host().isHoItemListed(&search(), first));
    EXPECT_TRUE(content->host().isHoItemPickable(first));
    float x = 0, y = 0;
    EXPECT_TRUE(content->host().hoItemTextPosition(first, x, y));
    EXPECT_EQ(x, first->x);
}

TEST_F(SearchTest, TheGridHasOneToFourColumnsAndAtMostThreeRowsAroundTheCentre) {
    call("ho_do_init", "ho_steps");
    HoSceneHOItem& probe = *search("ho_steps").itemList()[0];
    struct Case {
        int slots, columns, rows;
        float lastX, lastY;
    } cases[] = {
        {1, 1, 1, 512, 711},
        {4, 2, 2, 512 + 84, 711 - 11.5f},
        {9, 3, 3, 512 + 168, 711 - 23},
        {12, 4, 3, 512 + 252, 711 - 23},
        {16, 4, 3, 512 + 252, 711 - 46}, // a fourth row continues the spacing
    };
    for (const Case& c : cases) {
        int columns = 0, rows = 0;
        HoSceneHOItem::gridOf(c.slots, columns, rows);
        EXPECT_EQ(columns, c.columns) << c.slots;
        EXPECT_EQ(rows, c.rows) << c.slots;
        probe.layout(c.slots - 1, c.slots);
        EXPECT_FLOAT_EQ(probe.x, c.lastX) << c.slots;
        EXPECT_FLOAT_EQ(probe.y, c.lastY) << c.slots;
        EXPECT_EQ(probe.index, c.slots - 1);
    }
}

// What a load must bring back: per item its slot, counts and label; per object its record.
std::vector<std::string> snapshot(HoSceneHo& scene) {
    std::vector<std::string> lines;
    for (const auto& listed : scene.itemList())
        lines.push_back(listed->name + " " + std::to_string(listed->index) + " at " + std::to_string(int(listed->x)) +
                        "," + std::to_string(int(listed->y)) + " " + std::to_string(listed->pickedCount) + "/" +
                        std::to_string(listed->foundCount) + "/" + std::to_string(listed->elements.count()) + " " +
                        scene.labelText(*listed));
    // Records by element name: a found animation's depth change may reorder the scene's elements.
    const size_t itemLines = lines.size();
    for (ESceneElement* element : heldPointers(scene.elements()))
        if (const HoSceneElementHoInfo* record = element->hoInfo)
            lines.push_back(std::string(element->name) + (record->found ? " found " : " ") +
                            std::to_string(record->foundIndex) + (record->strikingOut ? " striking " : " ") +
                            std::to_string(int(record->strikeWidth)) + (record->item ? " listed" : ""));
    std::sort(lines.begin() + std::ptrdiff_t(itemLines), lines.end());
    return lines;
}

class SearchSaveTest : public SearchTest {
protected:
    // Two items found, a third striking out.
    void searchHalfway() {
        setNumber("#e_override_ho_pick", 3);
        call("ho_do_init");
        HoSceneHo& scene = search();
        find(scene.itemList()[1].get());
        find(scene.itemList()[2].get());
        HoSceneHOItem* striking = scene.itemList()[0].get();
        strikingName = striking->name;
        pickAll(striking);
        ticks(75);
        ASSERT_FALSE(striking->isStruckOut());
    }

    // A fresh content set with the same scenes.
    HoSceneHo& restart() {
        start({{"ho_steps", stepsScene()}});
        return search();
    }

    // The content set's save in one form: the binary bytes, or the XML files under profile.
    std::string saveSet(bool xml, const std::string& profile) {
        HoBinaryArchive binary(&content->saveResolver());
        HoXmlArchive written(&content->saveResolver());
        if (xml) {
            written.beginSave(profile);
            content->contentState().serializeContent(written);
            EXPECT_TRUE(written.save());
            return {};
        }
        EXPECT_TRUE(binary.beginWrite());
        EXPECT_TRUE(content->contentState().serializeContentBinary(binary));
        return binary.bytes();
    }

    void loadSet(bool xml, const std::string& profile, const std::string& bytes) {
        HoBinaryArchive in(&content->saveResolver());
        HoXmlArchive read(&content->saveResolver());
        if (xml) {
            ASSERT_TRUE(read.load(profile, false));
            content->contentState().serializeContent(read);
        } else {
            ASSERT_TRUE(in.openReadBytes(bytes));
            ASSERT_TRUE(content->contentState().serializeContentBinary(in));
        }
    }

    std::string strikingName; // of the item striking out
};

TEST_F(SearchSaveTest, ABinarySaveLoadsIntoAFreshSet) {
    searchHalfway();
    const std::vector<std::string> before = snapshot(search());
    HoBinaryArchive out(nullptr);
    ASSERT_TRUE(out.beginWrite());
    ASSERT_TRUE(search().serializeHoBinary(out));
    const std::string bytes = out.bytes();

    HoSceneHo& fresh = restart();
    HoBinaryArchive in(nullptr);
    ASSERT_TRUE(in.openReadBytes(bytes));
    ASSERT_TRUE(fresh.serializeHoBinary(in));
    EXPECT_EQ(snapshot(fresh), before);
    EXPECT_TRUE(fresh.started);
    EXPECT_EQ(fresh.totalItems.number(), 14);
    // The strike-out goes on where it was.
    HoSceneHOItem* again = fresh.findItem(strikingName);
    ASSERT_NE(again, nullptr);
    EXPECT_GT(ticksUntilStruckOut(again), 0);

    // A save that names an element the scene lost still reads the rest in step.
    HoSceneHo& third = restart();
    third.removeElement(third.findElement("ho_owl"));
    HoBinaryArchive partial(nullptr);
    ASSERT_TRUE(partial.openReadBytes(bytes));
    ASSERT_TRUE(third.serializeHoBinary(partial));
    EXPECT_EQ(third.itemList().size(), 13u);
    EXPECT_EQ(third.findItem("ho_owl")->elements.count(), 0);
    EXPECT_EQ(third.findItem("ho_coin")->elements.count(), 2);
    EXPECT_EQ(snapshot(third).size(), before.size() - 1);

    // Cut short: the read fails without harm.
    HoSceneHo& fourth = restart();
    HoBinaryArchive cut(nullptr);
    ASSERT_TRUE(cut.openReadBytes(bytes.substr(0, bytes.size() / 2)));
    EXPECT_FALSE(fourth.serializeHoBinary(cut));
}

// The content set's save carries the search with the scene's own state, in both forms.
TEST_F(SearchSaveTest, TheContentSaveCarriesTheSearch) {
    searchHalfway();
    const std::vector<std::string> before = snapshot(search());
    HoBinaryArchive binary(&content->saveResolver());
    ASSERT_TRUE(binary.beginWrite());
    ASSERT_TRUE(content->contentState().serializeContentBinary(binary));
    const std::string profile = (fixture.folder() / "profile").string();
    HoXmlArchive xml(&content->saveResolver());
    xml.beginSave(profile);
    content->contentState().serializeContent(xml);
    ASSERT_TRUE(xml.save());

    HoSceneHo& fromBinary = restart(); // the old set writes the XML files as it goes
    HoBinaryArchive in(&content->saveResolver());
    ASSERT_TRUE(in.openReadBytes(binary.bytes()));
    ASSERT_TRUE(content->contentState().serializeContentBinary(in));
    EXPECT_EQ(snapshot(fromBinary), before);

    HoSceneHo& fromXml = restart();
    HoXmlArchive read(&content->saveResolver());
    ASSERT_TRUE(read.load(profile, false));
    content->contentState().serializeContent(read);
    EXPECT_EQ(snapshot(fromXml), before);
    EXPECT_EQ(fromXml.totalItems.number(), 14);
    HoSceneHOItem* again = fromXml.findItem(strikingName);
    ASSERT_NE(again, nullptr);
    EXPECT_GT(ticksUntilStruckOut(again), 0);
}

// A list showing fewer names than it has items, saved where ho_found runs (the object just picked)
// and after its strike-out, in each found animation and both forms: a fresh set shows the same
// names in the same places, and the picked one goes on to be struck out.
TEST_F(SearchSaveTest, AShortListComesBackAsItWasShown) {
    for (const int animation : {1, 2, 3}) {
        for (const bool struckOut : {false, true}) {
            for (const bool xml : {false, true}) {
                SCOPED_TRACE(std::string(xml ? "xml" : "binary") +
                             (struckOut ? " after the strike-out" : " in the find") + " animation " +
                             std::to_string(animation));
                restart();
                setNumber("#e_override_ho_pick", float(animation));
                search().doInit(false, 3, 0, 0);
                ASSERT_GT(search().itemList().size(), 3u);
                HoSceneHOItem* picked = search().itemList()[1].get();
                const std::string pickedName = picked->name;
                if (struckOut)
                    find(picked);
                else
                    pickAll(picked);
                const std::vector<std::string> before = snapshot(search());

                const std::string profile = (fixture.folder() / "short").string();
                const std::string bytes = saveSet(xml, profile);
                HoSceneHo& fresh = restart();
                loadSet(xml, profile, bytes);
                EXPECT_EQ(snapshot(fresh), before);
                HoSceneHOItem* again = fresh.findItem(pickedName);
                ASSERT_NE(again, nullptr);
                EXPECT_TRUE(struckOut ? again->isStruckOut() : ticksUntilStruckOut(again) > 0);
            }
        }
    }
}

// A save whose shown count no search has (below none) is damaged: the load tells it once, and
// the list shows the names it holds, where they were; the count as saved is told nothing.
TEST_F(SearchSaveTest, ANegativeShownCountIsToldAndTheListStillShows) {
    for (const bool xml : {false, true}) {
        for (const int32_t saved : {INT32_MIN, -1, 12}) { // 12: the count the search has
            const bool damaged = saved < 0;
            SCOPED_TRACE(std::string(xml ? "xml " : "binary ") + std::to_string(saved));
            restart();
            call("ho_do_init");
            find(search().itemList()[1].get());
            ASSERT_EQ(search().shownCount, 12);
            const std::vector<std::string> before = snapshot(search());
            search().shownCount = saved;
            const std::string profile = (fixture.folder() / "damaged").string();
            const std::string bytes = saveSet(xml, profile);
            HoSceneHo& fresh = restart();
            KLog::clear();
            loadSet(xml, profile, bytes);
            EXPECT_EQ(snapshot(fresh), before);
            EXPECT_EQ(std::count_if(fresh.itemList().begin(), fresh.itemList().end(),
                                    [&fresh](const auto& listed) { return listed->index < fresh.shownCount; }),
                      12);
            const std::string log = KLog::contents();
            EXPECT_EQ(log.find("the save is damaged") != std::string::npos, damaged) << log;
            EXPECT_EQ(log.find("the save is damaged"), log.rfind("the save is damaged")) << log;
            ticks(5);
            EXPECT_EQ(snapshot(fresh), before);
        }
    }
}

// In a lazily loading set the load reads the search's own save where it sets the search up
// (another scene's saved variable names one of its objects) and again with the other scenes:
// the damage is told once for the load, and again for the next load of the same save.
TEST_F(SearchSaveTest, ADamagedCountIsToldOncePerLoad) {
    for (const bool xml : {true, false}) { // binary: a control, read once
        SCOPED_TRACE(xml ? "xml" : "binary");
        const std::string config =
            std::string("lazy_load=1\nstartup=ho_steps\n") + (xml ? "serialization.xml=1\n" : "");
        start({{"ho_steps", stepsScene()}}, config);
        walkToScene(*content, "ho_attic");
        call("ho_do_init");
        search().shownCount = INT32_MIN;
        fixture.runInScene(search(), "set ##seen $ho_coin");
        const std::string name = xml ? "damaged_folder" : "damaged.sav";
        const std::string bytes = saveSet(xml, (fixture.folder() / name).string());
        if (!xml)
            fixture.write(name, bytes);
        content->saveGames().writer().waitIdle();
        start({{"ho_steps", stepsScene()}}, config);
        KLog::clear();
        for (int load = 1; load <= 2; ++load) {
            ASSERT_TRUE(content->loadProfileFile((fixture.folder() / name).string()));
            const std::string log = KLog::contents();
            size_t told = 0;
            for (size_t at = 0; (at = log.find("the save is damaged", at)) != std::string::npos; ++at)
                ++told;
            EXPECT_EQ(told, size_t(load)) << log;
        }
        EXPECT_EQ(search().shownCount, 12);
    }
}

// What a player sees of some items tick by tick: the list's model, and for each of their
// objects and found images whether and how they show.
std::string seen(HoSceneHo& scene, const std::vector<std::string>& itemNames) {
    std::string line;
    for (const std::string& listed : snapshot(scene))
        line += listed + "; ";
    std::vector<ESceneElement*> objects;
    for (const std::string& itemName : itemNames)
        if (const HoSceneHOItem* item = scene.findItem(itemName))
            objects.insert(objects.end(), item->elements.begin(), item->elements.end());
    for (ESceneElement* object : objects) {
        ESceneElement* image = object->hoInfo ? object->hoInfo->picked : nullptr;
        for (ESceneElement* shown : {object, image != object ? image : nullptr}) {
            if (!shown)
                continue;
            const HoSceneElementHoInfo* record = shown->hoInfo;
            line += std::string(shown->name) + (shown->visible ? " shown " : " hidden ") +
                    std::to_string(int(EValue::readNumber(&shown->alpha) * 100)) + (shown->forcedZ ? " in front " : " ") +
                    (record ? std::to_string(record->timer) + " " + std::to_string(int(record->sweepFraction() * 100)) : "") +
                    "; ";
        }
    }
    return line;
}

// A save made where ho_found runs, in each found animation (0: the default) and both forms,
// plays on after the load as it would have gone on without it: the found images (the coin's
// own, the cup's "picked_" one) go on with their animation where it was, in front, and the
// names grey and give their places to the next ones, tick by tick.
TEST_F(SearchSaveTest, AFindSavedWhereHoFoundRunsPlaysOnAsItWouldHave) {
    constexpr int kTicks = 400;
    for (const int animation : {0, 1, 2, 3}) {
        for (const bool xml : {false, true}) {
            SCOPED_TRACE(std::string(xml ? "xml" : "binary") + " animation " + std::to_string(animation));
            restart();
            setNumber("#e_override_ho_pick", float(animation));
            ticks(3);
            search().doInit(false, 12, 0, 0);
            const std::vector<std::string> picked = {"ho_coin", "ho_cup"};
            for (const std::string& name : picked)
                pickAll(item(name.c_str()));

            const std::string profile = (fixture.folder() / ("find" + std::to_string(animation))).string();
            const std::string bytes = saveSet(xml, profile);
            std::vector<std::string> uninterrupted;
            for (int i = 0; i < kTicks; ++i) {
                ticks(1);
                uninterrupted.push_back(seen(search(), picked));
            }
            for (const std::string& name : picked)
                ASSERT_TRUE(item(name.c_str())->isStruckOut()) << name;

            restart();
            setNumber("#e_override_ho_pick", float(animation));
            ticks(3);
            loadSet(xml, profile, bytes);
            for (int i = 0; i < kTicks; ++i) {
                ticks(1);
                ASSERT_EQ(seen(search(), picked), uninterrupted[size_t(i)]) << "tick " << i;
            }
        }
    }
}

TEST_F(SearchSaveTest, AnXmlSaveLoadsIntoAFreshSet) {
    searchHalfway();
    const std::vector<std::string> before = snapshot(search());
    HoXmlArchive out(nullptr);
    out.beginSave((fixture.folder() / "profile").string());
    out.setCurrentNode(out.globalDocument().append_child("Scene"));
    ASSERT_TRUE(search().serializeHoXml(out));
    std::ostringstream text;
    out.globalDocument().save(text);
    EXPECT_NE(text.str().find("<HoInfo name=\"ho_coin\""), std::string::npos);
    testsupport::TempDir packed;
    testsupport::writeFile(packed.path() / "data.xml", text.str());
    std::filesystem::create_directories(fixture.folder() / "profile");
    ASSERT_TRUE(testsupport::zipFolder(packed.path(), fixture.folder() / "profile/global.sav"));

    HoSceneHo& fresh = restart();
    HoXmlArchive in(nullptr);
    ASSERT_TRUE(in.load((fixture.folder() / "profile").string(), false));
    in.setCurrentNode(in.globalDocument().first_child());
    ASSERT_TRUE(fresh.serializeHoXml(in));
    EXPECT_EQ(snapshot(fresh), before);
    EXPECT_EQ(fresh.totalItems.number(), 14);
}

} // namespace
