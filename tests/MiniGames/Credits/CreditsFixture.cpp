/*
 * Writes a small game into a folder of its own, starts it on the credits scene and then steps it
 * tick by tick. start writes all the files first and launches the game last; the other methods
 * that touch the scene need it to have run. The running script reports back in two ways: the
 * printed word "end", which ticksToEnd watches for, and three counters that tests read as scene
 * variables.
 */
#include "CreditsFixture.h"

#include "SceneObjects/Scene/HoScene.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <filesystem>

// The heading is a row of its own, so the sheet holds names + 1 entries: 59 names give 60, and
// entry 50 is "Name 49". Both styles are centred, but only the heading is bold.
std::string CreditsFixture::creditsXml(int names) {
    std::string rows = "<Row><Cell ss:StyleID=\"head\"><Data>Made by</Data></Cell></Row>";
    for (int i = 0; i < names; ++i)
        rows += "<Row><Cell ss:StyleID=\"name\"><Data>Name " + std::to_string(i) + "</Data></Cell></Row>";
    return "<?xml version=\"1.0\"?><Workbook><Styles>"
           "<Style ss:ID=\"head\"><Font ss:Bold=\"1\"/><Alignment ss:Horizontal=\"Center\"/></Style>"
           "<Style ss:ID=\"name\"><Alignment ss:Horizontal=\"Center\"/></Style></Styles>"
           "<Worksheet><Table>" +
           rows + "</Table></Worksheet></Workbook>";
}

void CreditsFixture::start(int names, const std::string& textModelFont) {
    namespace fs = std::filesystem;
    // The copy below creates data/texts itself but not its parent, so data has to exist first.
    fs::create_directories(game.base.folder() / "data");
    fs::copy(testsupport::sourceDir() / "data/texts", game.base.folder() / "data/texts",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    game.base.write("data/templates.cfg", "credits=ESceneCredits\n");
    game.base.write("data/c/scenes/credits/credits.xml", creditsXml(names));
    // Title and text share this block and differ only in the font given on the G line. Their x and
    // z match the target's.
    const std::string model = "W 300\nH 20\nX 1\nK 0 160\nY 1\nK 0 -500\nZ 1\nK 0 40\n";
    game.writeScene("credits",
                    "O e_credits_target\nW 10\nH 10\nX 1\nK 0 160\nY 1\nK 0 100\nZ 1\nK 0 40\n"
                    "O e_credits_title\n" + model + "G 2 1 255 255 255 0 0 0 0 0 0 0\n"
                    "O e_credits_text\n" + model + "G " + textModelFont + " 1 255 255 255 0 0 0 0 0 0 0\n",
                    "init {\n set #sets 0\n set #entered 0\n set #left 0\n}\n"
                    "fun e_on_end_credits {\n print end\n}\n"
                    "fun e_on_text_set %line %text {\n add #sets 1\n}\n"
                    "fun e_on_text_enter %line %text {\n add #entered 1\n}\n"
                    "fun e_on_text_leave %line %text {\n add #left 1\n}\n");
    game.start({"credits"}, "startup=credits\nscenes.paths.gameplay=scenes/\ntextures.atlas_format=png\n");
}

// Counts from 1, so an "end" on the very first tick returns 1. An "end" on the last allowed tick
// also returns limit, which is why callers test for less than limit.
int CreditsFixture::ticksToEnd(int limit) {
    for (int i = 1; i <= limit; ++i) {
        ticks(1);
        const std::vector<std::string> lines = game.printed();
        if (std::find(lines.begin(), lines.end(), "end") != lines.end())
            return i;
    }
    return limit;
}

// Creates the variable when the script has not set it, as with #e_paused and #e_speed, which init
// leaves out.
void CreditsFixture::setVariable(const char* name, float value) {
    credits().findOrCreateVariable(name)->value->setNumber(value);
}
