/*
 * Finds and creates a scene's script variables by comparing name pointers, not characters. That
 * works because a name is first turned into its one interned copy by gameNames().
 */
#include "SceneObjects/Scene/HoSceneVariables.h"

#include "Core/Base/HoNames.h"

HoSceneVariable* HoSceneVariables::findInterned(const char* name) const {
    if (!name)
        return nullptr;
    for (HoSceneVariable* variable : variables_)
        if (variable->name == name)
            return variable;
    return nullptr;
}

HoSceneVariable* HoSceneVariables::find(const char* name) const {
    return name ? findInterned(gameNames().findName(name)) : nullptr;
}

HoSceneVariable* HoSceneVariables::findOrCreate(const char* name) {
    if (!name)
        return nullptr;
    const char* interned = gameNames().intern(name);
    if (HoSceneVariable* found = findInterned(interned))
        return found;
    // The variable comes from the table's own pool, its cell from the scene's.
    HoSceneVariable* variable = pool_.allocate();
    variable->name = interned;
    variable->value = valuePool_.allocate();
    variables_.append(variable);
    return variable;
}
