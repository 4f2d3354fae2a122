// The task data of XML saves: the scenes' task registries on disk.
#include "Core/Saves/HoTaskDataDocument.h"
#include "Game/Content/HoContent.h"
#include "Game/HiddenObject/HoTaskRegistry.h"
#include "SceneObjects/Scene/HoScene.h"

#include <string>

std::string HoContent::taskDataSavePath() const {
    return {};
}

void HoContent::readTaskData() {
    taskData = std::make_unique<HoTaskDataDocument>(saveResolver);
    const std::string saved = taskDataSavePath();
    // The profile's file may be zipped or plain.
    bool loaded = !saved.empty() && (taskData->load(saved, false) || taskData->load(saved, true));
    if (!loaded)
        loaded = taskData->load(std::string("data/") + (folder ? folder : "") + "/tasks_data.xml", true);
    if (!loaded)
        return;
    for (const std::unique_ptr<HoScene>& scene : scenes_)
        if (scene->isGameplay)
            HoTaskRegistry::readScene(*taskData, this, *scene);
}
