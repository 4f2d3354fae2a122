// Script that replaces a search from inside one of the search's own walks: a reset, a new search
// or a load asked from a callback of the search, or from a fade's closure that the search ends.
#include "HoSearchFixture.h"

#include "Core/Saves/HoBinaryArchive.h"
#include "Game/Content/HoContent.h"
#include "Game/HiddenObject/HoSceneHo.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KRandom.h"
#include "Platform/System/KSystem.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Element/HoSceneElementHoInfo.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Where the change is asked.
enum class Where { Init, Iteration, Enable, Remove, Closure };

struct Row {
    const char* name;
    Where where;
    const char* statement;
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

const char* const kReset = "call ho_reset 0 3";
const char* const kDoInit = "call ho_do_init 0 3";
const char* const kLoad = "call &&load_quicksave";

const Row kRows[] = {
    {"InitResets", Where::Init, kReset},
    {"InitStartsAgain", Where::Init, kDoInit},
    {"InitLoads", Where::Init, kLoad},
    {"IterationResets", Where::Iteration, kReset},
    {"IterationStartsAgain", Where::Iteration, kDoInit},
    {"IterationLoads", Where::Iteration, kLoad},
    {"EnableResets", Where::Enable, kReset},
    {"EnableStartsAgain", Where::Enable, kDoInit},
    {"EnableLoads", Where::Enable, kLoad},
    {"RemoveResets", Where::Remove, kReset},
    {"RemoveStartsAgain", Where::Remove, kDoInit},
    {"RemoveLoads", Where::Remove, kLoad},
    {"FadeClosureResets", Where::Closure, kReset},
    {"FadeClosureStartsAgain", Where::Closure, kDoInit},
    {"FadeClosureLoads", Where::Closure, kLoad},
};

// The silhouette scene's script: "change" runs the row's statement once (while #changed is 0)
// and goes on; the callback of the row's place calls it, and every "init_" prints.
std::string script(const Row& row) {
    std::string text = std::string("fun change {\n if #changed == 0 {\n  set #changed 1\n  print changing\n  ") +
                       row.statement +
                       "\n  print changed\n }\n}\n"
                       "fun from_click {\n print changing\n " +
                       row.statement +
                       "\n print changed\n}\n"
                       "fun start_iterations {\n call ho_reset 0 12 0 2\n}\n"
                       "fun fade_then_change {\n fadein_fx ho_i01 1 {\n  call change\n }\n}\n";
    const char* const items[] = {"i01", "i02", "i03", "i04", "i05", "i06", "i07", "i08", "i09", "i10", "i11", "c"};
    for (const char* item : items)
        text += std::string("fun init_ho_") + item + " {\n" + (row.where == Where::Init ? " call change\n" : "") +
                " print init " + item + "\n}\n";
    if (row.where == Where::Iteration)
        text += "fun ho_init_iteration %i {\n call change\n}\n";
    if (row.where == Where::Enable)
        text += "fun e_on_enable_ho_item %name {\n call change\n}\n";
    if (row.where == Where::Remove)
        text += "fun e_on_remove_sil_ho_item %name {\n call change\n}\n";
    return text;
}

// What does not hold together in the search: each listed item's objects name it, an object
// names only a listed item, the strip shows only listed items. Empty when all holds.
std::string brokenLinks(HoSceneHo& scene) {
    std::set<const HoSceneHOItem*> listed;
    for (const auto& item : scene.itemList())
        listed.insert(item.get());
    for (const auto& item : scene.itemList())
        for (ESceneElement* object : item->elements)
            if (!object->hoInfo || object->hoInfo->item != item.get())
                return std::string(object->name) + " does not name its item " + item->name;
    for (int at = 0; at < scene.elements().count(); ++at) {
        const ESceneElement* element = scene.elements()[at].get();
        if (element->hoInfo && element->hoInfo->item && !listed.count(element->hoInfo->item))
            return std::string(element->name) + " names an item the list lacks";
    }
    for (const HoSceneHOItem* item : scene.silhouetteStrip())
        if (!listed.count(item))
            return "the strip shows an item the list lacks";
    return {};
}

std::vector<std::string> names(HoSceneHo& scene) {
    std::vector<std::string> list;
    for (const auto& item : scene.itemList())
        list.push_back(item->name);
    return list;
}

class SearchChangedInItsWalk : public HoSearchFixture, public ::testing::WithParamInterface<Row> {
protected:
    // A silhouette search under way, its quick save written, the change not yet armed.
    void begin() {
        KRandom::seed(5);
        KRandom::seedRand(5);
        fixture.write("data/c/scenes/ho_sil/ho_sil.script", script(GetParam()));
        ASSERT_FALSE(KSystem::makeStateFolder("Company", "SearchWalkTest").empty()); // for the quick save
        startSilhouettes();
        scene().loadResources();
        setNumber("#changed", 1, "ho_sil");
        setNumber("#e_override_ho_pick", 3, "ho_sil");
        call("ho_do_init", "ho_sil");
        setNumber("#ho_is_siluete", 1, "ho_sil");
        ticks(3, "ho_sil");
        ASSERT_EQ(scene().silhouetteStrip().count(), 5);
        saved = names(scene());
        HoBinaryArchive archive(&content->saveResolver());
        ASSERT_TRUE(archive.beginWrite());
        ASSERT_TRUE(content->contentState().serializeContentBinary(archive));
        ASSERT_TRUE(archive.openWrite(content->profiles().profileFiles().quicksavePath()));
        ASSERT_TRUE(archive.close());
        printed();
    }
    HoSceneHo& scene() { return search("ho_sil"); }

    // The row's place runs its callback with the change armed.
    void changeInTheWalk() {
        setNumber("#changed", 0, "ho_sil");
        switch (GetParam().where) {
        case Where::Init:
            call("ho_reset", "ho_sil");
            break;
        case Where::Iteration:
            call("start_iterations", "ho_sil");
            break;
        case Where::Enable:
            call("ho_reset", "ho_sil");
            ticks(3, "ho_sil");
            break;
        case Where::Remove: {
            pickAll(scene().silhouetteStrip()[0]);
            for (int i = 0; i < 1000 && scene().findVariable("#changed")->value->number() == 0; ++i)
                ticks(1, "ho_sil");
            break;
        }
        case Where::Closure:
            call("fade_then_change", "ho_sil");
            call("ho_reset", "ho_sil");
            break;
        }
    }

    // The search is the one the statement made, whole, and lives on. restOfInit: the "init_"
    // function that asked prints after the change.
    void expectTheNewSearch(bool restOfInit) {
        const std::vector<std::string> lines = printed();
        const auto changing = std::find(lines.begin(), lines.end(), "changing");
        ASSERT_NE(changing, lines.end());
        EXPECT_NE(std::find(changing, lines.end(), "changed"), lines.end()) << "the rest of the block runs";
        const bool load = GetParam().statement == kLoad;
        const size_t inits = size_t(
            std::count_if(changing, lines.end(), [](const std::string& line) { return line.rfind("init ", 0) == 0; }));
        // Each item of the new search is set up once; no item of the replaced one after the change.
        EXPECT_EQ(inits, (load ? 0 : scene().itemList().size()) + (restOfInit ? 1 : 0));
        if (load) {
            EXPECT_EQ(names(scene()), saved);
            EXPECT_EQ(scene().shownCount, 12);
        } else {
            EXPECT_EQ(scene().shownCount, 3);
            EXPECT_EQ(scene().findVariable("#NUM_OBJECTS")->value->number(), 3);
        }
        EXPECT_EQ(brokenLinks(scene()), "");
        ticks(200, "ho_sil");
        EXPECT_EQ(brokenLinks(scene()), "");
    }

    std::vector<std::string> saved;
};

TEST_P(SearchChangedInItsWalk, TakesEffectAtOnceAndTheReplacedSearchsWalkStops) {
    begin();
    changeInTheWalk();
    ASSERT_EQ(scene().findVariable("#changed")->value->number(), 1) << "the callback ran";
    expectTheNewSearch(GetParam().where == Where::Init);
}

TEST_P(SearchChangedInItsWalk, TheSameFromAClickIsTheControl) {
    begin();
    call("from_click", "ho_sil");
    expectTheNewSearch(false);
}

INSTANTIATE_TEST_SUITE_P(SearchCallbacks, SearchChangedInItsWalk, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// An "init_" function that resets the search every time starts a search inside each search: the
// call depth limit ends it (reported), and the innermost search stands whole.
TEST_F(HoSearchFixture, AnInitThatAlwaysResetsEndsAtTheCallDepthLimit) {
    fixture.write("data/c/scenes/ho_sil/ho_sil.script", "fun init_ho_i01 {\n call ho_reset 0 3\n}\n");
    startSilhouettes();
    KLog::clear();
    call("ho_do_init", "ho_sil");
    EXPECT_NE(KLog::contents().find("Call depth limit reached"), std::string::npos);
    HoSceneHo& scene = search("ho_sil");
    EXPECT_EQ(brokenLinks(scene), "");
    EXPECT_EQ(scene.shownCount, 3);
    ticks(5, "ho_sil");
    EXPECT_EQ(brokenLinks(scene), "");
}

} // namespace

namespace {

// A load read back into a search while a fade the load cuts short runs: the fade's block
// replaces the search (a reset, or a second load) in the middle of the load's relinking. A
// search of three objects "ho_a" (with its found image "picked_ho_a"), "ho_b" and "ho_c".
struct FadeRow {
    const char* name;
    const char* block; // the fade's block
    bool fadeEndsFirst; // the control: the fade has ended before the load
};

void PrintTo(const FadeRow& row, std::ostream* out) {
    *out << row.name;
}

const FadeRow kFadeRows[] = {
    {"ResetUnderTheLoad", "call ho_reset 0 3", false},
    {"ResetBeforeTheLoad", "call ho_reset 0 3", true},
    {"LoadUnderTheLoad", "call &&load_quicksave", false},
    {"LoadBeforeTheLoad", "call &&load_quicksave", true},
};

std::string threeObjects() {
    std::string text;
    int x = 20;
    for (const char* name : {"ho_a", "picked_ho_a", "ho_b", "ho_c"}) {
        text += std::string("O ") + name + "\nW 40\nH 20\nX 1\nK 0 " + std::to_string(x) + "\nY 1\nK 0 100\n";
        x += 60;
    }
    return text;
}

class LoadUnderAFade : public HoSearchFixture, public ::testing::WithParamInterface<FadeRow> {};

TEST_P(LoadUnderAFade, LeavesOneWholeSearchWhoseObjectsAreAllFound) {
    fixture.write("data/c/scenes/ho_fade/ho_fade.script",
                  std::string("fun arm {\n fadein $picked_ho_a 0.2 {\n  ") + GetParam().block +
                      "\n }\n}\nfun load {\n call &&load_quicksave\n}\n");
    start({{"ho_fade", threeObjects()}});
    ASSERT_FALSE(KSystem::makeStateFolder("Company", "SearchFadeTest").empty());
    HoSceneHo& scene = search("ho_fade");
    scene.loadResources();
    call("ho_do_init", "ho_fade");
    ticks(3, "ho_fade");
    ASSERT_EQ(scene.itemList().size(), 3u);
    HoBinaryArchive archive(&content->saveResolver());
    ASSERT_TRUE(archive.beginWrite());
    ASSERT_TRUE(content->contentState().serializeContentBinary(archive));
    ASSERT_TRUE(archive.openWrite(content->profiles().profileFiles().quicksavePath()));
    ASSERT_TRUE(archive.close());

    call("arm", "ho_fade");
    ASSERT_TRUE(element("picked_ho_a", "ho_fade")->fadeRunning);
    if (GetParam().fadeEndsFirst)
        ticks(40, "ho_fade");
    // Asked from outside the search's own code, as from the game scene's "on always".
    call("load", "ho_fade");
    EXPECT_EQ(brokenLinks(scene), "");
    ticks(3, "ho_fade");
    EXPECT_EQ(brokenLinks(scene), "");
    ASSERT_EQ(scene.itemList().size(), 3u);
    for (const char* name : {"ho_a", "ho_b", "ho_c"}) {
        HoSceneHOItem* found = item(name, "ho_fade");
        ASSERT_NE(found, nullptr) << name;
        pickAll(found);
        EXPECT_GT(ticksUntilStruckOut(found, 1000, "ho_fade"), 0) << name;
    }
    ticks(3, "ho_fade");
    EXPECT_TRUE(scene.finished);
}

INSTANTIATE_TEST_SUITE_P(SearchCallbacks, LoadUnderAFade, ::testing::ValuesIn(kFadeRows),
                         [](const ::testing::TestParamInfo<FadeRow>& info) { return std::string(info.param.name); });

} // namespace
