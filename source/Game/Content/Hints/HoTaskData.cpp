/*
 * Keeps one document of the scenes' task data from loading to saving. read() takes the first
 * source that loads, the profile's file and then the shipped one, or else builds the document from
 * the scenes; after that it hands the data to every gameplay scene. Until read() has run there is
 * no document, and recordScene() and save() do nothing.
 */
#include "Game/Content/Hints/HoTaskData.h"

#include "Core/Saves/HoTaskDataDocument.h"
#include "Game/HiddenObject/HoTaskRegistry.h"
#include "SceneObjects/Scene/HoScene.h"

HoTaskData::HoTaskData(HoSaveResolver& resolver) : resolver_(resolver) {}

HoTaskData::~HoTaskData() = default;

std::string HoTaskData::shippedPath(const char* folder) {
    return std::string("data/") + (folder ? folder : "") + "/tasks_data.xml";
}

std::string HoTaskData::savePath(const std::string& profileFolder) {
    // An empty folder stays empty instead of becoming "/tasks_data.sav".
    return profileFolder.empty() ? profileFolder : profileFolder + "/tasks_data.sav";
}

void HoTaskData::read(const std::string& savedPath, const std::string& shippedPath,
                      const std::vector<std::unique_ptr<HoScene>>& scenes, HoSceneHost* host) {
    document_ = std::make_unique<HoTaskDataDocument>(resolver_);
    // The profile's file may be zipped or plain.
    bool loaded = !savedPath.empty() && (document_->load(savedPath, false) || document_->load(savedPath, true));
    if (!loaded)
        loaded = document_->load(shippedPath, true);
    if (!loaded) {
        document_->startEmpty();
        // A lazy scene not set up yet is not written, though the reading below still includes it.
        for (const std::unique_ptr<HoScene>& scene : scenes)
            if (scene->isGameplay && !(scene->lazy && !scene->setUp))
                HoTaskRegistry::writeScene(*document_, *scene);
    }
    for (const std::unique_ptr<HoScene>& scene : scenes)
        if (scene->isGameplay)
            HoTaskRegistry::readScene(*document_, host, *scene);
}

void HoTaskData::recordScene(HoScene& scene) {
    if (document_)
        HoTaskRegistry::writeScene(*document_, scene);
}

void HoTaskData::save(const std::string& path) {
    if (document_ && !path.empty())
        document_->save(path);
}
