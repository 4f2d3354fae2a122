/*
 * Turns two tables into playable mini-game boards: one holds the look and set-up lines of each
 * scene, the other the events, resets and loans of each game, and the scene name joins them. From
 * the first come the text of a scene file, its init lines and its pictures, all under the staged
 * game folder, so the game has to be staged before the pictures are written. A replay bot then
 * plays a board by pointer gestures while the content set ticks. Both tables are built on first
 * use and then stay unchanged, which lets the rest hand out plain pointers into them.
 */
#include "FuzzBoardScenes.h"
#include "FuzzGameFolder.h"
#include "PointerFixture.h"

#include "MiniGameBot.h"
#include "MiniGameBots.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoInputState.h"
#include "Game/Content/HoContent.h"
#include "SceneObjects/Scene/HoScene.h"

#include <memory>

namespace fuzz {

namespace {

// One element of a scene file. Its name also serves as the script's "$name" and, when pictured, as
// the picture's file name, so renaming one means changing the set-up lines, loans and events that
// spell it.
struct BoardElement {
    const char* name;
    // When set, the record names a picture and writeBoardFiles makes it; otherwise the element has
    // a size and place only, like a table or a gun.
    bool pictured;
    int width, height, x, y;
    const char* extra; // more records of the scene file
    bool hidden;       // a template the board draws copies of
};

// Holds bare pointers, so the strings given to it must live as long as the table in layouts().
struct BoardLayout {
    const char* scene;
    std::vector<BoardElement> elements;
    const char* setup; // init lines after the templates are hidden
};

// Match-3: a 5 x 5 board whose top row refills, four plain kinds.
std::string match3Setup() {
    std::string text = " set &props.table $table\n set &props.cols 5\n set &props.rows 5\n set &props.movingSpeed 8\n";
    // Each kind k writes a figure "&kind<k>" coloured k + 1, so kind 3 has colour 4, and lists it
    // at #figures[k].
    for (int kind = 0; kind < 4; ++kind) {
        const std::string k = std::to_string(kind), of = " set &kind" + k;
        text += of + ".background $k" + k + "\n" + of + ".foreground 0\n" + of + ".color " + std::to_string(kind + 1) +
                "\n" + of + ".type 0\n" + of + ".drop_chance 80\n set #figures[" + k + "] &kind" + k + "\n";
        // Two fields per kind: "&f3_0" has type 0 and "&f3_1" has type 1, both holding figure 3.
        // The deal below picks between them by row.
        for (int spawner = 0; spawner < 2; ++spawner) {
            const std::string field = " set &f" + k + "_" + std::to_string(spawner);
            text += field + ".figure " + k + "\n" + field + ".bottom -1\n" + field + ".top -1\n" + field + ".type " +
                    std::to_string(spawner) + "\n";
        }
    }
    // No line stands, and 20 swaps make one: the bot has a move from the start.
    const char* const deal = "33231"
                             "02322"
                             "21223"
                             "02232"
                             "30022";
    // The digit of a cell is its kind, counted along the rows, and the first five cells take the
    // type 1 field. Cell 0 is '3' and becomes "&f3_1"; cell 5 is '0' and becomes "&f0_0".
    for (int cell = 0; cell < 25; ++cell)
        text += " set #fields[" + std::to_string(cell) + "] &f" + deal[cell] + (cell < 5 ? "_1\n" : "_0\n");
    // The arrays are handed to &props once they are full, and &props to the board once it is
    // complete, so no part is passed on half filled.
    return text + " set &props.figures #figures\n set &props.fields #fields\n set &props.effectSelection 0\n"
                  " set &props.created 1\n set #mg_match3Properties &props\n";
}

// Made once, in the order in which layoutOf searches; the first entry is also its fallback.
const std::vector<BoardLayout>& layouts() {
    static const std::vector<BoardLayout> made = [] {
        // Static because the layout keeps match3.c_str(): a local string would be gone when the
        // lambda returns and leave the pointer dangling.
        static const std::string match3 = match3Setup();
        std::vector<BoardLayout> list;
        list.push_back({"match3_x",
                        {{"table", false, 100, 100, 160, 110, "", false},
                         {"k0", true, 16, 16, 300, 10, "", true},
                         {"k1", true, 16, 16, 300, 30, "", true},
                         {"k2", true, 16, 16, 300, 50, "", true},
                         {"k3", true, 16, 16, 300, 70, "", true}},
                        match3.c_str()});
        // Needs no set-up lines of its own, so its init block is just the hide lines of the seven
        // templates.
        list.push_back({"gems",
                        {{"match3", false, 216, 216, 160, 112, "", false}, // cells wider than a drag must go
                         {"figure_00", true, 10, 10, 300, 10, "", true},
                         {"figure_01", true, 10, 10, 300, 30, "", true},
                         {"figure_02", true, 10, 10, 300, 50, "", true},
                         {"figure_03", true, 10, 10, 300, 70, "", true},
                         {"figure_04", true, 10, 10, 300, 90, "", true},
                         {"selected_figure", true, 12, 12, 300, 110, "", true},
                         {"hint_figure", true, 12, 12, 300, 130, "", true}},
                        ""});
        // The chain's points run left to right, (10, 120), (160, 60), (310, 120), and the set-up
        // lists them in that order. The three ball templates may share one place, since they are
        // hidden.
        list.push_back({"zuma",
                        {{"b0", true, 20, 20, 300, 10, "", true},
                         {"b1", true, 20, 20, 300, 10, "", true},
                         {"b2", true, 20, 20, 300, 10, "", true},
                         {"p0", false, 4, 4, 10, 120, "", false},
                         {"p1", true, 12, 12, 160, 60, "", false},
                         {"p2", false, 4, 4, 310, 120, "", false},
                         {"gun", false, 10, 10, 160, 220, "", false},
                         {"render", true, 4, 4, 160, 120, "Z 1\nK 0 50\n", false},
                         {"place_00", false, 20, 20, 140, 230, "", false},
                         {"place_01", false, 20, 20, 180, 230, "", false},
                         {"bomb", true, 20, 20, 300, 30, "", true},
                         {"slow", true, 20, 20, 300, 50, "", true}},
                        " set #zuma_main_points[0] $p0\n set #zuma_main_points[1] $p1\n set #zuma_main_points[2] $p2\n"
                        " set $ball[0] $b0\n set $ball[1] $b1\n set $ball[2] $b2\n set #zuma_enable 1\n"
                        ""});
        // The bomb is bubble 3 here, and the "%colour == 3" condition in boardGames() relies on
        // that index: move one and the other must follow.
        list.push_back({"bubbleshooter",
                        {{"b0", true, 20, 20, 300, 10, "", true},
                         {"b1", true, 20, 20, 300, 30, "", true},
                         {"b2", true, 20, 20, 300, 50, "", true},
                         // A bomb: no random row holds one, the gun loads it by its chance.
                         {"bomb", true, 20, 20, 300, 70, "", true},
                         // The gun inside the table: a shot that starts below it ends at once.
                         {"table", false, 200, 224, 160, 116, "", false},
                         {"render", true, 4, 4, 60, 60, "Z 1\nK 0 50\n", false},
                         {"gun", false, 20, 20, 160, 215, "", false},
                         {"place_00", false, 20, 20, 0, 0, "P gun\nF 110000000\n", false},
                         {"place_01", false, 20, 20, 200, 225, "", false}},
                        " set $bubble[0] $b0\n set $bubble[1] $b1\n set $bubble[2] $b2\n set $bubble[3] $bomb\n"
                        " set $bomb.bomb 1\n set $bomb.chance 25\n set #_table $table\n"
                        " set #e_start_with_random_rows 4\n"});
        list.push_back({"tiles",
                        {{"table", true, 280, 180, 160, 110, "Z 1\nK 0 50\n", false},
                         {"mj_normal_01", true, 40, 50, 300, 10, "", true},
                         {"mj_normal_02", true, 40, 50, 300, 10, "", true},
                         {"mj_normal_03", true, 40, 50, 300, 10, "", true},
                         {"mj_special_01", true, 40, 50, 300, 10, "", true},
                         {"mj_special_02", true, 40, 50, 300, 10, "", true}},
                        " set #e_x_offset 4\n set #e_y_offset 4\n"});
        return list;
    }();
    return made;
}

// Compares the text, not the pointers, as the two tables hold separate literals. A scene name
// without a layout gets the first one, match3_x, so a new game needs an entry in both tables.
const BoardLayout& layoutOf(const BoardGame& game) {
    for (const BoardLayout& layout : layouts())
        if (std::string(layout.scene) == game.scene)
            return layout;
    return layouts()[0];
}

// Parameter lists shared by several events; an alsoWhen condition may use only names from its
// event's list.
const char* const kMatch3Figure = "%type %kind %x %y %column %row";
const char* const kBall = "%kind %colour %x %y";
const char* const kBubble = "%colour %x %y";

} // namespace

std::string BoardGame::sceneFile(const std::string& leftOut) const {
    std::string text;
    for (const BoardElement& element : layoutOf(*this).elements) {
        if (leftOut == element.name)
            continue;
        const std::string name = element.name;
        text += "O " + name + (element.pictured ? ":" + name + ".png\nI " + name + ".png" : "") + "\nW " +
                std::to_string(element.width) + "\nH " + std::to_string(element.height) + "\nX 1\nK 0 " +
                std::to_string(element.x) + "\nY 1\nK 0 " + std::to_string(element.y) + "\n" + element.extra;
    }
    return text;
}

// A template that sceneFile leaves out loses its hide line too, so pass both the same leftOut.
// Leaving out an element that is not hidden, such as "render", changes nothing here.
std::string BoardGame::setup(const std::string& leftOut) const {
    const BoardLayout& layout = layoutOf(*this);
    std::string text;
    for (const BoardElement& element : layout.elements)
        if (element.hidden && leftOut != element.name)
            text += std::string(" hide $") + element.name + "\n";
    return text + layout.setup;
}

// Lists hidden templates as well and takes no account of a loan. The pointers are to string
// literals, so they outlive the vector.
std::vector<const char*> BoardGame::elementNames() const {
    std::vector<const char*> names;
    for (const BoardElement& element : layoutOf(*this).elements)
        names.push_back(element.name);
    return names;
}

// A path newly used in boardGames() has to be added here as well. "blast" comes in only as a
// second step, through also.
const std::vector<const char*>& boardPaths() {
    static const std::vector<const char*> paths = {"select", "swap", "fire",   "stick",
                                                   "match",  "drop", "finish", "blast"};
    return paths;
}

// The scene name finds the layout and the bot name finds the player, and they can differ: "zuma"
// is played by "ballchain". In gems, the fixed lines of e_m3_on_idle_reset set #board, which the
// "reset #board" statement then uses. Each loan either takes an element's place or has lines that
// use "#lent", not both.
const std::vector<BoardGame>& boardGames() {
    constexpr BoardGame::Source player = BoardGame::kPlayer, board = BoardGame::kBoard;
    static const std::vector<BoardGame> games = {
        {"match3_x",
         "match3",
         {{"onSelected", kMatch3Figure, "", player, "select"},
          {"onClick", kMatch3Figure, "", player, nullptr},
          {"onStartDestroying", kMatch3Figure, "", player, "match"},
          {"onDestroyed", kMatch3Figure, "", player, nullptr},
          {"onDroped", kMatch3Figure, "", board, "drop"},
          {"onMove", "", "", player, "swap"},
          {"onResetFigures", "", "", board, nullptr}},
         {"call match3_reset", "call match3_skipTutorial", "call match3_changeFigure 2 0 1 1"},
         {{"", "set &kind0.background #lent"}, {"", "set &kind1.foreground #lent"}},
         {}},
        {"gems",
         "gems",
         {{"e_m3_on_idle_reset", "%board", " set %board.drop_speed 6\n set #board %board\n", board, nullptr},
          {"e_m3_on_select", "%board %figure", "", player, "select"},
          {"e_m3_on_diselect", "%board %figure", "", player, nullptr},
          {"e_m3_on_drag", "%board %figure %direction", "", player, nullptr},
          {"e_m3_on_mix", "%board %figure %other", "", player, "swap"},
          {"e_m3_on_match", "%board %line %other %swapped", "", board, "match"},
          {"e_m3_on_drop", "%board %figure", "", board, "drop"},
          {"e_m3_on_drop_to_border", "%board %figure", "", board, nullptr},
          {"e_m3_on_spawn", "%board %figure %slot", "", board, nullptr},
          {"e_m3_on_arrow_needed", "%board", "", board, nullptr}},
         {"deal_board match3", "drop_side match3 3", "reset #board"},
         {{"figure_00", ""}, {"selected_figure", ""}, {"hint_figure", ""}},
         {}},
        {"zuma",
         "ballchain",
         {{"onGunFired", kBall, "", player, "fire"},
          {"onHit", kBall, "", player, "stick"},
          {"onDestroyed", kBall, "", player, "match"},
          {"onBallReachedEnd", kBall, "", board, "finish"},
          {"have_special", "%special", "", board, nullptr}},
         {"call zuma_reset", "call swap_bullets"},
         {{"render", ""}, {"", "set $ball[0] #lent"}, {"", "set #zuma_destroying_particle #lent"}},
         {}},
        {"bubbleshooter",
         "bubbles",
         {{"onGunFired", kBubble, "", player, "fire"},
          {"onGunAddFigure", kBubble, "", board, nullptr},
          {"onGunChangeFigure", "", "", board, nullptr},
          {"onBulletHit", kBubble, "", player, "stick"},
          {"onBulletWallHit", kBubble, "", player, nullptr},
          {"onDestroyed", kBubble, "", player, "match", "blast", "%colour == 3"}, // the bomb pops with its blast
          {"onBubbleDrop", kBubble, "", player, "drop"},
          {"onBubbleDroped", kBubble, "", player, nullptr},
          {"onNewRow", "", "", board, nullptr},
          {"onStartReset", "", "", board, nullptr},
          {"onReset", "", "", board, nullptr}},
         {"call bubbleshooter_reset", "call bubbleshooter_effect_reset", "call e_switch_bubble", "call e_new_row"},
         {{"render", ""}, {"", "set $bubble[1] #lent"}, {"", "set #_destroying_element #lent"}},
         {"set #_sticky_ceiling 1"}},
        {"tiles",
         "tiles",
         {{"e_mj_on_select", "", "", player, "select"},
          {"e_mj_on_bad_select", "", "", player, nullptr},
          {"e_mj_on_match_normal", "", "", player, "match"},
          {"e_mj_on_match_special", "", "", player, nullptr},
          {"e_mj_on_finish", "", "", player, "finish"}},
         {"call e_mahjong_reset 2", "call e_mahjong_shuffle", "call e_mahjong_hint"},
         {{"mj_normal_01", ""}, {"mj_normal_02", ""}, {"mj_special_01", ""}},
         {}},
    };
    return games;
}

// The text passed for a picture is empty because writeGameFile ignores it for ".png" and writes a
// 2 x 2 image. Only tiles and gems need a line in templates.cfg.
void writeBoardFiles() {
    for (const BoardLayout& layout : layouts())
        for (const BoardElement& element : layout.elements)
            if (element.pictured)
                writeGameFile(std::string("data/c/scenes/") + layout.scene + "/" + element.name + ".png", "");
    writeGameFile("data/templates.cfg", "tiles=HoSceneMahjong\ngems=NSMatch3::EMatch3\n");
}

// The scene is checked between gestures, not within one, so a gesture once begun is played to its
// end and may overrun ticks: a two-point drag begun at tick 9 of 10 ends at 12. An unknown bot
// gives 0 gestures.
int playBoard(HoContent& set, PointerFixture& pointer, const BoardGame& game, int ticks) {
    std::unique_ptr<MiniGameBot> bot = makeMiniGameBot(game.bot);
    HoInputState& input = set.engine()->input;
    // Every fourth tick drawn: drawing a board through the software renderer costs most of a
    // tick, and every part of it still draws within a gesture.
    int steps = 0;
    // Steps are counted across gestures: a click takes two steps, so of three clicks in a row only
    // the second is drawn, on its release.
    auto step = [&set, &steps] {
        set.tick();
        if (++steps % 4 == 0)
            set.render();
    };
    int gestures = 0;
    for (int tick = 0; bot && tick < ticks;) {
        // Fetched anew each time round, as a tick may change the active scene.
        HoScene* scene = set.scenes().activeScene();
        if (!scene || scene != set.scenes().findScene(game.scene))
            break;
        BotAction action;
        // With no move to make, the board still ticks so that it can settle. Counting that tick is
        // what ends the loop when the bot never finds a move.
        if (!bot->nextAction(*scene, action) || action.count == 0) {
            step();
            ++tick;
            continue;
        }
        // As a player's hand: press at the first point, drag through the rest, let go.
        pointer.moveTo(action.x[0], action.y[0]);
        input.buttonPressed[action.button] = input.buttonHeld[action.button] = true;
        step();
        // The press lasts a single tick; the drag that follows sees the button held only.
        input.buttonPressed[action.button] = false;
        for (int i = 1; i < action.count; ++i) {
            pointer.moveTo(action.x[i], action.y[i]);
            step();
        }
        // The release gets a tick of its own at the last point, so the board sees it before the
        // next press.
        input.buttonHeld[action.button] = false;
        step();
        // One tick per point plus one for the release, the same number as the steps just run.
        tick += action.count + 1;
        ++gestures;
    }
    return gestures;
}

} // namespace fuzz
