#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// A look over all the game's scripts at once, for names that can only be wrong:
// - game variables ("##name") and profile variables ("#&name") that the scripts read in
//   conditions (if, if2 to if4, while) and never use anywhere else: nothing sets them, so the
//   condition always sees nothing, usually a misspelt name; and the lists a "for_each" walks.
//   Any other use counts as setting one (a command may write it), and writing an item
//   "##list_01" writes its list "##list";
// - signals that a "wait" or an "on" names and no statement names in any other way: nothing
//   raises them, so the block never runs. Any other mention counts as raising one (a "signal",
//   an "event", a "pick", a variable that carries it, another scene's "room:name");
// - functions named like a callback of the engine but misspelt, that nothing else names.
// Each is told once, at its first use, with the nearest name the scripts do use.
class HoScriptVariableCheck {
public:
    // Reads one script file's text (its path names it in reports); gives the paths of the files
    // it includes, in every form the loader takes.
    std::vector<std::string> addScript(const std::string& path, std::string_view text);
    // Reports each game or profile variable read but never set, unless engineKnows says the
    // engine sets (or reads) it or, for a list, its first item.
    void report(const std::function<bool(std::string_view)>& engineKnows) const;
    // Reports each signal waited on or listened to but never raised, unless the engine raises
    // it (a name of engineSignals). Nothing when a script names signals it builds at run time.
    void reportSignals(const std::vector<std::string_view>& engineSignals) const;
    // Reports each function that no statement names besides its "fun" and whose name is a
    // misspelling of a function the engine calls (a name of engineFunctions): nothing calls it.
    void reportCallbacks(const std::vector<std::string_view>& engineFunctions) const;

private:
    struct Reading {
        std::string name;
        std::string path;
        int line;
    };
    std::vector<Reading> readings_;
    std::set<std::string, std::less<>> used_;
    struct Listener {
        Reading where;
        bool waits; // "wait", else "on"
    };
    std::vector<Listener> listeners_;
    std::set<std::string, std::less<>> mentioned_; // every name a signal could be raised by
    std::set<std::string, std::less<>> signalled_; // the names "signal" raises, for "did you mean"
    std::vector<Reading> functions_;                 // the names "fun" defines, where
    bool builtSignalNames_ = false;
};
