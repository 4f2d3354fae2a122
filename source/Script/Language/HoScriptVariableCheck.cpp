#include "Script/Language/HoScriptVariableCheck.h"

#include "Core/Base/Text/ETextDistance.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Script/Language/HoIncludePath.h"
#include "Script/Runtime/HoScriptVariable.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

bool isConditionCommand(std::string_view word) {
    for (std::string_view name : {"if", "if2", "if3", "if4", "while"})
        if (word == name)
            return true;
    return false;
}

// The game ("##name") or profile ("#&name") variable a word names, without index or member
// ("##list[2]" is "##list") or a "!=" written on to it ("##motto!=1", told as no operator where
// the script is read); empty when the word names none (settings "##!" and "##?" are no
// variables).
std::string_view checkedVariableOf(std::string_view word) {
    if (word.size() < 3 || word[0] != '#' || (word[1] != '#' && word[1] != '&') || std::strchr("&!?", word[2]))
        return {};
    return word.substr(0, std::min({word.find_first_of("[.]"), word.find("!="), word.size()}));
}

// The list a numbered variable is an item of ("##key_01" of "##key"); empty for none.
std::string_view listOfItem(std::string_view name) {
    const std::string item(name);
    return HoScriptVariable::arrayItemSuffix(item.c_str()) >= 0 ? name.substr(0, name.size() - 3) : std::string_view();
}

// Commands whose first parameter listens to a signal without raising it.
bool isSignalListener(std::string_view command) {
    for (std::string_view name : {"wait", "on", "abort", "if_signal"})
        if (command == name)
            return true;
    return false;
}

// The signal a word would name, without its scene ("room:bell", "room::!bell") or prefix ("!",
// "!!", "a'"); empty when the word cannot be a plain signal name.
std::string_view signalOf(std::string_view word) {
    if (const size_t colon = word.rfind(':'); colon != std::string_view::npos)
        word.remove_prefix(colon + 1);
    if (word.substr(0, 2) == "a'")
        word.remove_prefix(2);
    while (!word.empty() && word[0] == '!')
        word.remove_prefix(1);
    bool digitsOnly = true;
    for (char c : word) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return {};
        digitsOnly = digitsOnly && std::isdigit(static_cast<unsigned char>(c));
    }
    return digitsOnly ? std::string_view() : word;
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
    std::string_view command;  // the statement's first word
    int argument = 0;          // the word's place in its statement (0: the command)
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
            command = word;
            argument = 0;
        } else {
            ++argument;
        }
        builtSignalNames_ = builtSignalNames_ || word.find("!%") != std::string_view::npos;
        if (argument == 1 && command == "fun") {
            if (const std::string_view function = signalOf(word); !function.empty())
                functions_.push_back({std::string(function), path, line});
        } else if (argument == 1 && isSignalListener(command)) {
            // Only a plain name is known before the game runs; "wait %s" holds what it holds.
            if (const std::string_view signal = signalOf(word);
                (command == "wait" || command == "on") && !signal.empty() &&
                word.find_first_of("%#$[.&@^*~") == std::string_view::npos)
                listeners_.push_back({{std::string(signal), path, line}, command == "wait"});
        } else if (const std::string_view signal =
                       signalOf(word.substr(std::min(word.find_first_not_of('&'), word.size())));
                   !signal.empty()) {
            if (mentioned_.find(signal) == mentioned_.end())
                mentioned_.emplace(signal);
            if (argument == 1 && command == "signal" && signalled_.find(signal) == signalled_.end())
                signalled_.emplace(signal);
        }
        const std::string_view name = checkedVariableOf(word);
        if (name.empty())
            continue;
        // A for_each walks its list: a list nothing writes walks nothing.
        if (condition || (command == "for_each" && argument == 2)) {
            readings_.push_back({std::string(name), path, line});
            continue;
        }
        // "##key_01" is item 1 of the list "##key" too: writing it writes the list.
        for (const std::string_view written : {name, listOfItem(name)})
            if (!written.empty() && used_.find(written) == used_.end())
                used_.emplace(written);
    }
    return includes;
}

void HoScriptVariableCheck::report(const std::function<bool(std::string_view)>& engineKnows) const {
    const std::set<std::string, std::less<>>& used = used_;
    std::set<std::string> told;
    for (const Reading& reading : readings_) {
        // A list whose items the engine sets ("##profile_name_01"...) is set too.
        if (used.count(reading.name) || engineKnows(reading.name) || engineKnows(reading.name + "_01") ||
            !told.insert(reading.name).second)
            continue;
        // Only a name of the same kind is meant: a profile variable for a profile variable.
        ENearestName meant(reading.name);
        for (const std::string& candidate : used)
            if (candidate.compare(0, 2, reading.name, 0, 2) == 0)
                meant.offer(candidate);
        HoAuthorReport::report(reading.path, reading.line,
                               "variable " + reading.name + " is read, but no script sets it" +
                                   meant.suggestion());
    }
}

void HoScriptVariableCheck::reportSignals(const std::vector<std::string_view>& engineSignals) const {
    if (builtSignalNames_)
        return;
    std::set<std::string> told;
    for (const Listener& listener : listeners_) {
        const Reading& at = listener.where;
        if (mentioned_.count(at.name) ||
            std::find(engineSignals.begin(), engineSignals.end(), at.name) != engineSignals.end() ||
            !told.insert(at.name).second)
            continue;
        ENearestName meant(at.name);
        for (const std::string& candidate : signalled_)
            meant.offer(candidate);
        for (std::string_view candidate : engineSignals)
            meant.offer(candidate);
        HoAuthorReport::report(at.path, at.line,
                               "signal " + at.name + (listener.waits ? " is waited on" : " is listened to") +
                                   ", but no script raises it" + meant.suggestion());
    }
}

void HoScriptVariableCheck::reportCallbacks(const std::vector<std::string_view>& engineFunctions) const {
    for (const Reading& function : functions_) {
        if (mentioned_.count(function.name) ||
            std::find(engineFunctions.begin(), engineFunctions.end(), function.name) != engineFunctions.end())
            continue;
        ENearestName meant(function.name);
        for (std::string_view candidate : engineFunctions)
            meant.offer(candidate);
        if (!meant.best().empty())
            HoAuthorReport::report(function.path, function.line,
                                   "function " + function.name +
                                       " is never called: no script names it, and it is no callback the engine "
                                       "calls" +
                                       meant.suggestion());
    }
}
