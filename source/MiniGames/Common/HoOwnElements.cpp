#include "MiniGames/Common/HoOwnElements.h"

#include "Core/Base/Values/EValue.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"

ESceneElement* HoOwnElements::take(const HoScene& scene, const EValue* cell) const {
    ESceneElement* element = cell ? cell->asElement() : nullptr;
    if (!element || element->scene == &scene)
        return element;
    // The first one stands for the others.
    if (scene.toldCauses().first("another scene's element"))
        KLog::print("%s: %s of another scene cannot be %s here; it is left out", game_,
                    element->name ? element->name : "an element", roles_);
    return nullptr;
}
