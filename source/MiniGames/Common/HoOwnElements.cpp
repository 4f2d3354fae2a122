#include "MiniGames/Common/HoOwnElements.h"

#include "Core/Base/Values/EValue.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/ESceneElement.h"

ESceneElement* HoOwnElements::take(const HoScene& scene, const EValue* cell) const {
    ESceneElement* element = cell ? cell->asElement() : nullptr;
    if (!element || element->scene == &scene)
        return element;
    if (!told_)
        KLog::print("%s: %s of another scene cannot be %s here; it is left out", game_,
                    element->name ? element->name : "an element", roles_);
    told_ = true;
    return nullptr;
}
