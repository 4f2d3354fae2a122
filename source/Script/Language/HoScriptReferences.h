#pragma once

#include "Core/Base/Values/EValue.h"
#include "Core/Base/Values/EWeak.h"

// The compiled reference records a parameter may hold. Each comes from a context's pool and
// lives as long as that context (the statement that holds it lives as long, or shorter).

// a[i] or a[i,j]: base, first index, and the second index's cell (from the scene's value
// pool; null with one index).
class EValueIndexing {
public:
    EValue base;
    EValue first;
    EValue* second = nullptr;
};

// owner.member: the owner and the interned member name.
class EValueProperty {
public:
    EValue base;
    const char* member = nullptr;
};

// scene::object: the scene (a scene value, or a compiled scene parameter), the name (a text,
// or a local variable reference holding it) and the kind selected (4, 5, 9, 10, 11 or 13).
// A scene that is only a text is a "scene:name" of a shared script whose scene this set lacks:
// it resolves to nothing, and the first run that meets it tells the author.
//
// Another scene's names written "hall:chest", "$hall:count", "@hall:t" compile to one of these
// too (byName), so they follow the scene through its reloads and lazy teardowns: the cell found
// is kept while the scene's lifetime lasts and looked up again by name after. An element or
// group that scene lacks is told once, when first run (at load the scene may not be built yet).
class EValueSceneObject {
public:
    EValue scene;
    EValue name;
    EValueKind selected = vtNone;
    bool byName = false;
    mutable bool told = false;
    mutable EWeak<EValue> found;
};
