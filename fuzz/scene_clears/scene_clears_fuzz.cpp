// Scenes cleared under work that names their objects. Each input becomes the game of
// ClearedScenesGameFixture.h with scripts written from the command table: every argument that
// takes a scene object names one of another scene (elements, groups, functions, tasks, signals,
// variables, list items, items), function bodies and the blocks of pending work go to or reload
// scenes, and then the player's frames, clicks, drags, walks, calls, saves and loads follow.
// Close-ups open and close others from their events and from the end of a fade, an effect or a
// closure, and the search "ho_den" resets, restarts or loads a game from its own callbacks.
// The mode byte may add one board game (FuzzBoardScenes.h) that its replay bot plays: its event
// handlers clear their own scene, another or reset the board once the player has played a little,
// and a clone of another scene's element may stand in for a part of it (a kind, a face, the
// render element). The sanitizer is the oracle. Deterministic per input, alone or in a run: the
// scripts come from a generator seeded by the input's first bytes (one draw per statement: the
// order of two in one expression is the compiler's), the actions from the rest, each frame is one
// tick, the random numbers are seeded and the calendar clock stopped (fuzz::quiet), stores are
// written at once, what the input before left on disk goes first, and statements, blocks and
// actions are capped; "while" is never written (a condition that never changes runs for ever, as
// its author wrote it), nor a chain of calls that can run back into itself, so a timeout is a
// fault. HO_SCENE_CLEARS_STATS=1 prints at exit, per kind of game, the generated statements run
// (opens, closes, resets), the scene clears seen, the bot's gestures and the board's paths reached
// per input, then each statement by where it stands (=input: each input's own too);
// HO_SCENE_CLEARS_SCRIPTS=1 prints each input's scripts.
#include "ClearedScenesGameFixture.h"
#include "FuzzBoardScenes.h"
#include "FuzzGameFolder.h"
#include "FuzzSupport.h"
#include "PointerFixture.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Core/App/HoContentSet.h"
#include "Core/App/HoTrig.h"
#include "Game/Commands/HoCommandArguments.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/Saves/HoProfileFiles.h"
#include "Game/Content/Saves/HoSaveGames.h"
#include "Platform/System/KInput.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptCommandDescription.h"
#include "Script/Language/HoScriptRegistry.h"
#include "Script/Objects/HoScriptObjectSaveManager.h"
#include "Script/Runtime/HoScriptContext.h"

#include <algorithm>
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

// What the generated statements do, as "fuzz_ran <kind>" after each tells.
enum StatementKind { kPlainStatement, kOpenStatement, kCloseStatement, kResetStatement, kStatementKinds };

// What a generated statement does and where it stands ("open at an effect's end in a close-up's
// on opened", "ho_reset in ho_found"): "fuzz_ran <kind> <spot>" counts it under both. Named as the
// generator first writes them.
std::vector<std::string> clearsSpots;

int clearsSpot(const std::string& name) {
    const auto found = std::find(clearsSpots.begin(), clearsSpots.end(), name);
    if (found != clearsSpots.end())
        return int(found - clearsSpots.begin());
    clearsSpots.push_back(name);
    return int(clearsSpots.size()) - 1;
}

// Counts of an input, and summed per kind of game: [0] without a board, [1 + b] with board game b.
struct ClearsTally {
    uint64_t inputs = 0, clears = 0, gestures = 0, finds = 0;
    uint64_t statements[kStatementKinds] = {};
    std::vector<uint64_t> paths = std::vector<uint64_t>(fuzz::boardPaths().size());
    std::map<int, uint64_t> spots;

    // Board paths only where one kind of game is summed.
    void add(const ClearsTally& other, bool withPaths) {
        inputs += other.inputs;
        clears += other.clears;
        gestures += other.gestures;
        finds += other.finds;
        for (int k = 0; k < kStatementKinds; ++k)
            statements[k] += other.statements[k];
        for (size_t i = 0; withPaths && i < paths.size(); ++i)
            paths[i] += other.paths[i];
        for (const auto& [spot, count] : other.spots)
            spots[spot] += count;
    }
};
std::vector<ClearsTally> clearsTallies(1 + fuzz::boardGames().size());
ClearsTally clearsInput;  // the input's, added to its kind's when it ends
int clearsBudget = 0;     // of the input's search resets and loads
int clearsFindBudget = 0; // of those from a find's callbacks

void printClearsLine(const char* name, const ClearsTally& t) {
    if (!t.inputs)
        return;
    const double n = double(t.inputs);
    uint64_t statements = 0;
    for (uint64_t count : t.statements)
        statements += count;
    std::string paths;
    for (size_t i = 0; i < t.paths.size(); ++i)
        if (t.paths[i])
            paths += " " + std::string(fuzz::boardPaths()[i]) + " " + std::to_string(double(t.paths[i]) / n).substr(0, 5);
    std::fprintf(stderr,
                 "scene_clears: %-13s %5llu inputs; per input %.1f statements run (%.2f opens, %.2f closes, %.2f resets), "
                 "%.1f clears, %.1f bot gestures, %.2f search objects clicked%s%s\n",
                 name, static_cast<unsigned long long>(t.inputs), double(statements) / n,
                 double(t.statements[kOpenStatement]) / n, double(t.statements[kCloseStatement]) / n,
                 double(t.statements[kResetStatement]) / n, double(t.clears) / n, double(t.gestures) / n,
                 double(t.finds) / n, paths.empty() ? "" : "; paths per input:", paths.c_str());
}

// HO_SCENE_CLEARS_STATS=input: each input's counts as it ends, named by a hash of its bytes,
// and its runs of each statement by spot, so that two runs of a corpus, or an input alone and in
// a run, compare input by input.
void printInputTally(const uint8_t* data, size_t size, const char* game) {
    uint32_t hash = 2166136261u; // FNV-1a
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    char name[64];
    std::snprintf(name, sizeof name, "input %08x %s", hash, game);
    printClearsLine(name, clearsInput);
    std::map<std::string, uint64_t> byName;
    for (const auto& [spot, count] : clearsInput.spots)
        byName[clearsSpots[size_t(spot)]] = count;
    std::string spots;
    for (const auto& [spot, count] : byName)
        spots += "; " + spot + " " + std::to_string(count);
    std::fprintf(stderr, "scene_clears: input %08x ran%s\n", hash, spots.c_str());
}

void printClearsTally() {
    ClearsTally all;
    for (const ClearsTally& t : clearsTallies)
        all.add(t, false);
    printClearsLine("all", all);
    printClearsLine("no board", clearsTallies[0]);
    for (size_t b = 0; b < fuzz::boardGames().size(); ++b)
        printClearsLine(fuzz::boardGames()[b].scene, clearsTallies[1 + b]);
    // Which statements ran where, over all inputs, in runs per input.
    for (const auto& [spot, count] : all.spots)
        std::fprintf(stderr, "scene_clears: ran %8.3f per input: %s\n",
                     double(count) / double(all.inputs ? all.inputs : 1), clearsSpots[size_t(spot)].c_str());
}

int numberArgument(HoScriptContext& context, HoScriptCommand& command) {
    const EValue* value = HoCommandArguments::read(context, command, 0);
    return value && value->kind() == vtNumber ? int(value->number()) : 0;
}

// Follows every generated statement: counts the ones that ran, by kind and by spot.
void cmdRan(HoScriptContext& context, HoScriptCommand& command) {
    const int kind = numberArgument(context, command);
    ++clearsInput.statements[kind > 0 && kind < kStatementKinds ? kind : 0];
    const EValue* spot = HoCommandArguments::read(context, command, 1);
    if (spot && spot->kind() == vtNumber && spot->number() >= 0 && spot->number() < double(clearsSpots.size()))
        ++clearsInput.spots[int(spot->number())];
}

// Starts a board's handler that marks a path of the game.
void cmdPath(HoScriptContext& context, HoScriptCommand& command) {
    const int path = numberArgument(context, command);
    if (path >= 0 && size_t(path) < clearsInput.paths.size())
        ++clearsInput.paths[size_t(path)];
}

// Sets its cell to 1 while the input's budget of resets lasts, else 0. A search's callbacks run
// again on every reset and a load brings back whatever a scene's own cells said before, so no
// cell of the game could bound them; this is counted outside it. A find's callbacks (a second
// argument of 1) have a budget of their own: the start's callbacks would spend the other first.
void cmdBudget(HoScriptContext& context, HoScriptCommand& command) {
    const EValue* pool = HoCommandArguments::read(context, command, 1);
    int& budget = pool && pool->kind() == vtNumber && pool->number() == 1 ? clearsFindBudget : clearsBudget;
    if (EValue* cell = HoCommandArguments::write(context, command, 0))
        cell->setNumber(budget-- > 0 ? 1 : 0);
}

HoScriptCommandDescription clearsRows[] = {
    {kCommandPlain, "fuzz_ran", "**", cmdRan},
    {kCommandPlain, "fuzz_path", "*", cmdPath},
    {kCommandPlain, "fuzz_budget", "v*", cmdBudget},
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
const char* const clearsPlaces[] = {"room",   "hall",           "hud",           "box", "room_zz_untangle",
                                    "ho_den", "inventory_frame", "inventory_plus"};
constexpr int kWalkablePlaces = 6; // the places above a player walks to
// What "open" and "close" name: two close-ups with scripts of their own, and a third scene, so
// that a close-up's code opens a third while two are open.
const char* const clearsCloseUps[] = {"box", "room_zz_untangle", "mg_untangle"};
// Statements that reset the search or load a game in the middle of it, from its own callbacks.
const char* const clearsSearchResets[][2] = {
    {"call ho_reset 0 2", "ho_reset"},
    {"call ho_do_init 0 2", "ho_do_init"},
    {"call &&load_quicksave", "load_quicksave"},
    {"call &&save_profile\n  call &&load_quicksave", "save_profile, load_quicksave"},
    {"call &&load_profile", "load_profile"}};
// Elements of the other scenes that a board clones and plays with.
const char* const clearsLenders[] = {"hall:chest", "hall:chest2", "hall:sparks", "room:lamp", "hud:face_icon"};
// Functions that call nothing: what a function may name when it may name no generated one.
const char* const clearsLeafFunctions[] = {"&room:hovered", "&hall:hf", "&hall:f", "&hud:ramp"};
const char* const clearsCommandsLeft[] = {"quit", "exit", "restart", "close", "change_content", "open_url", "load",
                                          "save", "while", "goto", "msg", "profile", "delete", "fuzz_"};

class ScriptWriter {
public:
    // hard: also the statements that put the engine's saves, close-up walks and reloads to their
    // hardest tests (a block that reschedules itself then a save, close_all_scenes from an "on
    // close", a reload under a ghost or a shine).
    ScriptWriter(uint32_t seed, const std::vector<const char*>& places, const fuzz::BoardGame* board, bool hard)
        : random_(seed), places_(places), hard_(hard) {
        for (int scene = 0; hard && scene < 3; ++scene) {
            const char* const forms[] = {"after 0.1", "after_fx 0.1", "animate_fx $"};
            loops_[scene] = forms[pick(3)];
            if (loops_[scene].back() == '$')
                loops_[scene] += std::string(clearsScenes[scene].elements[pick(3)]) + " 0 10 1";
        }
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
        where_ = std::string("on ") + own.signal + " of " + own.scene;
        std::string text = "on " + std::string(own.signal) + " {\n" + block(scene, 1, true, pick(3)) + "}\n";
        if (scene == 0) {
            rank_ = 0; // a command may run it at once (a click), also from a function
            where_ = "the room's click";
            text += "task rt $lamp {\n on_click 0 {\n" + block(scene, 1, true, pick(3)) + " }\n}\n";
        }
        for (int f = 0; f < 2; ++f) {
            rank_ = functionRank(scene, f);
            where_ = "g" + std::to_string(f) + " of " + own.scene;
            text += "fun g" + std::to_string(f) + " %a {\n" + block(scene, 1, true, pick(4)) + "}\n";
        }
        rank_ = kAnyRank;
        where_ = std::string("init of ") + own.scene;
        text += "init {\n set $v0 1\n set $lst[2] 3\n" + block(scene, 1, false, pick(5)) + "}\n";
        if (hard_)
            text += loopFunction(scene);
        where_ = own.scene;
        return text;
    }

    // The board's script: its set-up, maybe with a clone of another scene's element in a part
    // (leftOut: the element the scene file then lacks), and handlers of its events that clear
    // their own scene, another, reset the board or do anything else. What leaves or resets the
    // board waits for the player: a handler that did so at the board's start or first fill, or
    // on every refill, would keep it from ever being played, so each waits for a few events of
    // the player's ("#fz_played", from 2 to 13 of them, counted afresh after each).
    std::string boardScript(const fuzz::BoardGame& game, std::string& leftOut) {
        rank_ = 0; // the board calls its handlers from its own tick, natives and resets
        limit_ = written_ + kMaxBoardStatements;
        static const int gates[] = {1, 3, 6, 12};
        gate_ = gates[pick(4)];
        const size_t loan = size_t(pick(int(game.loans.size()) + 1));
        std::string lines;
        if (loan < game.loans.size()) {
            const fuzz::BoardGame::Loan& made = game.loans[loan];
            leftOut = made.leftOut;
            const std::string name = leftOut.empty() ? "lent" : leftOut;
            lines = " clone_element " + std::string(clearsLenders[pick(5)]) + " " + name + "\n get_element #lent " + name +
                    "\n " + made.uses + "\n";
        }
        for (const char* option : game.options)
            if (pick(2))
                lines += std::string(" ") + option + "\n";
        std::string text = "fun props {\n}\ninit {\n" + game.setup(leftOut) + lines + "}\n";
        const std::vector<const char*>& paths = fuzz::boardPaths();
        for (const fuzz::BoardGame::Event& event : game.events) {
            // A handler that marks a path is always there, to count it.
            if (!event.fixed[0] && !event.path && pick(4) == 0)
                continue;
            where_ = std::string("the board's ") + event.name;
            text += "fun " + std::string(event.name) + (event.formals[0] ? " " : "") + event.formals + " {\n" + event.fixed;
            auto mark = [&paths](const char* step) {
                return " fuzz_path " +
                       std::to_string(std::find_if(paths.begin(), paths.end(),
                                                   [step](const char* path) { return std::strcmp(path, step) == 0; }) -
                                      paths.begin()) +
                       "\n";
            };
            if (event.path)
                text += mark(event.path);
            if (event.also)
                text += " if " + std::string(event.alsoWhen) + " {\n " + mark(event.also) + " }\n";
            if (event.source == fuzz::BoardGame::kPlayer)
                text += " add #fz_played 1\n";
            for (int i = 1 + pick(3); i > 0 && written_ < limit_; --i)
                text += handlerStatement(game, event.source == fuzz::BoardGame::kPlayer);
            text += "}\n";
        }
        return text;
    }

    // A close-up's script (element: one of its own, "$lid"): its events and init open and close
    // close-ups, also from the end of a fade, an effect or a closure.
    std::string closeUpScript(const char* element) {
        own_ = element;
        rank_ = kAnyRank;
        std::string text;
        // Closing again from "close" would keep the close-up from ever closing.
        for (const char* signal : {"opened", "closed", "close"}) {
            where_ = std::string("a close-up's on ") + signal;
            text += "on " + std::string(signal) + " {\n" + closeUpBlock(1 + pick(2), std::strcmp(signal, "close") != 0) + "}\n";
        }
        where_ = "a close-up's init";
        text += "init {\n" + closeUpBlock(pick(2), true) + "}\n";
        own_ = nullptr;
        return text;
    }

    // The search's script: it starts with or without silhouettes, and its callbacks (each
    // object's init, a silhouette that joins or leaves the strip, a find) reset the search, start
    // it again or load a game, besides anything else.
    std::string searchScript() {
        own_ = "$ho_key";
        rank_ = 0; // the search calls its callbacks from natives, its tick and its start
        std::string text;
        for (const char* callback : {"init_ho_key", "init_ho_cup", "e_on_enable_ho_item %n", "e_on_remove_sil_ho_item %n",
                                     "ho_found"}) {
            where_ = std::string(callback).substr(0, std::string(callback).find(' '));
            text += "fun " + std::string(callback) + " {\n";
            for (int i = 1 + pick(2); i > 0; --i) {
                switch (pick(4)) {
                case 0:
                case 1: text += searchReset(); break;
                case 2: text += closeUp(0, 1); break;
                default: text += statement(0, 1, false); break;
                }
            }
            text += "}\n";
        }
        const char* silhouettes = pick(2) ? " set #ho_is_siluete 1\n" : "";
        text += "init {\n" + std::string(silhouettes) + " call ho_do_init 0 " + std::to_string(1 + pick(2)) + "\n}\n";
        own_ = nullptr;
        return text;
    }

private:
    static bool usable(const char* name) {
        for (const char* prefix : clearsCommandsLeft)
            if (std::strncmp(name, prefix, std::strlen(prefix)) == 0)
                return false;
        return true;
    }

    int pick(int count) { return count > 0 ? int(random_() % unsigned(count)) : 0; }

    static std::string ran(StatementKind kind) {
        return kind == kPlainStatement ? "fuzz_ran" : "fuzz_ran " + std::to_string(int(kind));
    }
    // A statement counted under what it does where it stands too.
    std::string ran(StatementKind kind, const std::string& what) const {
        return "fuzz_ran " + std::to_string(int(kind)) + " " + std::to_string(clearsSpot(what + " in " + where_));
    }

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

    std::string handlerStatement(const fuzz::BoardGame& game, bool byPlayer) {
        std::string line;
        StatementKind kind = kPlainStatement;
        switch (pick(8)) {
        case 0:
        case 1: line = std::string("goto_clean ") + game.scene; break;
        case 2: line = std::string("goto_clean ") + (pick(2) ? "hall" : "room"); break;
        case 3:
            line = game.resets[size_t(pick(int(game.resets.size())))];
            kind = kResetStatement;
            break;
        case 4: line = "goto " + place(); break;
        default: return statement(0, 1, byPlayer);
        }
        ++written_;
        return " if #fz_played > " + std::to_string(gate_) + " {\n  set #fz_played 0\n  " + line + "\n  " + ran(kind) +
               "\n }\n fuzz_ran\n";
    }

    std::string closeUpBlock(int count, bool closes) {
        std::string text;
        for (int i = 0; i < count && written_ < limit_; ++i)
            text += pick(4) ? closeUp(0, 1, closes) : statement(0, 1, true);
        return text;
    }

    // Opens or closes a close-up, at once or when a closure, a fade or an effect of the scene's
    // own element ends. From an "on close" (closes false) it opens one, or raises it when it is
    // open; with the hard statements it may close them all there too.
    std::string closeUp(int scene, int depth, bool closes = true) {
        ++written_;
        const char* target = clearsCloseUps[pick(3)];
        std::string act;
        StatementKind kind = kCloseStatement;
        switch (closes ? pick(4) : 0) {
        case 0:
        case 1:
            act = std::string("open ") + target;
            kind = kOpenStatement;
            break;
        case 2: act = std::string("close ") + target; break;
        default: act = "close"; break;
        }
        if (hard_ && pick(4) == 0) {
            act = "close_all_scenes";
            kind = kCloseStatement;
        }
        const std::string what = act.substr(0, act.find(' ')) + (act == "close" ? " (its own)" : "");
        const std::string pad(depth, ' '), inner(depth + 1, ' ');
        std::string line = act + "\n" + pad + ran(kind, what + " at once");
        if (depth < kMaxDepth && pick(4) != 0) {
            const std::string element = own_ ? own_ : "$" + std::string(clearsScenes[scene].elements[pick(3)]);
            const char* const time = pick(2) ? " 0.1 " : " 1 ";
            static const char* const ends[] = {"after a delay", "at a fade-in's end", "at a fade-out's end",
                                               "at an effect's end"};
            const int form = pick(4);
            const std::string block =
                "{\n" + inner + act + "\n" + inner + ran(kind, what + " " + ends[form]) + "\n" + pad + "}";
            switch (form) {
            case 0: line = "after" + (time + block); break;
            case 1: line = "fadein " + element + time + block; break;
            case 2: line = "fadeout " + element + time + block; break;
            // The one block is the effect's end (a second would follow a step function).
            default: line = "effect_rotate " + element + " 30" + time + block; break;
            }
            line += "\n" + pad + ran(kPlainStatement);
        }
        return pad + line + "\n";
    }

    // Resets or restarts the search, or loads a game, while the input's budget for them lasts.
    std::string searchReset() {
        ++written_;
        const auto& [reset, what] = clearsSearchResets[pick(5)];
        const bool found = where_ == "ho_found" || where_ == "e_on_remove_sil_ho_item";
        return std::string(" fuzz_budget ##fz_go") + (found ? " 1" : "") + "\n if ##fz_go == 1 {\n  " + reset + "\n  " +
               ran(kResetStatement, what) + "\n }\n fuzz_ran\n";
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

    // A function "lp" of the scene whose block schedules it again: a clock that never stops.
    std::string loopFunction(int scene) const {
        return "fun lp {\n " + loops_[scene] + " {\n  add ##lp 1\n  call lp\n }\n}\n";
    }

    // The statements that put the engine's hardest cases: a clock started then a save, every
    // close-up closed, a scene reloaded under a ghost or a shine of one of its elements.
    std::string hardStatement(int depth, bool mayLeave) {
        const std::string pad(depth, ' ');
        const int choice = pick(mayLeave ? 3 : 2);
        std::string lines;
        if (choice == 0) {
            const int clock = pick(3);
            lines = "call &" + std::string(clearsScenes[clock].scene) + ":lp\n" + pad + "call &&save_profile\n" + pad +
                    ran(kPlainStatement,
                        "a save over " + loops_[clock].substr(0, loops_[clock].find(" $")) + " rescheduling itself");
        } else if (choice == 1) {
            lines = "close_all_scenes\n" + pad + ran(kCloseStatement, "close_all_scenes at once");
        } else {
            static const char* const effects[] = {"effect_ghostin_fx %s 5 {\n%s}", "effect_ghostout_fx %s 5 {\n%s}",
                                                  "effect_shine %s"};
            const int effect = pick(3), place = pick(2);
            const std::string element = std::string(clearsScenes[place].scene) + ":" + (place ? "chest" : "lamp");
            char text[128];
            std::snprintf(text, sizeof text, effects[effect], element.c_str(), pad.c_str());
            lines = text + ("\n" + pad + "goto_clean " + clearsScenes[place].scene + "\n" + pad) +
                    ran(kPlainStatement,
                        std::string("goto_clean under ") + std::string(text).substr(0, std::string(text).find(' ')));
        }
        ++written_;
        return pad + lines + "\n";
    }

    std::string statement(int scene, int depth, bool mayLeave) {
        if (hard_ && pick(12) == 0)
            return hardStatement(depth, mayLeave);
        ++written_;
        std::string line;
        const int choice = pick(16);
        if (mayLeave && choice == 0) {
            const char* go = pick(2) ? "goto_clean " : "goto ";
            line = go + place();
        } else if (choice == 1) {
            const std::string called = argument('f', scene, depth, mayLeave, false);
            line = "call " + called + " " + value(scene, mayLeave);
        } else if (choice == 2) {
            const char* sigil = pick(2) ? "$" : "##";
            const int cell = pick(2);
            line = "set " + std::string(sigil) + "v" + std::to_string(cell) + " " + value(scene, mayLeave);
        } else if (choice == 3) {
            return closeUp(scene, depth);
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
    int gate_ = 0;        // the player's events the board's leaving and resets wait for
    const char* own_ = nullptr; // the element a close-up statement fades, else one of the scene's
    bool hard_ = false;
    std::string where_;    // the block being written, for the tally
    std::string loops_[3]; // the command whose block calls each scene's "lp" again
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
        // A store a script writes is on disk, and its object told, at a tick the input decides.
        HoScriptObjectSaveManager::setWriteAtOnce(true);
        s.game = &fuzz::stageGame("ClearsFuzz", {});
        s.folder = std::filesystem::current_path();
        writeClearedScenesGame(s.folder, "", {});
        // The set "main" is a title that never saves: the game is played in "play", after a
        // title of one empty room.
        fuzz::writeGameFile("data/content.cfg", "main=t\nplay=c\n");
        fuzz::writeGameFile("data/t/scenes.cfg", "data/t/scenes/room/room\n");
        fuzz::writeGameFile("data/t/scenes/room/room.scene", "O back\nW 10\nH 10\n");
        // The search: two objects, each with a silhouette for the strip.
        const std::string at = ":pic.png\nI pic.png\nW 40\nH 40\nX 1\nK 0 ";
        fuzz::writeGameFile("data/c/scenes/ho_den/ho_den.scene", "O ho_key" + at + "60\nY 1\nK 0 60\nO ho_cup" + at +
                                                                    "200\nY 1\nK 0 60\nO sil_key" + at + "0\nO sil_cup" + at + "0\n");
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

// What an input leaves behind goes before the next one starts, so that an input plays alike alone
// and in a run: the data stores' manager (its writes told to no one), the saves, profiles and
// stores on disk, and the pointer's place and buttons.
void forgetLastInput(ClearsStage& s) {
    HoScriptObjectSaveManager::shutdown();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(s.game->getStatePath(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    // A store written in a scene's own folder ("obj_to_store" with its folder flag).
    std::vector<std::filesystem::path> stores;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(s.folder / "data", ignored))
        if (entry.path().native().ends_with("_store.xml"))
            stores.push_back(entry.path());
    for (const auto& store : stores)
        std::filesystem::remove(store, ignored);
    KInput::reset();
    s.pointer->moveTo(0, 0);
}

HoContent& content(ClearsStage& s) { return *static_cast<HoContent*>(s.game->engine->current()); }

// One input's game: the places its scripts name (the board scene last) and its board, if any.
struct ClearsGame {
    std::vector<const char*> places{std::begin(clearsPlaces), std::end(clearsPlaces)};
    const fuzz::BoardGame* board = nullptr;
    bool hard = false; // the hard statements, and the player clicks on the search's objects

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
                ++clearsInput.clears;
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
    clearsInput.gestures += uint64_t(fuzz::playBoard(set, *s.pointer, *game.board, ticks));
}

// A random click finds an object of the search too seldom for its callbacks' resets to run.
void findInSearch(ClearsStage& s, HoContent& set, const char* object) {
    HoScene* search = set.scenes().findScene("ho_den");
    if (!search)
        return;
    if (set.scenes().activeScene() != search) {
        set.transition().gotoScene(search, nullptr);
        settle(set);
    }
    const ESceneElement* element = search->findElement(object);
    if (!element || set.scenes().activeScene() != search)
        return;
    ++clearsInput.finds;
    s.pointer->clickIn(set, EValue::readNumber(&element->cx), EValue::readNumber(&element->cy), 2);
}

void play(ClearsStage& s, const ClearsGame& game, fuzz::Bytes& in) {
    HoContent& set = content(s);
    std::map<HoScene*, uint32_t> seen;
    countClears(set, game, seen);
    HoInputState& input = set.engine()->input;
    for (int action = 0; action < kMaxActions && !in.done(); ++action) {
        const float x = float(in.next()) * 320.0f / 256.0f, y = float(in.next()) * 240.0f / 256.0f;
        switch (in.next() % (game.hard ? 13 : 12)) {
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
            const float toX = float(in.next()) * 320.0f / 256.0f, toY = float(in.next()) * 240.0f / 256.0f;
            s.pointer->moveTo(toX, toY);
            set.tick();
            input.buttonHeld[0] = false;
            set.tick();
            break;
        }
        case 4:
        case 5: { // a scene calls, goes, reloads, opens or closes a close-up
            const char* from = clearsPlaces[in.next() % 3];
            const char* to = game.places[in.next() % game.places.size()];
            const char* what[] = {"goto_clean ", "goto ", "call &g0 ", "call &g1 ", "open ", "close "};
            const unsigned which = in.next() % 7;
            std::string line = which < 6 ? what[which] : "open box\nopen "; // two close-ups open together
            runIn(set, from, line + (which < 2 ? to : which < 4 ? "1" : clearsCloseUps[in.next() % 3]));
            break;
        }
        case 6: // the player walks
            if (HoScene* scene = set.scenes().findScene(game.walkable(in.next())))
                set.transition().gotoScene(scene, nullptr);
            break;
        case 7: { // a signal fires
            const char* from = clearsScenes[in.next() % 3].scene;
            const char* scene = clearsScenes[in.next() % 3].scene;
            runIn(set, from, std::string("signal ") + scene + ":" + clearsScenes[in.next() % 3].signal);
            break;
        }
        case 8:
            set.saveGames().saveProfile(true);
            break;
        case 10:
        case 11: // the board's bot plays
            playBoard(s, set, game, 10 + in.next() % 50);
            break;
        case 12: // the player walks to the search and clicks on one of its objects
            findInSearch(s, set, in.next() % 2 ? "ho_cup" : "ho_key");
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
    size_t tally = 0;
    if (mode & 8) {
        tally = 1 + size_t(mode >> 4) % fuzz::boardGames().size();
        game.board = &fuzz::boardGames()[tally - 1];
        game.places.push_back(game.board->scene);
    }
    // libFuzzer runs an input again at once to look for a leak: that run is not counted.
    static std::string last;
    const bool again = last.size() == size && std::memcmp(last.data(), data, size) == 0;
    last.assign(reinterpret_cast<const char*>(data), size);
    clearsInput = ClearsTally();
    clearsBudget = clearsFindBudget = 4;
    // Bits 2 and 6 of the mode together (a quarter of the inputs) add the hard statements and the
    // player's clicks on the search's objects; the inputs of the corpus before them set neither.
    game.hard = (mode & 0x44) == 0x44;
    ScriptWriter writer(seed, game.places, game.board, game.hard);
    ClearedScenesScripts scripts;
    scripts.room = writer.script(0);
    scripts.hall = writer.script(1);
    scripts.hud = writer.script(2);
    scripts.box = writer.closeUpScript("$lid");
    const std::string closeUpText = writer.closeUpScript("$back"), searchText = writer.searchScript();
    std::string boardText, leftOut;
    if (game.board)
        boardText = writer.boardScript(*game.board, leftOut);
    if (std::getenv("HO_SCENE_CLEARS_SCRIPTS"))
        std::fprintf(stderr, "settings:\n%s\nroom:\n%s\nhall:\n%s\nhud:\n%s\nbox:\n%s\nroom_zz_untangle:\n%s\nho_den:\n%s\nboard:\n%s\n",
                     settings.c_str(), scripts.room.c_str(), scripts.hall.c_str(), scripts.hud.c_str(), scripts.box.c_str(),
                     closeUpText.c_str(), searchText.c_str(), boardText.c_str());
    writeClearedScenesScripts(s.folder, settings, scripts);
    fuzz::writeGameFile("data/c/scenes/room/zz_untangle/zz_untangle.script", closeUpText);
    fuzz::writeGameFile("data/c/scenes/ho_den/ho_den.script", searchText);
    std::string sceneList = s.sceneList;
    if (game.board) {
        const std::string path = std::string("data/c/scenes/") + game.board->scene + "/" + game.board->scene;
        fuzz::writeGameFile(path + ".scene", game.board->sceneFile(leftOut));
        fuzz::writeGameFile(path + ".script", boardText);
        sceneList += path + "\n";
    }
    fuzz::writeGameFile("data/c/scenes.cfg", sceneList);
    ++clearsInput.inputs;
    s.game->engine.reset();
    forgetLastInput(s);
    HoEngine::setRestartScene("");
    s.game->createEngine();
    if (HoEngine* engine = s.game->engine.get(); engine && engine->current()) {
        engine->contentThreadMain("play");
        engine->current()->transitionState = kTransitionSwitch;
        engine->frame();
    }
    HoContent& set = content(s);
    // A named profile, so that saves and loads have a file.
    if (EValue* name = const_cast<EValue*>(set.profiles().profileName(1)); name && set.scriptState().profileIndexCell) {
        name->setText("Fuzz");
        set.scriptState().profileIndexCell->setNumber(1);
    }
    // The quick save is the profile's last save, so that a script's "load_quicksave" loads a game
    // saved in the middle of its play.
    const HoProfileFiles files = set.profiles().profileFiles();
    const std::string quick = files.quicksavePath();
    if (const EValue* profile = set.profiles().profileName(set.profiles().profileSlot()); profile && !quick.empty()) {
        std::error_code ignored;
        std::filesystem::remove(quick, ignored);
        std::filesystem::create_directories(std::filesystem::path(quick).parent_path(), ignored);
        std::filesystem::create_symlink(files.savePath(profile, set.name), quick, ignored);
    }
    settle(set);
    play(s, game, in);
    if (!again) {
        clearsTallies[tally].add(clearsInput, true);
        if (const char* stats = std::getenv("HO_SCENE_CLEARS_STATS"); stats && std::strcmp(stats, "input") == 0)
            printInputTally(data, size, game.board ? game.board->scene : "no board");
    }
    return 0;
}
