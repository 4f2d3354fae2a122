// The task data of XML saves: the scenes' task registries on disk.
#include "Core/Saves/HoTaskDataDocument.h"
#include "Game/Content/HoContent.h"
#include "Core/Base/HoNames.h"
#include "Game/HiddenObject/HoTaskRegistry.h"
#include "Platform/Files/KResource.h"
#include "SceneObjects/Scene/HoScene.h"

#include <string>

std::string HoContent::profileSaveFolder() const {
    return profileFiles().saveStem(profileName(profileSlot()), name);
}

std::string HoContent::taskDataSavePath() const {
    const std::string profile = profileSaveFolder();
    return profile.empty() ? profile : profile + "/tasks_data.sav";
}

std::string HoContent::shippedTaskDataPath() const {
    return std::string("data/") + (folder ? folder : "") + "/tasks_data.xml";
}

void HoContent::collectFiles(EArray<const char*>& files) const {
    // Scene elements add no files of their own, so the set's list is its task data.
    if (!xmlSaves)
        return;
    const std::string path = shippedTaskDataPath();
    if (KResource::exists(path))
        files.append(gameNames().intern(path.c_str()));
}

void HoContent::readTaskData() {
    taskData = std::make_unique<HoTaskDataDocument>(saveResolver);
    const std::string saved = taskDataSavePath();
    // The profile's file may be zipped or plain.
    bool loaded = !saved.empty() && (taskData->load(saved, false) || taskData->load(saved, true));
    if (!loaded)
        loaded = taskData->load(shippedTaskDataPath(), true);
    if (!loaded) {
        // No task data yet: the set starts its own from the tasks its scenes hold now, so the
        // registries and the first save have them. Lazy scenes not set up hold none.
        taskData->startEmpty();
        for (const std::unique_ptr<HoScene>& scene : scenes_)
            if (scene->isGameplay && !(scene->lazy && !scene->setUp))
                HoTaskRegistry::writeScene(*taskData, *scene);
    }
    for (const std::unique_ptr<HoScene>& scene : scenes_)
        if (scene->isGameplay)
            HoTaskRegistry::readScene(*taskData, this, *scene);
}
