/*
 * These tests check how the lists in the config files become registered scenes: their names,
 * parents, flags, order and class. Each test writes its files through the fixture before it starts
 * the engine, then reads the running content. The flags are compared as text, one describeScene
 * line per scene, so a missing, extra or reordered scene fails the same comparison as a wrong
 * flag. Classes are compared through creators that tag the scenes they make. The last test instead
 * builds and initialises a second content by hand, beside the one the engine runs.
 */
#include "ContentFixture.h"

#include "Core/App/EContentInfo.h"
#include "Core/App/HoEngine.h"
#include "Core/Base/Names/HoNames.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/Scenes/SceneTypeResolver.h"
#include "SceneObjects/Scene/HoScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The text ends in a newline so that a test can append further settings to it, as the system list
// test does.
const char* const kPaths = "lazy_load=1\n"
                           "scenes.paths.common=common/\nscenes.paths.gameplay=scenes/\n"
                           "scenes.paths.cutscenes=cutscenes/\nscenes.paths.inventory=inventory/\n";

// A scene made by a test creator, which says which class it stands for.
class TaggedScene : public HoScene {
public:
    TaggedScene(HoContent* content, const char* classKey) : HoScene(sceneHostOf(content)), tag(classKey) {}
    std::string tag;
};

// The key is a template argument, so each key gives its own plain function. A function pointer can
// then be registered without captured state and still know which class it speaks for.
template <const char* Key>
std::unique_ptr<HoScene> makeTagged(HoContent* content) {
    return std::make_unique<TaggedScene>(content, Key);
}

// Named arrays are needed because a string literal cannot be a template argument. The same array
// is the registration key, the tag and the expected value, so the three cannot drift apart.
constexpr char kZuma[] = "HoSceneZuma";
constexpr char kUntangle[] = "HoSceneUntangle";
constexpr char kCredits[] = "ESceneCredits";
constexpr char kMatch3[] = "HoScenesMatch3";
constexpr char kHo[] = "HoSceneHo";

// "HoScene" means only that no tagged creator made the scene. A failed lookup gives "none", so it
// shows up as a mismatch and not as a null access.
std::string classOf(HoScene* scene) {
    if (!scene)
        return "none";
    auto* tagged = dynamic_cast<TaggedScene*>(scene);
    return tagged ? tagged->tag : "HoScene";
}

std::vector<std::string> describeAll(HoContent& content) {
    std::vector<std::string> lines;
    for (const auto& scene : content.scenes())
        lines.push_back(describeScene(*scene));
    return lines;
}

} // namespace

// The order of the list matters: a child gets its parent's name as a prefix only if the parent is
// already registered. So hall/ho and room/ho become hall_ho and room_ho, while late/child, listed
// before late, stays "child" and is a top scene. The entry without a slash yields no scene: 19
// entries give 18 scenes, and "game" comes first without being listed.
TEST(ContentRegistration, FlagsParentsAndLazinessFollowTheSceneList) {
    ContentFixture fixture;
    fixture.write("data/content.cfg", "main=c\n");
    fixture.write("data/game.cfg", kPaths);
    fixture.write("data/c/scenes.cfg",
                  "data/c/scenes/hall/hall\n"
                  "data/c/scenes/hall/zz_desk/zz_desk\n"
                  "data/c/scenes/hall/ho/ho\n"
                  "data/c/scenes/hall/mg_clock/mg_clock\n"
                  "data/c/scenes/hall/mho_box/mho_box\n"
                  "data/c/scenes/hall/iho_bag/iho_bag\n"
                  "data/c/scenes/hall/kho_map/kho_map\n"
                  "data/c/scenes/hall/dia_cook/dia_cook\n"
                  "data/c/scenes/hall/window/window\n"
                  "data/c/scenes/room/room\n"
                  "data/c/scenes/room/ho/ho\n"
                  "data/c/scenes/late/child/child\n"
                  "data/c/scenes/late/late\n"
                  "no_slash_here\n"
                  "data/c/scenes/ho_lamp/ho_lamp\n"
                  "data/c/inventory/coin_plus/coin_plus\n"
                  "data/c/cutscenes/intro/intro\n"
                  "data/c/common/particles/particles\n"
                  "data/c/common/hud/hud\n");
    HoContent& content = static_cast<HoContent&>(*fixture.startEngine().current());
    std::vector<std::string> expected = {
        "game - system top",
        "hall - gameplay top lazy",
        "hall_zz_desk <hall gameplay zoom_zone lazy",
        "hall_ho <hall gameplay ho lazy",
        "hall_mg_clock <hall gameplay mini_game lazy",
        "hall_mho_box <hall gameplay zoom_zone ho lazy",
        "hall_iho_bag <hall gameplay iho lazy",
        "hall_kho_map <hall gameplay kho lazy",
        "hall_dia_cook <hall gameplay dia lazy",
        "hall_window <hall gameplay lazy",
        "room - gameplay top lazy",
        "room_ho <room gameplay ho lazy",
        "child - gameplay top lazy", // listed before its parent: none
        "late - gameplay top lazy",
        "ho_lamp - gameplay ho top lazy", // the child rules are for child scenes; the class marks itself
        "coin_plus - zoom_zone plus",
        "intro - gameplay cutscene top lazy",
        "particles - system top",
        "hud - system top",
    };
    EXPECT_EQ(describeAll(content), expected);
    HoScene* hall = content.scenes().findScene("hall");
    ASSERT_NE(hall, nullptr);
    // The property goes by the child's short name, zz_desk, although the scene itself is
    // registered as hall_zz_desk. With false the lookup adds nothing, which is why window, a child
    // with no kind of its own, gives null below.
    ENamedValue* desk = hall->properties.findOrCreate(gameNames().findName("zz_desk"), false);
    ASSERT_NE(desk, nullptr) << "a classified child is a property of its parent";
    EXPECT_EQ(desk->value.asScene(), content.scenes().findScene("hall_zz_desk"));
    EXPECT_EQ(hall->properties.findOrCreate(gameNames().findName("window"), false), nullptr);
    EXPECT_EQ(content.scenes().layers().particles, content.scenes().findScene("particles"));
    EXPECT_EQ(content.scenes().layers().hud, content.scenes().findScene("hud"));
    EXPECT_EQ(content.scenes().layers().pointers, nullptr);
    EXPECT_EQ(content.scenes().findScene("never_interned_scene_name"), nullptr);
}

TEST(ContentRegistration, SystemListAndLazyListOverrideTheFolders) {
    ContentFixture fixture;
    fixture.write("data/content.cfg", "main=c\n");
    std::string scenes = "data/c/common/hud/hud\ndata/c/common/menu/menu\ndata/c/inventory/inventory_plus/inventory_plus\n"
                         "data/c/inventory/key_plus/key_plus\n";
    fixture.write("data/c/scenes.cfg", scenes);

    // Custom system scenes without a list: the common folder stays system.
    fixture.write("data/game.cfg", std::string(kPaths) + "scenes.custom_system_scenes=1\n");
    // The result holds strings, not scenes, so nothing of this first run is used once the engine
    // is started again. Index 0 is "game", so the two listed scenes are at 1 and 2.
    std::vector<std::string> unlisted = describeAll(static_cast<HoContent&>(*fixture.startEngine().current()));
    EXPECT_EQ(unlisted[1], "hud - system top");
    EXPECT_EQ(unlisted[2], "menu - system top");

    // game.cfg stays as written for the first run. With a list that names only hud, menu loses its
    // system flag and becomes lazy, though both lie in the common folder.
    fixture.write("data/systemScenes.cfg", "data/c/common/hud\n");
    fixture.write("data/lazyLoadedScenes.cfg", "key_plus=1\nmenu=2\n");
    HoContent& content = static_cast<HoContent&>(*fixture.startEngine().current());
    std::vector<std::string> expected = {
        "game - system top",
        "hud - system top",
        "menu - top lazy", // custom non-system: loads on activation
        "inventory_plus - zoom_zone plus",
        "key_plus - zoom_zone plus lazy", // the lazy list is applied last
    };
    EXPECT_EQ(describeAll(content), expected);
    EXPECT_TRUE(content.scenes().findScene("menu")->loadsResourcesOnActivation);
    EXPECT_FALSE(content.scenes().findScene("hud")->loadsResourcesOnActivation);
}

TEST(ContentRegistration, TheFactoryChoosesClassesByNameAndTemplate) {
    ContentFixture fixture;
    // The creators must be registered before the engine starts, since the scenes are made during
    // the start. The first pair is spelled out because the element type of the braced list is
    // deduced from it.
    for (auto [key, creator] : {std::pair{kZuma, &makeTagged<kZuma>}, {kUntangle, &makeTagged<kUntangle>},
                                {kCredits, &makeTagged<kCredits>}, {kMatch3, &makeTagged<kMatch3>},
                                {kHo, &makeTagged<kHo>}})
        SceneTypeResolver::registerCreator(key, creator);
    fixture.write("data/content.cfg", "main=c\n");
    fixture.write("data/game.cfg", kPaths);
    // A template row wins over the name: match3_intro would otherwise go by its prefix, as
    // match3_other does. The row Match3_Other differs in case and has no effect on that scene.
    fixture.write("data/templates.cfg", "match3_intro=ESceneCredits\nMatch3_Other=ESceneCredits\nguide=HoSceneStrategyGuide\n"
                                        "weird=NoSuchClass\n");
    fixture.write("data/c/scenes.cfg", "data/c/scenes/zuma/zuma\ndata/c/scenes/zuma_2/zuma_2\n"
                                       "data/c/scenes/mg_untangle/mg_untangle\ndata/c/scenes/mg_untangle_2/mg_untangle_2\n"
                                       "data/c/scenes/match3_intro/match3_intro\ndata/c/scenes/match3_other/match3_other\n"
                                       "data/c/scenes/ho_lamp/ho_lamp\ndata/c/scenes/guide/guide\n"
                                       "data/c/scenes/weird/weird\ndata/c/scenes/iho_bag/iho_bag\n");
    HoContent& content = static_cast<HoContent&>(*fixture.startEngine().current());
    // zuma and mg_untangle must match in full, so their _2 forms get the plain class, while
    // match3_ and ho_ work as prefixes.
    const struct {
        const char* scene;
        const char* made;
    } cases[] = {
        {"zuma", kZuma},         {"zuma_2", "HoScene"},        {"mg_untangle", kUntangle},
        {"mg_untangle_2", "HoScene"}, {"match3_intro", kCredits}, {"match3_other", kMatch3},
        {"ho_lamp", kHo},        {"guide", "HoScene"},         {"weird", "HoScene"},
        {"iho_bag", "HoScene"},  {"game", "HoScene"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classOf(content.scenes().findScene(c.scene)), c.made) << c.scene;
    // The ho flag seen on this scene in the first test is absent, because the tagged class does
    // not set it.
    EXPECT_EQ(describeScene(*content.scenes().findScene("ho_lamp")), "ho_lamp - gameplay top lazy");
    // Registration is static and not tied to the fixture, so each key is reset to keep the tagged
    // creators out of later tests. The checks above are EXPECTs, which let a mismatch still reach
    // this loop.
    for (const char* key : {kZuma, kUntangle, kCredits, kMatch3, kHo})
        SceneTypeResolver::registerCreator(key, nullptr);
}

TEST(ContentRegistration, AGeneratedContentKeepsTheCommonTreesAndItsOwnScenes) {
    ContentFixture fixture;
    fixture.write("data/content.cfg", "main=c\ncommon=shared\n");
    fixture.write("data/game.cfg", kPaths);
    fixture.write("data/c/scenes.cfg", "data/shared/common/hud/hud\ndata/shared/common/hud/bar/bar\n"
                                       "data/c/scenes/hall/hall\ndata/c/scenes/hall/zz_desk/zz_desk\n"
                                       "data/c/scenes/garden/garden\ndata/c/scenes/garden/zz_pond/zz_pond\n"
                                       "data/c/scenes/attic/attic\n");
    HoEngine& engine = fixture.startEngine();
    auto generated = std::make_unique<EGeneratedContentInfo>();
    generated->name = HoEngine::intern("bonus");
    generated->folder = HoEngine::intern("c");
    generated->baseName = HoEngine::intern("main");
    // Naming one child is enough to keep its parent: garden stays with garden_zz_pond, while hall,
    // its desk and attic are dropped. The hud tree stays without being named.
    generated->scenes.append(HoEngine::intern("zz_pond"));
    // The info must be with the engine before the content named "bonus" is initialised, and it is
    // moved from here, so it cannot be used afterwards.
    engine.addGeneratedContent(std::move(generated));
    HoContent bonus(&engine, "c", "bonus");
    bonus.init();
    std::vector<std::string> expected = {
        "game - system top",     "hud - system top", "hud_bar <hud system",
        "garden - gameplay top lazy", "garden_zz_pond <garden gameplay zoom_zone lazy",
    };
    EXPECT_EQ(describeAll(bonus), expected);
}
