#include "Game/GameLayer.h"

#include "Core/App/HoContentSet.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/SceneTypeResolver.h"

void installGameLayer() {
    installContentFactory(&HoContent::create);
    installEngineEndHook(&SceneTypeResolver::dropForEngine);
}
