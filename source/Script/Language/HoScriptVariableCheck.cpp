#include "Script/Language/HoScriptVariableCheck.h"

#include "Core/Base/Text/ETextDistance.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Script/Language/HoIncludePath.h"

#include <algorithm>
#include <cstring>

namespace {

bool isConditionCommand(std::string_view word) {
    for (std::string_view name : {"if", "if2", "if3", "if4", "while"})
        if (word == name)
            return true;
    return false;
}

// The game variable a word names, without index or member ("##list[2]" is "##list"); empty
// when the word names none (profile "##&", settings "##!" and "##?" are no game variables).
std::string_view gameVariableOf(std::string_view word) {
    if (word.size() < 3 || word[0] != '#' || word[1] != '#' || std::strchr("&!?", word[2]))
        return {};
    return word.substr(0, std::min(word.find_first_of("[.]"), word.size()));
}

} // namespace

std::vector<std::string> HoScriptVariableCheck::addScript(const std::string& path, std::string_view text) {
    // Words are cut at blanks and control characters; "{" and "}" are words of their own. A
    // statement starts a line or follows a "{" or "}".
    int line = 1;
    bool statementStart = true;
    bool condition = false;
    bool comment = false;
    bool includeName = false; // the next word on this line names an included file
    std::vector<std::string> includes;
    size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '\n' || c == '\r') {
            if (c == '\n' || at + 1 >= text.size() || text[at + 1] != '\n')
                ++line;
            statementStart = true;
            comment = false;
            includeName = false;
            ++at;
            continue;
        }
        if (static_cast<signed char>(c) <= ' ' || comment) {
            ++at;
            continue;
        }
        if (c == '{' || c == '}') {
            statementStart = true;
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && static_cast<signed char>(text[end]) > ' ' && text[end] != '{' && text[end] != '}')
            ++end;
        const std::string_view word = text.substr(at, end - at);
        at = end;
        if (word[0] == ';') {
            comment = true;
            continue;
        }
        if (includeName) {
            includes.push_back(includePath(word, path));
            includeName = false;
            continue;
        }
        if (statementStart) {
            condition = isConditionCommand(word);
            includeName = word == "include";
            statementStart = false;
        }
        const std::string_view name = gameVariableOf(word);
        if (name.empty())
            continue;
        if (condition)
            readings_.push_back({std::string(name), path, line});
        else if (used_.find(name) == used_.end())
            used_.emplace(name);
    }
    return includes;
}

void HoScriptVariableCheck::report(const std::function<bool(std::string_view)>& engineKnows) const {
    const std::set<std::string, std::less<>>& used = used_;
    std::set<std::string> told;
    for (const Reading& reading : readings_) {
        if (used.count(reading.name) || engineKnows(reading.name) || !told.insert(reading.name).second)
            continue;
        const std::string* meant = nullptr;
        int best = 0;
        for (const std::string& candidate : used) {
            if (!closeMisspelling(reading.name, candidate))
                continue;
            const int distance = textDistance(reading.name, candidate);
            if (!meant || distance < best) {
                meant = &candidate;
                best = distance;
            }
        }
        HoAuthorReport::report(reading.path, reading.line,
                               "variable " + reading.name + " is read, but no script sets it" +
                                   (meant ? "; did you mean " + *meant + "?" : ""));
    }
}
