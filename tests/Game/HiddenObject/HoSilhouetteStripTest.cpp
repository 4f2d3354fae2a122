/*
 * Checks how the silhouette strip of a search fills, empties, moves and gives way to the list of
 * names. Each test starts the twelve-item scene with fixed random seeds, lets the strip settle for
 * three ticks, then picks objects and counts ticks until the expected change. The expected strips
 * are ranges of the search's item list, since the strip takes its items in list order. Waiting
 * loops have an upper limit, so a change that does not come fails the test instead of hanging it.
 */
#include "HoSearchFixture.h"

#include "Core/App/HoEngine.h"
#include "Game/HiddenObject/HoSceneHo.h"
#include "Platform/System/KRandom.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Element/HoSceneElementHoInfo.h"
#include "Script/Runtime/HoScriptContext.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class SilhouetteTest : public HoSearchFixture {
protected:
    void begin(const std::string& config = "", bool withoutSilhouette = false) {
        // Both random sources are seeded, so that the search is made up the same way on each run.
        KRandom::seed(3);
        KRandom::seedRand(3);
        startSilhouettes(config, withoutSilhouette);
        scene().loadResources();
        setNumber("#e_override_ho_pick", 3, "ho_sil");
        call("ho_do_init", "ho_sil");
        // The switch is set once the search has started, and the ticks after it give the scene
        // time to answer: it either fills the strip or, when a silhouette is missing, sets the
        // switch back.
        setNumber("#ho_is_siluete", 1, "ho_sil");
        ticks(3, "ho_sil");
    }
    HoSceneHo& scene() { return search("ho_sil"); }
    bool inStrip(const char* name) {
        const std::vector<std::string> names = strip();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    std::vector<std::string> strip() {
        std::vector<std::string> names;
        for (HoSceneHOItem* item : scene().silhouetteStrip())
            names.push_back(item->name);
        return names;
    }
    // Names of the items from "from" up to but not including "to": 0 and 5 give the first five.
    // The range must lie within the list.
    std::vector<std::string> listed(size_t from, size_t to) {
        std::vector<std::string> names;
        for (size_t i = from; i < to; ++i)
            names.push_back(scene().itemList()[i]->name);
        return names;
    }
    void strikeOut(HoSceneHOItem* item) {
        pickAll(item);
        ASSERT_GT(ticksUntilStruckOut(item, 1000, "ho_sil"), 0) << item->name;
    }
};

TEST_F(SilhouetteTest, PagesOfFiveFollowOnlyOnceTheStripIsEmptyAndTheDelayHasPassed) {
    begin();
    ASSERT_EQ(scene().itemList().size(), 12u);
    setNumber("#ho_next_slot_delay", 50, "ho_sil");
    EXPECT_TRUE(scene().silhouetteMode);
    EXPECT_EQ(strip(), listed(0, 5));
    // Items waiting outside the strip cannot be found.
    EXPECT_FALSE(scene().itemList()[7]->enabled);
    EXPECT_TRUE(scene().itemList()[0]->enabled);

    // A copy is needed because items leave the strip while the loop strikes them out.
    std::vector<HoSceneHOItem*> page(scene().silhouetteStrip().begin(), scene().silhouetteStrip().end());
    // Stops one short of the end: four of the five go, and the last one holds the page.
    for (size_t i = 0; i + 1 < page.size(); ++i)
        strikeOut(page[i]);
    ticks(1, "ho_sil");
    EXPECT_EQ(strip().size(), 1u) << "the page stays until its last item has gone";
    strikeOut(page.back());
    ticks(1, "ho_sil");
    ASSERT_TRUE(strip().empty());
    int waited = 0;
    while (strip().empty() && waited < 200) {
        ticks(1, "ho_sil");
        ++waited;
    }
    // The delay is 50 ticks; the two ticks of slack allow for where in a tick the counting starts
    // and ends.
    EXPECT_GE(waited, 50);
    EXPECT_LE(waited, 52);
    EXPECT_EQ(strip(), listed(5, 10));
}

TEST_F(SilhouetteTest, AThresholdOfTwoRefillsOnlyWhenTwoCellsAreFree) {
    begin("hud.inventory_ho.sil_refresh_after=2\n");
    EXPECT_EQ(strip(), listed(0, 5));
    HoSceneHOItem* first = scene().silhouetteStrip()[0];
    HoSceneHOItem* second = scene().silhouetteStrip()[1];
    strikeOut(first);
    ticks(2, "ho_sil");
    EXPECT_EQ(strip().size(), 4u);
    strikeOut(second);
    ticks(2, "ho_sil");
    // Items 0 and 1 are gone, 2 to 4 move up, and 5 and 6 join behind them, which makes five
    // again.
    std::vector<std::string> expected = listed(2, 7);
    EXPECT_EQ(strip(), expected);

    // A negative threshold from the scene counts as pages.
    setNumber("#sil_refresh_after", -3, "ho_sil");
    strikeOut(scene().silhouetteStrip()[0]);
    ticks(2, "ho_sil");
    EXPECT_EQ(strip().size(), 4u);
}

TEST_F(SilhouetteTest, AnItemOfThreeObjectsCountsUpThenCrumblesAndLeaves) {
    // Twelve cells show the whole list at once, so "ho_c" is in the strip wherever the list puts
    // it.
    begin("hud.inventory_ho.sil_visible_items=12\n");
    HoSceneHOItem* item = this->item("ho_c", "ho_sil");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(inStrip("ho_c"));
    std::vector<std::string> counters{HoSceneHo::silhouetteCounter(*item)};
    for (ESceneElement* object : item->elements) {
        object->pick();
        // A pick is counted as found only some ticks later. Waiting for each one before the next
        // pick lets every step of the counter be seen.
        for (int i = 0; i < 1000 && item->foundCount < item->pickedCount; ++i)
            ticks(1, "ho_sil");
        counters.push_back(HoSceneHo::silhouetteCounter(*item));
    }
    EXPECT_EQ(counters, (std::vector<std::string>{"0/3", "1/3", "2/3", "3/3"}));
    EXPECT_EQ(HoSceneHo::silhouetteCounter(*this->item("ho_i01", "ho_sil")), "");
    // It crumbles for 1.5 s, then leaves the strip.
    int crumbling = 0;
    while (inStrip("ho_c") && crumbling < 1000) {
        ticks(1, "ho_sil");
        ++crumbling;
    }
    // 150 ticks for 1.5 s, at 100 ticks a second.
    EXPECT_NEAR(crumbling, 150, 3);
    EXPECT_GT(item->pulseCount, 140);
    EXPECT_FALSE(item->silhouette->visible) << "the sand drew it";
}

TEST_F(SilhouetteTest, SilhouettesSlideAtTheConfiguredSpeedButNeverBelowATenth) {
    for (const auto& [speed, expected] : {std::pair{"4", 4.0f}, std::pair{"0", 0.1f}}) {
        // Each pass starts the engine again, so the item has to be fetched anew and no pointer may
        // be kept from the pass before.
        begin(std::string("hud.inventory_ho.scroll_speed=") + speed + "\n");
        // The fifth silhouette must still be sliding after the three ticks of the start, or there
        // would be no step to measure.
        HoSceneHOItem* item = scene().silhouetteStrip()[4];
        const float before = item->x;
        ticks(1, "ho_sil");
        EXPECT_NEAR(std::fabs(item->x - before), expected, 1e-4) << speed;
        EXPECT_EQ(EValue::readNumber(&item->silhouette->x), item->x);
        EXPECT_EQ(item->y, 512);
    }
}

TEST_F(SilhouetteTest, ASilhouettePulsesUpToAbout1point17EveryThirtyFiveTicks) {
    begin("hud.ho.disappear_type=1\nhud.inventory_ho.scroll_speed=10000\n");
    setNumber("#e_override_ho_pick", 0, "ho_sil");
    HoSceneHOItem* item = scene().silhouetteStrip()[0];
    ticks(2, "ho_sil");
    // The width is taken before the pick, so that the factors compare the pulse with the
    // silhouette at rest.
    const float base = EValue::readNumber(&item->silhouette->transform.width);
    item->elements[0]->pick();
    std::vector<float> factors;
    for (int i = 0; i < 70; ++i) {
        ticks(1, "ho_sil");
        factors.push_back(EValue::readNumber(&item->silhouette->transform.width) / base);
    }
    const float peak = *std::max_element(factors.begin(), factors.end());
    EXPECT_NEAR(peak, 1.169f, 0.003f);
    // The 70 samples hold two periods: sample 0 is compared with 35, and so on up to 34 with 69.
    for (size_t i = 0; i + 35 < factors.size(); ++i)
        EXPECT_NEAR(factors[i], factors[i + 35], 1e-4) << i;
}

TEST_F(SilhouetteTest, AnItemWithoutSilhouetteBringsTheNameListBack) {
    begin("", true);
    // The start set this to 1; the scene itself has put it back to 0 because "sil_i05" is missing.
    EXPECT_EQ(scene().findVariable("#ho_is_siluete")->value->number(), 0);
    EXPECT_FALSE(scene().silhouetteMode);
    EXPECT_TRUE(strip().empty());
    // With the strip in use, items outside it are disabled. The list of names has no such waiting
    // items, so all can be found.
    for (const auto& item : scene().itemList())
        EXPECT_TRUE(item->enabled) << item->name;
}

} // namespace
