#pragma once

struct EVector2 {
    float x = 0;
    float y = 0;
};

// One convex hit polygon of an element, in element space. Its points come from the scene's
// point pool: count points plus a closing copy of the first.
struct ESceneElementHotspot {
    EVector2* points = nullptr;
    int count = 0;
};
