#include "Game/Content/HoInterfaceBindings.h"
#include "Script/Language/HoEngineNames.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A line without its // comment (a "//" inside a string literal stays).
std::string codeOfLine(const std::string& line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (quoted && line[i] == '\\')
            ++i;
        else if (line[i] == '"')
            quoted = !quoted;
        else if (!quoted && line.compare(i, 2, "//") == 0)
            return line.substr(0, i);
    }
    return line;
}

// The string literals of a piece of code, from a position on.
std::vector<std::string> literalsOf(const std::string& code, size_t from = 0) {
    std::vector<std::string> found;
    for (size_t open = code.find('"', from); open != std::string::npos; open = code.find('"', open + 1)) {
        size_t close = open + 1;
        while (close < code.size() && code[close] != '"')
            close += code[close] == '\\' ? 2 : 1;
        if (close >= code.size())
            break;
        found.push_back(code.substr(open + 1, close - open - 1));
        open = close;
    }
    return found;
}

// The names the engine's code uses, by kind, with a place that uses each: every literal that
// starts like a script variable ("#name", "##name"; a name cut at a '%' or ending in '_' is a
// pattern, "name*"), the signals on lines that raise or look up one, and the functions on lines
// that look up, call or declare one. The platform layer is left out: its "#version" is GLSL's.
struct EngineSourceNames {
    std::map<std::string, std::string> variables, signals, functions;
    std::string code; // every line without comments, to find where a table entry is used
};

EngineSourceNames scanEngineSource() {
    static const std::regex variable(R"(^(#{1,2}[A-Za-z_@$][A-Za-z0-9_]*)(.*)$)");
    static const std::regex word(R"(^[a-z_][a-z0-9_]*$)"); // script names are lower case
    static const std::regex functionCall(R"(\b\w*(Function|Hook)\w*\(|\bdeclared\(|\bcallWithPath\()");
    EngineSourceNames names;
    for (const char* layer : {"Core", "Script", "SceneObjects", "Game", "MiniGames", "App"}) {
        for (const auto& entry : fs::recursive_directory_iterator(testsupport::sourceDir() / "source" / layer)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".cpp" && extension != ".h")
                continue;
            const std::string where = fs::relative(entry.path(), testsupport::sourceDir()).string();
            std::istringstream lines(testsupport::readFile(entry.path()));
            for (std::string line; std::getline(lines, line);) {
                const std::string code = codeOfLine(line);
                names.code += code + "\n";
                std::smatch match;
                if (code.find('"') == std::string::npos)
                    continue;
                for (const std::string& literal : literalsOf(code))
                    if (literal.rfind('#', 0) == 0 && std::regex_match(literal, match, variable)) {
                        std::string name = match[1];
                        if (name.back() == '_' || match[2].str().rfind('%', 0) == 0)
                            name += '*';
                        names.variables.emplace(name, where);
                    }
                if (const size_t at = code.find("Signal("); at != std::string::npos)
                    for (const std::string& literal : literalsOf(code, at))
                        if (std::regex_match(literal, word))
                            names.signals.emplace(literal, where);
                const bool mayCall = code.find("Function") != std::string::npos || code.find("Hook") != std::string::npos ||
                                     code.find("declared(") != std::string::npos || code.find("callWithPath(") != std::string::npos;
                if (mayCall && std::regex_search(code, match, functionCall))
                    for (const std::string& literal : literalsOf(code, size_t(match.position(0))))
                        if (std::regex_match(literal, word))
                            names.functions.emplace(literal, where);
            }
        }
    }
    for (const char* hook : kInventoryHookNames)
        names.functions.emplace(hook, "kInventoryHookNames");
    return names;
}

bool isVariableKind(HoEngineNameKind kind) {
    return kind == HoEngineNameKind::Sets || kind == HoEngineNameKind::Reads || kind == HoEngineNameKind::SetsAndReads;
}

const HoEngineName* engineEntry(const std::string& name) {
    for (const HoEngineName& entry : HoEngineNames::all())
        if (entry.name == name)
            return &entry;
    return nullptr;
}

} // namespace

// docs/names.md lists the names the engine gives a meaning, and HoEngineNames holds them for the
// engine's own checks: a name the code uses that the table lacks, a table entry the page lacks,
// and a table entry no code uses any more all fail here.
TEST(EngineNamesReference, TheTableAndThePageHoldEveryNameTheEngineUses) {
    const EngineSourceNames used = scanEngineSource();
    ASSERT_TRUE(used.variables.count("##active_scene")) << "the scan finds variables";
    ASSERT_TRUE(used.signals.count("entered")) << "the scan finds signals";
    ASSERT_TRUE(used.functions.count("on_startup")) << "the scan finds functions";
    ASSERT_TRUE(used.functions.count("on_inventory_slideout")) << "the scan finds the inventory hooks";

    auto expectKind = [](const std::map<std::string, std::string>& names, auto isKind, const char* what) {
        for (const auto& [name, where] : names) {
            const HoEngineName* entry = engineEntry(name);
            EXPECT_TRUE(entry && isKind(entry->kind)) << where << " uses the " << what << " " << name
                                                      << ", which HoEngineNames does not list as one";
        }
    };
    expectKind(used.variables, isVariableKind, "variable");
    expectKind(used.signals, [](HoEngineNameKind kind) { return kind == HoEngineNameKind::Signal; }, "signal");
    expectKind(used.functions, [](HoEngineNameKind kind) { return kind == HoEngineNameKind::Function; }, "function");

    const std::string page = testsupport::readFile(testsupport::sourceDir() / "docs/names.md");
    for (const HoEngineName& entry : HoEngineNames::all()) {
        std::string name = entry.name;
        // A pattern is written with the part that varies in angle brackets: `##txt_<key>`.
        const bool pattern = name.back() == '*';
        if (pattern)
            name.pop_back();
        EXPECT_NE(page.find("`" + name + (pattern ? "<" : "`")), std::string::npos) << "docs/names.md lacks " << entry.name;
        EXPECT_NE(used.code.find("\"" + name), std::string::npos) << "no code uses " << entry.name << " any more";
    }
}

TEST(EngineNamesReference, SaysWhichVariablesTheEngineSets) {
    struct Case {
        const char* name;
        bool known, sets;
    } cases[] = {
        {"##active_scene", true, true},   {"##profile_index", true, true}, {"##txt_door_locked", true, true},
        {"#ho_forced_object_03", true, false}, {"#no_hud", true, false},    {"##lock_opn", false, false},
        {"entered", true, false},         {"on_startup", true, false},     {"##txt", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HoEngineNames::known(c.name), c.known) << c.name;
        EXPECT_EQ(HoEngineNames::setsVariable(c.name), c.sets) << c.name;
    }
}
