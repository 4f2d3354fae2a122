/*
 * Hands the content factory, the engine-end hook and both hidden-object scene creators down as
 * function pointers, so lower layers reach game code without including it.
 */
#include "Game/GameLayer.h"

#include "Core/App/HoContentSet.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/Scenes/SceneTypeResolver.h"
#include "Game/HiddenObject/HoSceneHo.h"
#include "Game/HiddenObject/HoSceneIho.h"

void installGameLayer() {
    installContentFactory(&HoContent::create);
    installEngineEndHook(&SceneTypeResolver::dropForEngine);
    SceneTypeResolver::registerCreator("HoSceneHo", &HoSceneHo::create);
    SceneTypeResolver::registerCreator("HoSceneIho", &HoSceneIho::create);
}
