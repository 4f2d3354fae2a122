#pragma once

#include "MiniGameFixture.h"

#include "MiniGames/Credits/ESceneCredits.h"

#include <string>

// A scene "credits" of class ESceneCredits (data/templates.cfg) over a copy of the demo's fonts:
// the target at (160, 100), the title (font 2) and text (font 1) models 300 wide, and a
// credits.xml of a heading and `names` names. Its script prints "end" at the credits' end and
// counts the lines set, entering and leaving the view in #sets, #entered and #left.
class CreditsFixture {
public:
    void start(int names, const std::string& textModelFont = "1");
    ESceneCredits& credits() { return game.sceneAs<ESceneCredits>("credits"); }
    void ticks(int count) { game.ticks(credits(), count); }
    // Ticks until the script printed "end" or limit ticks went; the ticks it took (limit: none).
    int ticksToEnd(int limit);
    void setVariable(const char* name, float value);
    static std::string creditsXml(int names);

    MiniGameFixture game;
};
