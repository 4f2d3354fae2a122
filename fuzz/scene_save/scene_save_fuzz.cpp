// A scene's part of a save game, read into a small scene as the content set restores it. The
// first byte picks the form: 'x' an XML scene node, else a binary file. As for the other binary
// target, an odd first byte takes the rest as the file itself and an even one cuts it into
// records (a length byte, then the bytes) that the archive's own writer stores, since random
// bytes never pass the check bytes.
#include "../SaveFuzzResolver.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoSaveDocument.h"
#include "Core/Saves/HoSaveResolver.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Scene/ESceneLoader.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// The one scene "fuzz" and what names in it resolve to.
class SceneResolver : public PoolSaveResolver {
public:
    explicit SceneResolver(HoScene& scene) : scene_(scene) {}
    HoScene* findScene(const char* name) override { return name && std::string_view(name) == "fuzz" ? &scene_ : nullptr; }
    std::vector<const char*> sceneNames() override { return {scene_.fullName}; }
    ESceneElement* findElement(HoScene* scene, const char* name) override { return scene->findElement(name); }
    ESceneGroup* findGroup(HoScene* scene, const char* name) override { return scene->findGroup(name); }
    HoScriptFunction* findOrCreateFunction(HoScene* scene, const char* name) override {
        return scene->scriptContext()->findOrCreateFunction(name);
    }
    HoScriptTask* findOrCreateTask(HoScene* scene, const char* name) override {
        return scene->scriptContext()->findOrCreateTask(name);
    }
    HoScriptSignal* findOrCreateSignal(HoScene* scene, const char* name) override {
        return scene->scriptContext()->findOrCreateSignal(name);
    }

private:
    HoScene& scene_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KLog::setEcho(false);
    if (size == 0)
        return 0;
    HoScene scene(nullptr);
    scene.fullName = scene.localName = gameNames().intern("fuzz");
    scene.loadStream(ESceneLoader::convert("O lamp\nO chair\nO crop_window\nC crop_window:0:0\nc lamp\n"), "data/scenes/fuzz");
    scene.applySettings();
    SceneResolver resolver(scene);
    if (data[0] == 'x') {
        HoXmlArchive archive(&resolver);
        parseSaveDocument(archive.globalDocument(), std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), "fuzz");
        archive.setCurrentNode(archive.globalDocument().first_child());
        archive.serializeScene(scene, "fuzz");
        return 0;
    }
    std::string file = saveFileFromInput(data, size);
    HoBinaryArchive archive(&resolver);
    if (archive.openReadBytes(std::move(file)))
        scene.serializeBinary(archive);
    archive.close();
    return 0;
}
