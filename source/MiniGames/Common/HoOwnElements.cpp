/*
 * Tests an element from a script cell by its owning scene and by the lifetime stamp of its
 * picture, and answers a failure with null and a log line.
 */
#include "MiniGames/Common/HoOwnElements.h"

#include "Core/Base/Values/EValue.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"

namespace {

// A picture the scene's own pools made, or one no scene frees.
bool showsOwnPicture(const HoScene& scene, const ESceneElement& element) {
    const uint32_t stamp = element.renderable.stamp();
    return stamp == ELifetimes::kForever || stamp == scene.lifetime();
}

} // namespace

ESceneElement* HoOwnElements::take(const HoScene& scene, const EValue* cell) const {
    ESceneElement* element = cell ? cell->asElement() : nullptr;
    if (!element)
        return nullptr;
    const bool ownScene = element->scene == &scene;
    // The owner alone is not enough: a clone can belong to this scene while its picture carries
    // another scene's stamp, which matches neither the scene's lifetime nor kForever.
    if (ownScene && showsOwnPicture(scene, *element))
        return element;
    // The first one stands for the others.
    if (scene.toldCauses().first("another scene's element"))
        KLog::print(ownScene ? "%s: %s shows a picture of another scene and cannot be %s here; it is left out"
                             : "%s: %s of another scene cannot be %s here; it is left out",
                    game_, element->name ? element->name : "an element", roles_);
    return nullptr;
}
