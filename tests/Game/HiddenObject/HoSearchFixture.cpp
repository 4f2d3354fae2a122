/*
 * Builds a small content set on disk, starts the engine on it and then drives one hidden-object
 * scene by direct calls. The content is written first and the engine comes up last, so extra
 * scenes, configuration lines and pictures have to be handed in before the start. After that the
 * helpers find a scene by name at each call and act on it: they run its functions, set its
 * variables, pick objects and advance it tick by tick. The content pointer is set only at the end
 * of a start, so no scene helper works before one.
 */
#include "HoSearchFixture.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoTrig.h"
#include "Game/Content/HoContent.h"
#include "Game/HiddenObject/HoSceneHo.h"
#include "Platform/Images/KPngWriter.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Element/HoSceneElementHoInfo.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"
#include "support/TestEnvironment.h"

#include <cstdio>
#include <filesystem>

namespace {

// One label per item but the owl, whose name stays unlocalized; all of different lengths.
const char* const kLabels[][2] = {
    {"ho_cup", "Cup"},           {"ho_coin", "Coin"},          {"ho_jar", "A jar"},
    {"ho_leaf", "A leaf"},       {"ho_hat", "Top hat"},        {"ho_mask", "Tin mask"},
    {"ho_fan", "Paper fan"},     {"ho_bell", "Brass bell"},    {"ho_comb", "Silver comb"},
    {"ho_lamp", "Old oil lamp"}, {"ho_key", "Rusty old key"}, {"ho_book", "Book of psalms"},
};

} // namespace

void HoSearchFixture::SetUpTestSuite() {
    buildTrigTables(); // the found image's box turns with the engine's tables
}

void HoSearchFixture::start(const std::vector<std::pair<std::string, std::string>>& extraScenes,
                            const std::string& config) {
    namespace fs = std::filesystem;
    // The fixtures come from the source tree and are copied into the test's own folder, so nothing
    // a test writes or overwrites reaches the originals.
    const fs::path source = testsupport::sourceDir();
    fs::create_directories(fixture.folder() / "data/c/scenes");
    fs::copy(source / "tests/Game/HiddenObject/fixtures/ho_attic", fixture.folder() / "data/c/scenes/ho_attic",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy(source / "data/texts", fixture.folder() / "data/texts",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::string rows;
    for (const auto& label : kLabels)
        rows += std::string("<Row><Cell><Data>") + label[0] + "</Data></Cell><Cell><Data>" + label[1] +
                "</Data></Cell></Row>\n";
    // This has to follow the copy of the texts folder, which overwrites existing files and could
    // put another table in place of these labels.
    fixture.write("data/texts/Localization.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Workbook><Worksheet><Table>\n" + rows +
                      "</Table></Worksheet></Workbook>\n");
    fixture.write("data/content.cfg", "main=c\n");
    // The caller's lines go last, each needing its own line break when there are several; the line
    // before them already ends in one.
    fixture.write("data/game.cfg", "scenes.paths.gameplay=scenes/\nscenes.paths.common=common/\n"
                                   "hud.ho.inventory_font=1\n" + config);
    // The attic heads the list in every set. An extra scene "ho_sil" adds
    // "data/c/scenes/ho_sil/ho_sil", the path of its file without the extension.
    std::string list = "data/c/scenes/ho_attic/ho_attic\n";
    for (const auto& [name, text] : extraScenes) {
        fixture.write("data/c/scenes/" + name + "/" + name + ".scene", text);
        list += "data/c/scenes/" + name + "/" + name + "\n";
    }
    fixture.write("data/c/scenes.cfg", list);
    HoEngine& engine = fixture.startEngine();
    engine.useFont(1, true);
    content = &fixture.current();
    // Drops whatever was printed during startup, so that a test's first reading holds only its own
    // lines.
    fixture.printed();
}

std::string HoSearchFixture::silhouetteScene(bool withoutSilhouette) {
    std::string text;
    // An empty name continues the element before.
    auto element = [&text](const std::string& name, int x) {
        if (!name.empty())
            text += "O " + name + "\n";
        text += "W 40\nH 20\nX 1\nK 0 " + std::to_string(x) + "\nY 1\nK 0 100\n";
    };
    // The objects stand 20 apart, from x 20 for "ho_i01" to x 220 for "ho_i11", while the
    // silhouettes share x 0. The two-digit number keeps the names of an object and its silhouette
    // in step.
    for (int i = 1; i <= 11; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%.2d", i);
        element(std::string("ho_i") + number, 20 * i);
        if (!(withoutSilhouette && i == 5))
            element(std::string("sil_i") + number, 0);
    }
    // The three objects stand on the same spot, and the suffixes "|2" and "|3" make them one item,
    // "ho_c".
    for (const char* name : {"ho_c", "ho_c|2", "ho_c|3"})
        element(name, 300);
    text += "O sil_c\nI sil_c.png\n";
    // Gives "sil_c" its size and place below the picture line just written, without opening a
    // second element.
    element("", 0);
    return text;
}

void HoSearchFixture::startSilhouettes(const std::string& config, bool withoutSilhouette) {
    // Four opaque black pixels, enough for a picture of 2 by 2.
    const uint32_t black[4] = {0xff000000u, 0xff000000u, 0xff000000u, 0xff000000u};
    std::filesystem::create_directories(fixture.folder() / "data/c/scenes/ho_sil");
    KPngWriter::writeFile((fixture.folder() / "data/c/scenes/ho_sil/sil_c.png").string(), 2, 2, black);
    start({{"ho_sil", silhouetteScene(withoutSilhouette)}}, config);
}

HoSceneHo& HoSearchFixture::search(const char* name) {
    // The cast narrows the result to hidden-object scenes, so the name of an ordinary scene fails
    // the expectation just as an unknown name does.
    auto* scene = dynamic_cast<HoSceneHo*>(content->scenes().findScene(HoEngine::intern(name)));
    EXPECT_NE(scene, nullptr) << name;
    return *scene;
}

void HoSearchFixture::ticks(int count, const char* name) {
    HoSceneHo& scene = search(name);
    for (int i = 0; i < count; ++i)
        scene.tick();
}

void HoSearchFixture::call(const char* function, const char* name) {
    search(name).scriptContext()->findOrCreateFunction(function)->call(false, nullptr);
}

void HoSearchFixture::setNumber(const char* variable, float value, const char* name) {
    search(name).findOrCreateVariable(variable)->value->setNumber(value);
}

void HoSearchFixture::setText(const char* variable, const char* value, const char* name) {
    // The text is handed over as an interned name, not as the caller's own pointer.
    search(name).findOrCreateVariable(variable)->value->setText(HoEngine::intern(value));
}

HoSceneHOItem* HoSearchFixture::item(const char* itemName, const char* name) {
    return search(name).findItem(itemName);
}

ESceneElement* HoSearchFixture::element(const char* elementName, const char* name) {
    return search(name).findElement(elementName);
}

void HoSearchFixture::pickAll(HoSceneHOItem* item) {
    for (ESceneElement* object : item->elements) {
        if (object->hoInfo && object->hoInfo->target)
            object->hoInfo->target->visible = false;
        object->pick();
    }
}

int HoSearchFixture::ticksUntilStruckOut(HoSceneHOItem* item, int limit, const char* name) {
    for (int i = 1; i <= limit; ++i) {
        // The tick comes before the check, so the result starts at 1 even for an item already
        // struck out, and callers can test for more than 0.
        ticks(1, name);
        if (item->isStruckOut())
            return i;
    }
    return -1;
}
