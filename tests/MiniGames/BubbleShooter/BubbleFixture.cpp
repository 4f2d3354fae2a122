/*
 * Builds a bubble shooter scene from generated pictures, element text and script text, then drives
 * it tick by tick. start() has to come first: it writes the scene, loads it and stores the scene
 * pointer that the board, shot and click helpers go through. The helpers then change the live
 * board directly, while the printing event functions put into the script let a test see which
 * events were raised. count() works on lines already collected and needs no scene.
 */
#include "BubbleFixture.h"

#include "Core/App/HoScreen.h"
#include "Game/Content/HoContent.h"
#include "SceneObjects/Scene/HoSceneInputRecord.h"

#include <gtest/gtest.h>

namespace {

std::string bubbleElement(const std::string& name, const std::string& picture, int width, int height, int x, int y) {
    std::string text = "O " + name + (picture.empty() ? "" : ":" + picture) + "\n";
    if (!picture.empty())
        text += "I " + picture + "\n";
    return text + "W " + std::to_string(width) + "\nH " + std::to_string(height) + "\nX 1\nK 0 " +
           std::to_string(x) + "\nY 1\nK 0 " + std::to_string(y) + "\n";
}

} // namespace

void BubbleFixture::start(const std::string& scriptInit, const std::string& functions, const std::string& layoutLines,
                          int kinds) {
    const uint32_t colours[5] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFFFFFFFFu};
    std::string scene;
    std::string init = "init {\n";
    for (int kind = 0; kind < kinds; ++kind) {
        const std::string name = "b" + std::to_string(kind);
        game.writePicture("bubbleshooter", name + ".png", 40, 40, colours[kind % 5]);
        scene += bubbleElement(name, name + ".png", 40, 40, 900, 40 + 50 * kind);
        init += " hide $" + name + "\n set $bubble[" + std::to_string(kind) + "] $" + name + "\n";
    }
    game.writePicture("bubbleshooter", "render.png", 4, 4, 0x00000000u);
    scene += bubbleElement("table", "", 400, 600, 200, 300);
    scene += bubbleElement("table_small", "", 400, 200, 200, 100); // 5 rows
    scene += bubbleElement("table_narrow", "", 50, 600, 200, 300); // 1 column
    if (ownRender)
        scene += bubbleElement("render", "render.png", 4, 4, 100, 100) + "Z 1\nK 0 50\n";
    scene += bubbleElement("gun", "", 40, 40, 200, 560);
    // On the gun: its y adds to the gun's for the danger line.
    scene += bubbleElement("place_00", "", 40, 40, 0, 0) + "P gun\nF 110000000\n";
    scene += bubbleElement("place_01", "", 40, 40, 260, 580);
    // The table is chosen before scriptInit runs, so a test can override it there, for example
    // with $table_small.
    init += " set #_table $table\n" + scriptInit + "}\n";
    std::string script = layoutLines + init;
    // The trailing space in the searched text makes the whole name count: a test's own "fun
    // onBubbleDroped " does not suppress the printing onBubbleDrop. A function written without a
    // space after its name would not be found, and the printing one would be added beside it.
    for (const char* name : {"onGunFired", "onGunAddFigure", "onBulletHit", "onBulletWallHit", "onDestroyed",
                             "onBubbleDrop", "onBubbleDroped"})
        if (functions.find(std::string("fun ") + name + " ") == std::string::npos)
            script += std::string("fun ") + name + " %colour %x %y {\n print " + name + " %colour %x %y\n}\n";
    for (const char* name : {"onGunChangeFigure", "onNewRow", "onStartReset", "onReset"})
        if (functions.find(std::string("fun ") + name + " ") == std::string::npos)
            script += std::string("fun ") + name + " {\n print " + name + "\n}\n";
    script += functions;
    game.writeScene("bubbleshooter", scene, script);
    std::vector<std::string> names{"bubbleshooter"};
    names.insert(names.end(), otherScenes.begin(), otherScenes.end());
    game.start(names, gameConfig);
    screenWidth = 1024;
    screenHeight = 768;
    bubbles_ = &game.sceneAs<HoSceneBubbleShooter>("bubbleshooter");
    game.pointTo(200, 100);
    // The limit of four ticks ends the loop when a script keeps the scene from setting up;
    // isSetUp() then stays false for the test to check.
    for (int i = 0; i < 4 && !bubbles_->isSetUp(); ++i)
        ticks(1);
}

// Fields hold plain pointers to bubbles, so they are emptied together with the lists; otherwise
// they could point at bubbles that are gone. A shot in flight is left alone.
void BubbleFixture::clearBoard() {
    for (HoSceneBubbleShooter::Field* field : bubbles_->fields())
        field->bubble = nullptr;
    bubbles_->board().clear();
    bubbles_->popping().clear();
    bubbles_->falling().clear();
}

// The position in the string is the column, so "234" fills columns 0 to 2. Bubbles already on the
// board are not cleared first.
void BubbleFixture::placeRows(const std::vector<std::string>& rows) {
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (rows[r][c] >= '0' && rows[r][c] <= '9')
                bubbles_->placeBubble(bubbles_->field(int(c), int(r)), rows[r][c] - '0');
}

void BubbleFixture::shoot(int colour, float x, float y, float angle) {
    ASSERT_NE(bubbles_->makeShot(colour, x, y, angle), nullptr);
}

void BubbleFixture::click(float x, float y) {
    game.pointTo(x, y);
    // The click is set for a single tick and taken back, so later ticks do not see it again.
    game.content().input().record().click = true;
    ticks(1);
    game.content().input().record().click = false;
}

int BubbleFixture::count(const std::vector<std::string>& lines, const std::string& word) {
    int n = 0;
    for (const std::string& line : lines)
        n += line.compare(0, word.size(), word) == 0 && (line.size() == word.size() || line[word.size()] == ' ');
    return n;
}
