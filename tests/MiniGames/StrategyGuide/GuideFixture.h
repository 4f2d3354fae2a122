#pragma once

#include "MiniGameFixture.h"

#include "MiniGames/StrategyGuide/HoSceneStrategyGuide.h"

#include <string>

// A scene "guide" of class HoSceneStrategyGuide (data/templates.cfg) over a copy of the demo's
// fonts, with the nine elements and data/strategy_guide/guide.xml: contents of three lines and
// chapters "One" (pages of two lines; the first shows a.png and b.png), "Two" (one page, c.png)
// and "Three" (two pages). The screenshots are 8 x 8 pictures.
class GuideFixture {
public:
    // texturesIsFolder: "data/textures.cfg" is a folder, so it cannot be written. withHall: the
    // fixture's "hall" is listed too, and the guide's file leaves out sg_image_01 (a test makes it).
    void start(bool texturesIsFolder = false, bool withHall = false);
    HoSceneStrategyGuide& guide() { return game.sceneAs<HoSceneStrategyGuide>("guide"); }
    float variable(const char* name);
    std::string texturesFile();

    MiniGameFixture game;
};
