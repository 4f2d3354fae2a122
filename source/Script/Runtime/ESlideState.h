#pragma once

class ESceneElement;

// The slide gesture of one task or sub-task with an "on_slide" block: made on its first run,
// owned by the task. The arrow and fill are elements of the task's scene (borrowed; they live
// as long as the scene).
struct ESlideState {
    bool dragging = false;
    float progress = 0;
    float targetProgress = 0;
    bool shown = false; // the arrow has faded in once
    // No arrow images were found: reported once, and the block does nothing more.
    bool failed = false;
    ESceneElement* arrow = nullptr;
    ESceneElement* fill = nullptr;
    float dragStartX = 0;
    float dragStartY = 0;
};
