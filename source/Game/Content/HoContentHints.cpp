// The hint searches: what the player can do next, and where.
#include "Game/Content/HoContent.h"

#include "SceneObjects/Scene/HoScene.h"
#include "Script/HoScriptContext.h"

void HoContent::checkLocationTasks(EValue* resultCell, HoScene* scene) {
    (void)scene;
    if (!resultCell && gameScene)
        resultCell = gameScene->findOrCreateVariable("##location_tasks_state")->value;
    if (resultCell)
        resultCell->setNumber(-1);
}
