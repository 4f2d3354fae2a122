/*
 * Looks sounds up in the running engine; without resources or a name it gives null.
 */
#include "Core/Saves/HoSaveResolver.h"

#include "Core/App/HoEngine.h"
#include "Core/Resources/HoResourceManager.h"

HoSound* HoSaveResolver::findSound(const char* name) {
    HoEngine* engine = HoEngine::instance();
    return engine && engine->resources && name ? engine->resources->getSound(name, true) : nullptr;
}
