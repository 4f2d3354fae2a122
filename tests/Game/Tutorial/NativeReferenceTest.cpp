#include "Content/ContentFixture.h"

#include "Game/Content/HoContent.h"
#include "Game/Content/Natives/HoContentNatives.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

// docs/natives.md names every native a script can call: the content set's table, and whatever
// the scenes of a small game bind once it runs (the house's game scene, hud and search), so a
// native added to a scene class without a line in the guide fails here.
TEST(NativeReference, EveryBoundNativeIsListed) {
    const std::string reference = testsupport::readFile(testsupport::sourceDir() / "docs/natives.md");
    auto listed = [&reference](const std::string& name) { return reference.find("`" + name + "`") != std::string::npos; };
    for (int i = 0; i < kContentNativeCount; ++i)
        EXPECT_TRUE(listed(kContentNatives[i].name)) << kContentNatives[i].name;

    ContentFixture fixture;
    fs::copy(testsupport::sourceDir() / "tests/Game/Tutorial/house", fixture.folder(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fixture.write("data/content.cfg", "main=house\n"); // the house's scenes, built at start
    fixture.startEngine();
    std::set<std::string> bound;
    for (const auto& scene : fixture.current().scenes())
        for (const HoScriptFunction* function : scene->scriptContext()->functions())
            if (function->nativeCallback && function->name)
                bound.insert(function->name);
    EXPECT_TRUE(bound.count("ho_do_init")) << "the search scene binds its natives";
    for (const std::string& name : bound)
        EXPECT_TRUE(listed(name)) << name;
}
