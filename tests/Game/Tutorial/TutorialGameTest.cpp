#include "Content/ContentFixture.h"
#include "Content/PointerFixture.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoTrig.h"
#include "Game/Content/HoContent.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The game folder that docs/tutorial.md builds, file by file.
fs::path tutorialFolder() {
    return testsupport::sourceDir() / "tests/Game/Tutorial/game";
}

// The fenced code blocks of a Markdown text, less shell commands ("```sh").
std::vector<std::string> snippets(const std::string& markdown) {
    std::vector<std::string> blocks;
    std::string block;
    bool inside = false, kept = false;
    size_t start = 0;
    while (start < markdown.size()) {
        size_t end = markdown.find('\n', start);
        if (end == std::string::npos)
            end = markdown.size();
        const std::string line = markdown.substr(start, end - start);
        start = end + 1;
        if (line.rfind("```", 0) == 0) {
            if (inside && kept)
                blocks.push_back(block);
            kept = !inside && line != "```sh";
            inside = !inside;
            block.clear();
        } else if (inside) {
            block += line + "\n";
        }
    }
    return blocks;
}

} // namespace

// Each page of the guide shows files of one small game folder: every fenced snippet of the page
// must be found, verbatim, in a file of that folder.
TEST(Tutorial, EverySnippetIsTakenFromItsGameFolder) {
    const struct {
        const char* page;
        const char* folder;
        size_t atLeast;
    } pages[] = {{"docs/tutorial.md", "tests/Game/Tutorial/game", 8},
                 {"docs/replays.md", "tests/Game/Tutorial/game", 1},
                 {"docs/game.md", "tests/Game/Tutorial/house", 15},
                 {"docs/scenes.md", "tests/Game/Tutorial/house", 1},
                 {"docs/howto.md", "tests/Game/Tutorial/lighthouse", 13}};
    for (const auto& row : pages) {
        std::vector<std::string> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(testsupport::sourceDir() / row.folder))
            if (entry.is_regular_file())
                files.push_back(testsupport::readFile(entry.path()));
        const std::vector<std::string> blocks = snippets(testsupport::readFile(testsupport::sourceDir() / row.page));
        EXPECT_GE(blocks.size(), row.atLeast) << row.page;
        for (const std::string& block : blocks) {
            bool found = false;
            for (const std::string& file : files)
                found = found || file.find(block) != std::string::npos;
            EXPECT_TRUE(found) << row.page << ": not in " << row.folder << ":\n" << block;
        }
    }
}

// The tutorial's game, played as a player would: the locked door, the drawer's close-up, the
// key taken and used on the lock, the close-up closed and the door opened.
TEST(Tutorial, TheGamePlaysToTheOpenDoorWithoutAScriptError) {
    buildTrigTables(); // the hit test turns points by the elements' angles
    ContentFixture fixture;
    fs::copy(tutorialFolder(), fixture.folder(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // After the fixture's game, which takes its own screen size: pointer positions are scene units.
    PointerFixture pointer(1024, 768);
    ASSERT_TRUE(pointer.ready());
    HoEngine& engine = fixture.startEngine();
    std::vector<std::string> errors;
    engine.messageCallback = [](const char* text, void* user, HoEngine*) {
        static_cast<std::vector<std::string>*>(user)->push_back(text);
    };
    engine.messageUserData = &errors;
    HoContent& content = fixture.current();
    auto ticks = [&content](int count) {
        for (int i = 0; i < count; ++i)
            content.tick();
    };
    auto click = [&](float x, float y) { pointer.clickIn(content, x, y, 150); };
    ticks(200);
    ASSERT_NE(content.scenes().mainScene(), nullptr);
    EXPECT_STREQ(content.scenes().mainScene()->fullName, "room");

    click(780, 400); // the door
    click(300, 560); // the drawer
    EXPECT_EQ(content.scenes().activeScene(), content.scenes().findScene("room_zz_drawer"));
    click(400, 400); // the key
    click(640, 400); // the lock
    click(512, 540); // back
    EXPECT_EQ(content.scenes().activeScene(), content.scenes().mainScene());
    click(780, 400); // the door again

    EXPECT_EQ(fixture.printed(), (std::vector<std::string>{"tutorial started", "room enter", "the door is locked",
                                                           "lock opened", "the door opens"}));
    EXPECT_FALSE(content.scenes().gameScene()->scriptContext()->state().scriptErrorFlag);
    for (const std::string& error : errors)
        ADD_FAILURE() << error;
    // Nor a mistake in its data.
    EXPECT_EQ(KLog::contents().find(": Error"), std::string::npos) << KLog::contents();
}
