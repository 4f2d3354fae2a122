#pragma once

// The world view scenes draw through: the application's window view when an engine runs,
// else the renderer's directly (tests, tools). Main thread only.
struct HoSceneView {
    float x = 0, y = 0, angle = 0, scale = 1;

    // The view set last through set (the identity before any).
    static HoSceneView current();
    static void set(const HoSceneView& view);
};
