/*
 * Writes a small scene, its pictures and its script through the base fixture, starts the game on
 * them and lets a test put balls on the path by hand. start has to come first: it fetches the
 * scene pointer that the other methods use, which is null until then. inject and chainText share
 * one letter code, so a test can write a chain and compare what is left of it.
 */
#include "ZumaFixture.h"

#include "Game/Content/HoContent.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoSceneInputRecord.h"

#include <gtest/gtest.h>

namespace {

std::string zumaElement(const std::string& name, const std::string& picture, int size, int x, int y) {
    std::string text = "O " + name + (picture.empty() ? "" : ":" + picture) + "\n";
    if (!picture.empty())
        text += "I " + picture + "\n";
    return text + "W " + std::to_string(size) + "\nH " + std::to_string(size) + "\nX 1\nK 0 " + std::to_string(x) +
           "\nY 1\nK 0 " + std::to_string(y) + "\n";
}

} // namespace

void ZumaFixture::start(const std::string& scriptInit, const std::string& functions, const std::string& sceneExtra) {
    const uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    std::string scene;
    for (int kind = 0; kind < 3; ++kind) {
        const std::string name = "b" + std::to_string(kind);
        game.writePicture("zuma", name + ".png", 20, 20, colours[kind]);
        scene += zumaElement(name, name + ".png", 20, 300, 10);
    }
    // Fully transparent, so render gives the depth without showing a colour of its own.
    game.writePicture("zuma", "render.png", 4, 4, 0x00000000u);
    game.writePicture("zuma", "special.png", 20, 20, 0xFFFFFF00u);
    game.writePicture("zuma", "mark.png", 12, 12, 0xFFFF00FFu);
    scene += zumaElement("p0", "", 4, 10, 120) + zumaElement("p1", "mark.png", 12, 160, 60) +
             zumaElement("p2", "", 4, 310, 120);
    scene += zumaElement("gun", "", 10, 160, 220) + zumaElement("render", "render.png", 4, 160, 120) + "Z 1\nK 0 50\n";
    scene += zumaElement("place_00", "", 20, 140, 230) + zumaElement("place_01", "", 20, 180, 230);
    scene += zumaElement("bomb", "special.png", 20, 300, 30) + zumaElement("slow", "special.png", 20, 300, 50);
    scene += sceneExtra;
    const std::string event = " %kind %colour %x %y {\n print ";
    // scriptInit comes last in the block, so its lines override the defaults: " set #zuma_enable
    // 0" leaves the game paused.
    std::string script = "init {\n"
                         " hide $b0\n hide $b1\n hide $b2\n hide $bomb\n hide $slow\n"
                         " set #zuma_main_points[0] $p0\n set #zuma_main_points[1] $p1\n"
                         " set #zuma_main_points[2] $p2\n"
                         " set $ball[0] $b0\n set $ball[1] $b1\n set $ball[2] $b2\n"
                         " set #zuma_enable 1\n" +
                         scriptInit + "}\n";
    // A handler the test brings is recognised by its name and the space after it; the printing one
    // is then left out, so that the name is declared once.
    for (const char* name : {"onGunFired", "onHit", "onDestroyed", "onBallReachedEnd"})
        if (functions.find(std::string("fun ") + name + " ") == std::string::npos)
            script += std::string("fun ") + name + event + name + " %kind %colour %x %y\n}\n";
    script += functions;
    game.writeScene("zuma", scene, script);
    std::vector<std::string> names{"zuma"};
    names.insert(names.end(), otherScenes.begin(), otherScenes.end());
    game.start(names, gameConfig);
    zuma_ = &game.sceneAs<HoSceneZuma>("zuma");
    game.pointTo(160, 0);
    // Gives up after three ticks, as some tests' scripts never let the set-up finish.
    for (int i = 0; i < 3 && !zuma_->isSetUp(); ++i)
        ticks(1);
}

void ZumaFixture::straightPath(int count) {
    // Both ends count: 2000 points run from x = 0 to 1999, a length of 1999.
    zuma_->resamplePath({{0, 100}, {float(count - 1), 100}}, float(count - 1));
}

void ZumaFixture::inject(const std::string& balls, int tail, int spacing) {
    auto& chain = zuma_->chain();
    chain.clear();
    int index = tail;
    for (char c : balls) {
        HoSceneZuma::FigurePtr ball;
        if (c == 's')
            ball = zuma_->makeFigure(zuma_->findElement("slow"), HoSceneZuma::Figure::kSlow, -1);
        else if (c == 'b')
            ball = zuma_->makeFigure(zuma_->findElement("bomb"), HoSceneZuma::Figure::kBomb, -1);
        else
            ball = zuma_->makeBall(c - '0');
        ball->moveTo(index);
        ball->previousPathIndex = index;
        chain.push_back(std::move(ball));
        index += spacing;
    }
}

std::string ZumaFixture::chainText() {
    std::string text;
    for (const auto& ball : zuma_->chain()) {
        // The kind is tested before the colour, which makes a single digit only from 0 to 9.
        if (ball->kind == HoSceneZuma::Figure::kSlow)
            text += 's';
        else if (ball->kind == HoSceneZuma::Figure::kBomb)
            text += 'b';
        else if (ball->kind == HoSceneZuma::Figure::kPlaceholder)
            text += '_';
        else
            text += char('0' + ball->colour);
    }
    return text;
}

void ZumaFixture::click(float x, float y) {
    game.pointTo(x, y);
    game.content().input().record().click = true;
    ticks(1);
    // Lowered again so that the ticks after this one see no click.
    game.content().input().record().click = false;
}
