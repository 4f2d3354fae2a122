#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Finds game variables ("##name") that the game's scripts read in conditions (if, if2 to if4,
// while) and never use anywhere else: nothing sets them, so the condition always sees nothing,
// usually a misspelt name. Any other use counts as setting one (a command may write it), so
// only a name that appears in conditions alone is told: once, at its first reading, with the
// nearest name the scripts do use.
class HoScriptVariableCheck {
public:
    // Reads one script file's text (its path names it in reports); gives the paths of the files
    // it includes, in every form the loader takes.
    std::vector<std::string> addScript(const std::string& path, std::string_view text);
    // Reports each game variable read but never set, unless engineKnows says the engine sets
    // (or reads) it.
    void report(const std::function<bool(std::string_view)>& engineKnows) const;

private:
    struct Reading {
        std::string name;
        std::string path;
        int line;
    };
    std::vector<Reading> readings_;
    std::set<std::string, std::less<>> used_;
};
