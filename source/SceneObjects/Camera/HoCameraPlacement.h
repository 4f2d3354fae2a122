#pragma once

// What the scene camera reads of its CAMERA element at each update, in one plain block so that
// the view can be computed (and tested) without a scene. The new logic writes the adjusted
// absolute position and scale back into the element.
struct HoCameraPlacement {
    bool present = false; // the scene has a CAMERA element
    bool visible = false;
    float absX = 0, absY = 0;          // "abs_x", "abs_y": the pivot point
    float absScaleX = 1, absScaleY = 1;
    float absAngle = 0;                // "abs_angle", degrees
    float localAngle = 0;              // "angle": the old logic turns by the element's own angle
    float centerX = 0, centerY = 0;    // "cx", "cy"
    float pivotX = 0.5f, pivotY = 0.5f;
    float baseWidth = 0, baseHeight = 0;
};

// The scene variables "#CAMERA_X", "#CAMERA_Y" and "#CAMERA_SCALE" as the camera uses them: a
// variable that holds no number counts as 0 (x, y) or 1 (scale).
struct HoCameraVariables {
    float x = 0;
    float y = 0;
    float scale = 1;
};

// The camera shake of the scene transitions: the six "camera_bounce_*" settings of
// "data/game.cfg", which the game flow reads.
struct HoCameraBounceSettings {
    float xAmplitude = 0, xDecay = 1, xFrequency = 0;
    float yAmplitude = 0, yDecay = 1, yFrequency = 0;
};
