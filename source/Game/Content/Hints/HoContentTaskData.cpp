// The set's own files and where its task data is saved.
#include "Game/Content/HoContent.h"
#include "Core/Base/Names/HoNames.h"
#include "Platform/Files/KResource.h"
#include "SceneObjects/Scene/HoScene.h"

#include <string>

// An empty save stem passes through as an empty path, on which HoTaskData skips both the profile's
// file and saving.
std::string HoContent::taskDataSavePath() const {
    const EValue* profile = profiles_.profileName(profiles_.profileSlot());
    return HoTaskData::savePath(profiles_.profileFiles().saveStem(profile, name));
}

void HoContent::collectFiles(EArray<const char*>& files) const {
    for (const std::unique_ptr<HoScene>& scene : scenes_)
        scene->collectFiles(files);
    if (!options_.xmlSaves)
        return;
    // The path is a local string, so it is interned before its pointer goes into the list.
    const std::string path = HoTaskData::shippedPath(folder);
    if (KResource::exists(path))
        files.append(gameNames().intern(path.c_str()));
}
