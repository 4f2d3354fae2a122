/*
 * Writes a one-scene game as pictures, scene text and script, starts it, and then lets a test move
 * pins, call script functions and collect engine messages. start must come first, because the
 * other calls look the scene up in the running game. Messages pass through a static list that the
 * engine's callback fills and messages() empties.
 */
#include "UntangleFixture.h"

#include "Core/App/HoEngine.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// The callback captures nothing, so its list lives outside the fixture. All fixtures share it,
// which is why start clears it.
std::vector<std::string>& engineMessages() {
    static std::vector<std::string> messages;
    return messages;
}

std::string untangleElement(const std::string& name, const std::string& picture, int width, int height, int x, int y,
                            int z) {
    std::string text = "O " + name + (picture.empty() ? "" : ":" + picture) + "\n";
    if (!picture.empty())
        text += "I " + picture + "\n";
    return text + "W " + std::to_string(width) + "\nH " + std::to_string(height) + "\nX 1\nK 0 " +
           std::to_string(x) + "\nY 1\nK 0 " + std::to_string(y) + "\nZ 1\nK 0 " + std::to_string(z) + "\n";
}

} // namespace

void UntangleFixture::start(const std::vector<std::string>& strings, const std::string& init,
                            const std::string& functions, const std::string& sceneExtra, int tileWidth) {
    game.writePicture("mg_untangle", "back.png", 4, 4, 0xFF00FF00u);
    game.writePicture("mg_untangle", "tile.png", tileWidth, 4, 0xFFFFFFFFu);
    game.writePicture("mg_untangle", "tangled.png", tileWidth, 4, 0xFFFF0000u);
    std::string scene = untangleElement("back", "back.png", 256, 256, 128, 128, 100);
    // Clockwise from the top left, so 1-3 and 2-4 are the diagonals that cross at (100, 100).
    const int corners[4][2] = {{50, 50}, {150, 50}, {150, 150}, {50, 150}};
    for (int i = 0; i < 4; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "untangle_pin_%02d", i + 1);
        scene += untangleElement(name, "", 6, 6, corners[i][0], corners[i][1], 40);
    }
    scene += untangleElement("untangle_string", "tile.png", tileWidth, 4, 200, 230, 50);
    scene += untangleElement("untangle_string_tangled", "tangled.png", tileWidth, 4, 200, 240, 50);
    scene += sceneExtra;
    // The given strings are tied before the init text, so that text can clear them; functions come
    // after the closing brace as blocks of their own.
    std::string script = "init {\n hide $untangle_string\n hide $untangle_string_tangled\n";
    for (const std::string& string : strings)
        script += " new_untangle_string " + string + "\n";
    script += init + "}\nfun on_untangle_game_over %a %b {\n print over %a %b\n}\n" + functions;
    game.writeScene("mg_untangle", scene, script);
    game.start({"mg_untangle"}, std::string("lazy_load=") + (lazy ? "1" : "0") + "\nstartup=mg_untangle\nscenes.paths.gameplay=scenes/\n" + gameConfig);
    engineMessages().clear();
    HoEngine::instance()->messageCallback = [](const char* text, void*, HoEngine*) {
        engineMessages().push_back(text);
    };
    game.scene("mg_untangle");
}

void UntangleFixture::movePin(int pin, float x, float y) {
    char name[32];
    std::snprintf(name, sizeof name, "untangle_pin_%02d", pin);
    ESceneElement* element = untangle().findElement(name);
    // A failed ASSERT leaves only this method; the calling test goes on with the pin unmoved.
    ASSERT_NE(element, nullptr);
    element->forcedPosition = true;
    element->forcedX = x;
    element->forcedY = y;
    element->markDirty();
    // The element's own x and y get the forced place too, so both agree.
    element->x.setNumber(x);
    element->y.setNumber(y);
}

void UntangleFixture::call(const char* function) {
    untangle().scriptContext()->findOrCreateFunction(function)->call(true, nullptr);
}

std::vector<std::string> UntangleFixture::messages() {
    std::vector<std::string> taken;
    // The swap leaves the shared list empty, so the next call returns only newer messages.
    taken.swap(engineMessages());
    return taken;
}
