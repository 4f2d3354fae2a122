/*
 * Lays out what a guide scene needs in the test's folder and then starts the engine on it. The
 * files, pictures and scene texts must be on disk before the last call of start, because the
 * engine reads them from there. The other methods look at what the guide leaves behind: a scene
 * variable or the text of its texture list.
 */
#include "GuideFixture.h"

#include "Platform/Images/KPngWriter.h"
#include "SceneObjects/Scene/HoScene.h"
#include "support/TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

void GuideFixture::start(bool texturesIsFolder, bool withHall) {
    namespace fs = std::filesystem;
    const fs::path home = game.base.folder();
    fs::create_directories(home / "data");
    // overwrite_existing is needed because fs::copy otherwise reports an error for a file that is
    // already there.
    fs::copy(testsupport::sourceDir() / "data/texts", home / "data/texts",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    game.base.write("data/templates.cfg", "guide=HoSceneStrategyGuide\n");
    if (texturesIsFolder)
        fs::create_directories(home / "data/textures.cfg");
    else
        game.base.write("data/textures.cfg", "old=1\n");
    game.base.write("data/strategy_guide/guide.xml",
                    "<xml><toc><h2>Contents</h2><ul><li>One</li><li>Two</li><li>Three</li></ul></toc><guide>"
                    "<chapter><h2>One</h2><page><ul><li>a1</li><li>a2</li></ul><img src=\"a.png\"/>"
                    "<img src=\"b.png\"/></page><page><ul><li>b1</li><li>b2</li></ul></page></chapter>"
                    "<chapter><h2>Two</h2><page><ul><li>c1</li></ul><img src=\"c.png\"/></page></chapter>"
                    "<chapter><h2>Three</h2><page><ul><li>d1</li></ul></page><page><ul><li>e1</li></ul></page>"
                    "</chapter></guide></xml>");
    fs::create_directories(home / "data/strategy_guide/screens");
    // 64 pixels of opaque grey fill one 8 x 8 picture, and the three files share them.
    const std::vector<uint32_t> pixels(64, 0xFF808080u);
    for (const char* name : {"a.png", "b.png", "c.png"})
        ASSERT_TRUE(KPngWriter::writeFile((home / "data/strategy_guide/screens" / name).string(), 8, 8, pixels.data()));
    std::string scene;
    for (const char* name : {"sg_title", "sg_text", "sg_toc_title", "sg_toc_text"})
        scene += std::string("O ") + name + "\nW 300\nH 30\nX 1\nK 0 200\nY 1\nK 0 100\nG 1 0 255 255 255 0 0 0 0 0 0 0\n";
    // Image i stands at x = 100 * i, so sg_image_02 is at 200; with the hall the loop starts at 2
    // and makes four images.
    for (int i = withHall ? 2 : 1; i <= 5; ++i)
        scene += "O sg_image_0" + std::to_string(i) + "\nW 100\nH 80\nX 1\nK 0 " + std::to_string(100 * i) +
                 "\nY 1\nK 0 300\n";
    game.writeScene("guide", scene, "init {\n set #sg 1\n}\n");
    std::vector<std::string> scenes{"guide"};
    if (withHall) {
        game.writeHall(8);
        scenes.push_back("hall");
    }
    game.start(scenes, "startup=guide\nscenes.paths.gameplay=scenes/\ntextures.atlas_format=png\n");
}

float GuideFixture::variable(const char* name) {
    HoSceneVariable* found = guide().findVariable(name);
    // A missing variable gives -100, which differs from the -1 the guide stores while the contents
    // are open.
    return found ? found->value->number() : -100;
}

std::string GuideFixture::texturesFile() {
    std::ifstream in(game.base.folder() / "data/textures.cfg");
    std::stringstream text;
    // A file that cannot be opened leaves the string empty.
    text << in.rdbuf();
    return text.str();
}
