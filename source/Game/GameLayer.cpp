#include "Game/GameLayer.h"

#include "Core/App/HoContentSet.h"
#include "Game/Content/HoContent.h"

void installGameLayer() {
    installContentFactory(&HoContent::create);
}
