// Scenes cleared under work that names their objects. Each input becomes the game of
// ClearedScenesGameFixture.h with scripts written from the command table: every argument that
// takes a scene object names one of another scene (elements, groups, functions, tasks, signals,
// variables, list items, items), function bodies and the blocks of pending work go to or reload
// scenes, and then the player's frames, clicks, drags, walks, calls, saves and loads follow.
// The mode byte may add one board game (FuzzBoardScenes.h) that its replay bot plays: its event
// handlers clear their own scene, another or reset the board, and a clone of another scene's
// element may stand in for a part of it (a kind, a face, the render element). The sanitizer is
// the oracle. Deterministic per input: the scripts come from a generator seeded by the input's
// first bytes, the actions from the rest, each frame is one tick, and statements, blocks and
// actions are capped; "while" is never written (a condition that never changes runs for ever,
// as its author wrote it), nor a chain of calls that can run back into itself, so a timeout is
// a fault. HO_SCENE_CLEARS_STATS=1 prints the generated statements run and the scene clears seen
// per input at exit; HO_SCENE_CLEARS_SCRIPTS=1 prints each input's scripts.
#include "ClearedScenesGameFixture.h"
#include "FuzzBoardScenes.h"
#include "FuzzGameFolder.h"
#include "FuzzSupport.h"
#include "PointerFixture.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Core/App/HoTrig.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/Saves/HoProfileFiles.h"
#include "Game/Content/Saves/HoSaveGames.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptCommandDescription.h"
#include "Script/Language/HoScriptRegistry.h"
#include "Script/Runtime/HoScriptContext.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kMaxStatements = 48;      // written over the scripts of room, hall and hud
constexpr int kMaxBoardStatements = 24; // and over the board's
constexpr int kMaxActions = 24;
constexpr int kMaxDepth = 2;

struct ClearsTally {
    uint64_t inputs = 0, statements = 0, clears = 0, boards = 0, gestures = 0;
};
ClearsTally clearsTally;

void printClearsTally() {
    if (clearsTally.inputs)
        std::fprintf(stderr,
                     "scene_clears: %llu inputs, %.1f generated statements run and %.1f clears per input; %llu with a "
                     "board, %.1f bot gestures per board\n",
                     static_cast<unsigned long long>(clearsTally.inputs),
                     double(clearsTally.statements) / double(clearsTally.inputs),
                     double(clearsTally.clears) / double(clearsTally.inputs),
                     static_cast<unsigned long long>(clearsTally.boards),
                     clearsTally.boards ? double(clearsTally.gestures) / double(clearsTally.boards) : 0.0);
}

// Follows every generated statement: counts the ones that ran.
void cmdRan(HoScriptContext&, HoScriptCommand&) { ++clearsTally.statements; }

HoScriptCommandDescription clearsRows[] = {
    {kCommandPlain, "fuzz_ran", "", cmdRan},
    {kCommandPlain, "", "", nullptr},
};

struct SceneNames {
    const char* scene;
    std::vector<const char*> elements;
    const char* group;
    const char* task;
    const char* signal;
};

// What each scene offers another scene's script (hud signal "us" and room task "rt" and
// signal "rs" are the generated scripts' own).
const SceneNames clearsScenes[] = {
    {"room", {"lamp", "coin", "wheel"}, "rg", "rt", "rs"},
    {"hall", {"chest", "chest2", "sparks"}, "hg", "ht", "hs"},
    {"hud", {"face_icon", "spinner", "inventory_background"}, nullptr, nullptr, "us"},
};
const char* const clearsPlaces[] = {"room", "hall", "hud", "box", "room_zz_untangle", "inventory_frame", "inventory_plus"};
constexpr int kWalkablePlaces = 5; // the places above a player walks to
// Elements of the other scenes that a board clones and plays with.
const char* const clearsLenders[] = {"hall:chest", "hall:chest2", "hall:sparks", "room:lamp", "hud:face_icon"};
// Functions that call nothing: what a function may name when it may name no generated one.
const char* const clearsLeafFunctions[] = {"&room:hovered", "&hall:hf", "&hall:f", "&hud:ramp"};
const char* const clearsCommandsLeft[] = {"quit", "exit", "restart", "close", "change_content", "open_url", "load",
                                          "save", "while", "goto", "msg", "profile", "delete"};

class ScriptWriter {
public:
    ScriptWriter(uint32_t seed, const std::vector<const char*>& places, const fuzz::BoardGame* board)
        : random_(seed), places_(places) {
        if (board)
            boardElements_ = board->elementNames();
        for (int t = 0; t < HoScriptRegistry::tableCount(); ++t)
            for (const HoScriptCommandDescription* row = HoScriptRegistry::table(t); row && row->name[0]; ++row)
                if (row->kind == kCommandPlain && usable(row->name))
                    rows_.push_back(row);
    }

    // Lines of statements for a scene's block; gotos only where the block runs later.
    std::string block(int scene, int depth, bool mayLeave, int count) {
        std::string text;
        for (int i = 0; i < count && written_ < limit_; ++i)
            text += statement(scene, depth, mayLeave);
        return text;
    }

    std::string script(int scene) {
        const SceneNames& own = clearsScenes[scene];
        rank_ = kAnyRank;
        std::string text = "on " + std::string(own.signal) + " {\n" + block(scene, 1, true, pick(3)) + "}\n";
        if (scene == 0) {
            rank_ = 0; // a command may run it at once (a click), also from a function
            text += "task rt $lamp {\n on_click 0 {\n" + block(scene, 1, true, pick(3)) + " }\n}\n";
        }
        for (int f = 0; f < 2; ++f) {
            rank_ = functionRank(scene, f);
            text += "fun g" + std::to_string(f) + " %a {\n" + block(scene, 1, true, pick(4)) + "}\n";
        }
        rank_ = kAnyRank;
        text += "init {\n set $v0 1\n set $lst[2] 3\n" + block(scene, 1, false, pick(5)) + "}\n";
        return text;
    }

    // The board's script: its set-up, maybe with a clone of another scene's element in a part
    // (leftOut: the element the scene file then lacks), and handlers of its events that clear
    // their own scene, another, reset the board or do anything else.
    std::string boardScript(const fuzz::BoardGame& game, std::string& leftOut) {
        rank_ = 0; // the board calls its handlers from its own tick, natives and resets
        limit_ = written_ + kMaxBoardStatements;
        const size_t loan = size_t(pick(int(game.loans.size()) + 1));
        std::string lines;
        if (loan < game.loans.size()) {
            const fuzz::BoardGame::Loan& made = game.loans[loan];
            leftOut = made.leftOut;
            const std::string name = leftOut.empty() ? "lent" : leftOut;
            lines = " clone_element " + std::string(clearsLenders[pick(5)]) + " " + name + "\n get_element #lent " + name +
                    "\n " + made.uses + "\n";
        }
        std::string text = "fun props {\n}\ninit {\n" + game.setup(leftOut) + lines + "}\n";
        for (const fuzz::BoardGame::Event& event : game.events) {
            if (!event.fixed[0] && pick(4) == 0)
                continue;
            text += "fun " + std::string(event.name) + (event.formals[0] ? " " : "") + event.formals + " {\n" + event.fixed;
            for (int i = 1 + pick(3); i > 0 && written_ < limit_; --i)
                text += handlerStatement(game);
            text += "}\n";
        }
        return text;
    }

private:
    static bool usable(const char* name) {
        for (const char* prefix : clearsCommandsLeft)
            if (std::strncmp(name, prefix, std::strlen(prefix)) == 0)
                return false;
        return std::strcmp(name, "fuzz_ran") != 0;
    }

    int pick(int count) { return count > 0 ? int(random_() % unsigned(count)) : 0; }

    // Function gN of a scene may name only functions of a lower rank, so no chain of calls within
    // one tick runs back into itself: two functions that call each other twice a level run
    // about 2^100 calls under the call depth limit, which hangs the tick as it would the game.
    static constexpr int kAnyRank = 1000;
    static int functionRank(int scene, int f) { return 1 + scene * 2 + f; }

    std::string function(int scene) {
        const SceneNames& s = other(scene);
        const int f = pick(2);
        if (functionRank(int(&s - clearsScenes), f) < rank_)
            return "&" + std::string(s.scene) + ":g" + std::to_string(f);
        return clearsLeafFunctions[pick(4)];
    }

    std::string place() { return places_[size_t(pick(int(places_.size())))]; }

    std::string handlerStatement(const fuzz::BoardGame& game) {
        std::string line;
        switch (pick(8)) {
        case 0:
        case 1: line = std::string("goto_clean ") + game.scene; break;
        case 2: line = std::string("goto_clean ") + (pick(2) ? "hall" : "room"); break;
        case 3: line = game.resets[size_t(pick(int(game.resets.size())))]; break;
        case 4: line = "goto " + place(); break;
        default: return statement(0, 1, true);
        }
        ++written_;
        return " " + line + "\n fuzz_ran\n";
    }

    const SceneNames& other(int scene) { return clearsScenes[(scene + 1 + pick(2)) % 3]; }

    std::string value(int scene, bool inFunction) {
        const SceneNames& s = other(scene);
        const std::string at = s.scene + std::string(":");
        switch (pick(11)) {
        case 8: return function(scene); // callbacks of effects and skeletons
        case 9: return number();
        case 10: return "$" + std::string(clearsScenes[scene].elements[pick(3)]);
        case 0: return "$" + at + "v0";
        case 1: return "$" + at + "lst[" + std::to_string(pick(4)) + "]";
        case 2: return "$" + at + "lst";
        case 3: return "##g" + std::to_string(pick(2));
        case 4: return inFunction ? "%a" : "$v1";
        case 5: return "^" + std::string(pick(2) ? "coin" : "box");
        case 6: return "$" + at + s.elements[pick(3)];
        default: return number();
        }
    }

    std::string number() {
        static const char* const numbers[] = {"0", "1", "2", "0.5", "50", "-1", "3"};
        return numbers[pick(7)];
    }

    std::string argument(char letter, int scene, int depth, bool mayLeave, bool deferred) {
        const SceneNames& s = other(scene);
        const std::string at = s.scene + std::string(":");
        switch (letter) {
        case 'e':
            if (!boardElements_.empty() && pick(6) == 0) // the board's, from the other scenes
                return std::string(places_.back()) + ":" + boardElements_[size_t(pick(int(boardElements_.size())))];
            return pick(4) ? at + s.elements[pick(3)] : "$" + std::string(clearsScenes[scene].elements[pick(3)]);
        case 'g': return s.group ? "$$" + at + s.group : "$$room:rg";
        case 'f': return function(scene);
        case 't': return s.task ? "@" + at + s.task : "@hall:ht";
        case 'a': return at + s.signal;
        case 'c': return place();
        case 'i': return pick(2) ? "^coin" : "^box";
        case 'v':
        case '*': return value(scene, mayLeave);
        case 'b':
        case 'B':
            if (depth >= kMaxDepth)
                return "{\n}";
            return "{\n" + block(scene, depth + 1, mayLeave && deferred, 1 + pick(2)) + "}";
        case 'x': return "n" + std::to_string(pick(3));
        case 'X': return "copy";
        case 's':
        case 'm': return "none";
        default: return number();
        }
    }

    std::string statement(int scene, int depth, bool mayLeave) {
        ++written_;
        std::string line;
        const int choice = pick(16);
        if (mayLeave && choice == 0) {
            line = std::string(pick(2) ? "goto_clean " : "goto ") + place();
        } else if (choice == 1) {
            line = "call " + argument('f', scene, depth, mayLeave, false) + " " + value(scene, mayLeave);
        } else if (choice == 2) {
            line = "set " + std::string(pick(2) ? "$" : "##") + "v" + std::to_string(pick(2)) + " " + value(scene, mayLeave);
        } else if (!rows_.empty()) {
            const HoScriptCommandDescription& row = *rows_[random_() % rows_.size()];
            line = row.name;
            // Callbacks of effects, skeletons and flights run after the statement.
            const bool deferred = std::strncmp(row.name, "effect_", 7) == 0 || std::strncmp(row.name, "sp_", 3) == 0 ||
                                  std::strcmp(row.name, "pick") == 0 || std::strncmp(row.name, "after", 5) == 0;
            for (const char* letter = row.signature; *letter; ++letter)
                line += " " + argument(*letter, scene, depth, mayLeave, deferred);
        }
        const std::string pad(depth, ' ');
        return pad + line + "\n" + pad + "fuzz_ran\n";
    }

    std::mt19937 random_;
    std::vector<const HoScriptCommandDescription*> rows_;
    const std::vector<const char*>& places_; // the board scene last, when there is one
    std::vector<const char*> boardElements_;
    int written_ = 0;
    int limit_ = kMaxStatements;
    int rank_ = kAnyRank; // of the block being written
};

struct ClearsStage {
    HoGame* game = nullptr;
    PointerFixture* pointer = nullptr;
    std::filesystem::path folder;
    std::string sceneList; // data/c/scenes.cfg without a board
};

ClearsStage& stage() {
    static ClearsStage made = [] {
        ClearsStage s;
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        buildTrigTables();
        HoScriptRegistry::registerTable(clearsRows, 0);
        s.game = &fuzz::stageGame("ClearsFuzz", {});
        s.folder = std::filesystem::current_path();
        writeClearedScenesGame(s.folder, "", {});
        fuzz::writeBoardFiles();
        std::ifstream list(s.folder / "data/c/scenes.cfg");
        s.sceneList.assign(std::istreambuf_iterator<char>(list), std::istreambuf_iterator<char>());
        s.pointer = new PointerFixture; // one window for the process
        if (std::getenv("HO_SCENE_CLEARS_STATS"))
            std::atexit(printClearsTally);
        return s;
    }();
    return made;
}

HoContent& content(ClearsStage& s) { return *static_cast<HoContent*>(s.game->engine->current()); }

// One input's game: the places its scripts name (the board scene last) and its board, if any.
struct ClearsGame {
    std::vector<const char*> places{std::begin(clearsPlaces), std::end(clearsPlaces)};
    const fuzz::BoardGame* board = nullptr;

    const char* walkable(uint8_t byte) const {
        return board && byte % (kWalkablePlaces + 1) == kWalkablePlaces ? board->scene : clearsPlaces[byte % kWalkablePlaces];
    }
};

// Scene lifetimes seen so far: a change is a clear (or a lazy scene's teardown).
void countClears(HoContent& set, const ClearsGame& game, std::map<HoScene*, uint32_t>& seen) {
    for (const char* name : game.places)
        if (HoScene* scene = set.scenes().findScene(name)) {
            auto [at, added] = seen.try_emplace(scene, scene->lifetime());
            if (!added && at->second != scene->lifetime()) {
                at->second = scene->lifetime();
                ++clearsTally.clears;
            }
        }
}

void settle(HoContent& set) {
    for (int i = 0; i < 300 && (set.transitionState != kTransitionNone || !set.scenes().activeScene()); ++i)
        set.tick();
}

void runIn(HoContent& set, const char* sceneName, const std::string& text) {
    HoScene* scene = set.scenes().findScene(sceneName);
    HoScriptContext* context = scene ? scene->scriptContext() : nullptr;
    if (!context)
        return;
    context->topBlock()->commands.clear();
    context->parseText(("init {\n" + text + "\n}\n").c_str(), context->topBlock(), "fuzz", false);
    context->bind();
    context->runInit();
}

// The board's bot plays it, after the player walks there.
void playBoard(ClearsStage& s, HoContent& set, const ClearsGame& game, int ticks) {
    HoScene* scene = game.board ? set.scenes().findScene(game.board->scene) : nullptr;
    if (!scene)
        return;
    if (set.scenes().activeScene() != scene) {
        set.transition().gotoScene(scene, nullptr);
        settle(set);
    }
    clearsTally.gestures += uint64_t(fuzz::playBoard(set, *s.pointer, *game.board, ticks));
}

void play(ClearsStage& s, const ClearsGame& game, fuzz::Bytes& in) {
    HoContent& set = content(s);
    std::map<HoScene*, uint32_t> seen;
    countClears(set, game, seen);
    HoInputState& input = set.engine()->input;
    for (int action = 0; action < kMaxActions && !in.done(); ++action) {
        const float x = float(in.next()) * 320.0f / 256.0f, y = float(in.next()) * 240.0f / 256.0f;
        switch (in.next() % 12) {
        case 0:
        case 1:
            s.pointer->moveTo(x, y);
            for (int i = 1 + in.next() % 16; i > 0; --i) {
                set.tick();
                set.render();
            }
            break;
        case 2: // a click
            s.pointer->clickIn(set, x, y, 2);
            break;
        case 3: { // a drag
            s.pointer->moveTo(x, y);
            set.tick();
            input.buttonPressed[0] = input.buttonHeld[0] = true;
            set.tick();
            input.buttonPressed[0] = false;
            s.pointer->moveTo(float(in.next()) * 320.0f / 256.0f, float(in.next()) * 240.0f / 256.0f);
            set.tick();
            input.buttonHeld[0] = false;
            set.tick();
            break;
        }
        case 4:
        case 5: { // a scene calls, goes or reloads
            const char* from = clearsPlaces[in.next() % 3];
            const char* to = game.places[in.next() % game.places.size()];
            const char* what[] = {"goto_clean ", "goto ", "call &g0 ", "call &g1 "};
            const unsigned which = in.next() % 4;
            runIn(set, from, what[which] + std::string(which < 2 ? to : "1"));
            break;
        }
        case 6: // the player walks
            if (HoScene* scene = set.scenes().findScene(game.walkable(in.next())))
                set.transition().gotoScene(scene, nullptr);
            break;
        case 7: // a signal fires
            runIn(set, clearsScenes[in.next() % 3].scene,
                  std::string("signal ") + clearsScenes[in.next() % 3].scene + ":" + clearsScenes[in.next() % 3].signal);
            break;
        case 8:
            set.saveGames().saveProfile(true);
            break;
        case 10:
        case 11: // the board's bot plays
            playBoard(s, set, game, 10 + in.next() % 50);
            break;
        default: {
            const HoProfileFiles files = set.profiles().profileFiles();
            const EValue* profile = set.profiles().profileName(set.profiles().profileSlot());
            set.loadProfileFile(files.savePath(profile, set.name));
            break;
        }
        }
        settle(set);
        countClears(set, game, seen);
    }
    playBoard(s, set, game, 40);
    settle(set);
    countClears(set, game, seen);
    // Every input ends with the clears of either location under its work, seen from the other.
    const char* const finale[][2] = {{"room", "call &g0 1"}, {"room", "goto_clean hall"}, {"hud", "call &hall:g1 2"},
                                     {"hall", "goto_clean room"}, {"hud", "call &room:g0 3"}};
    for (const auto& [scene, line] : finale) {
        runIn(set, scene, line);
        for (int i = 0; i < 20; ++i) {
            s.pointer->moveTo(float(40 * i % 320), 100);
            set.tick();
            if (i % 4 == 3) // drawing costs most of a tick
                set.render();
        }
        settle(set);
        countClears(set, game, seen);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    ClearsStage& s = stage();
    fuzz::Bytes in(data, size);
    const uint8_t mode = in.next();
    std::string settings;
    if (mode & 1)
        settings += "lazy_load=1\n";
    if (mode & 2)
        settings += "single_scene=1\n";
    uint32_t seed = 0;
    for (int i = 0; i < 4; ++i)
        seed = seed << 8 | in.next();
    ClearsGame game;
    // Bit 3 of the mode adds a board game, its high bits say which.
    if (mode & 8) {
        game.board = &fuzz::boardGames()[size_t(mode >> 4) % fuzz::boardGames().size()];
        game.places.push_back(game.board->scene);
        ++clearsTally.boards;
    }
    ScriptWriter writer(seed, game.places, game.board);
    ClearedScenesScripts scripts;
    scripts.room = writer.script(0);
    scripts.hall = writer.script(1);
    scripts.hud = writer.script(2);
    std::string boardText, leftOut;
    if (game.board)
        boardText = writer.boardScript(*game.board, leftOut);
    if (std::getenv("HO_SCENE_CLEARS_SCRIPTS"))
        std::fprintf(stderr, "settings:\n%s\nroom:\n%s\nhall:\n%s\nhud:\n%s\nboard:\n%s\n", settings.c_str(),
                     scripts.room.c_str(), scripts.hall.c_str(), scripts.hud.c_str(), boardText.c_str());
    writeClearedScenesScripts(s.folder, settings, scripts);
    std::string sceneList = s.sceneList;
    if (game.board) {
        const std::string path = std::string("data/c/scenes/") + game.board->scene + "/" + game.board->scene;
        fuzz::writeGameFile(path + ".scene", game.board->sceneFile(leftOut));
        fuzz::writeGameFile(path + ".script", boardText);
        sceneList += path + "\n";
    }
    fuzz::writeGameFile("data/c/scenes.cfg", sceneList);
    ++clearsTally.inputs;
    s.game->engine.reset();
    HoEngine::setRestartScene("");
    s.game->createEngine();
    HoContent& set = content(s);
    // A named profile, so that saves and loads have a file.
    if (EValue* name = const_cast<EValue*>(set.profiles().profileName(1)); name && set.scriptState().profileIndexCell) {
        name->setText("Fuzz");
        set.scriptState().profileIndexCell->setNumber(1);
    }
    settle(set);
    play(s, game, in);
    return 0;
}
