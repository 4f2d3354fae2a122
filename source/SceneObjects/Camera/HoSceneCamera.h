#pragma once

#include "SceneObjects/Camera/HoCameraPlacement.h"

class ESceneElement;
class EValue;
class HoScene;

// The view of a scene: an offset, a scale and a rotation handed to the renderer as the world
// view before the scene draws, the view bounds that cull what lies outside it, and the mapping
// between screen points and scene points that hit testing uses.
//
// The renderer's view maps a scene point p to the screen point
//   s = C + (viewOffsetX, viewOffsetY) + viewScale R(viewAngle) (p - C),
// C the screen centre and R a turn of viewAngle degrees counter-clockwise on the screen.
// sceneToScreen is that map and screenToScene its exact inverse, under both logics.
//
// Two logics: the new one (default), in which the scene's CAMERA element is the camera, and the
// old one ("camera.force_old_logic" = 1 in "data/game.cfg"), in which the camera variables and
// a visible CAMERA element are combined into the view. The game flow drives zoom, zoom centre
// and bounce (scene transitions); the scripts steer the camera variables and CAMERA.
//
// The scene owns its camera; the elements and the variable cells are borrowed from it, and its
// clear unbinds them before they go (they come back with the next bind). Main thread only.
class HoSceneCamera {
public:
    // Zoom 1 about the screen centre, everything else 0 or null; takes the screen size of the
    // game settings (screenWidth, screenHeight).
    void init(HoScene* owner);

    // Binds the camera to its scene, once, after init: the variables "#CAMERA_X" (0),
    // "#CAMERA_Y" (0) and "#CAMERA_SCALE" (1) are created or reset; under the new logic the
    // scene gets a screen-sized CAMERA (made at the screen centre when the file has none),
    // taken off the update list, and a CAMERA_IGNORE anchor under it whose children stay fixed
    // on the screen; "$CAMERA" and "$CAMERA_IGNORE" hold them. Nothing without a scene.
    void bind();
    // Lets go of CAMERA, CAMERA_IGNORE and the variables: the scene's clear, before they go.
    // The view stays as it is until the next bind.
    void unbind();

    // Computes the view from the CAMERA element and the camera variables; under the new logic
    // CAMERA is first brought up to date (update, tick, effects), its absolute position and
    // scale then take the variables, zoom and bounce, and a pending re-parent of the elements
    // that ignore the camera runs last. The scene calls
    // it in its tick (new logic) or before drawing (old logic). Without CAMERA the new logic
    // keeps the view it has.
    void update();

    // The view from the CAMERA placement and the camera variables (the part of the update that
    // needs no scene). Under the new logic the placement's absolute position and scale are
    // adjusted by the variables, the zoom and the bounce.
    void computeView(HoCameraPlacement& camera, const HoCameraVariables& variables);

    // Back to zoom 1 about the screen centre without shake (a scene being entered).
    void reset();

    // The damped shake of a scene transition, t seconds after it began. It holds the shake
    // only: the camera variables are added by the view computation.
    void bounce(float t, const HoCameraBounceSettings& settings);

    // Screen point to scene point, in place: the exact inverse of the view. A view of scale 0
    // (or not finite) leaves the point unchanged.
    void screenToScene(float& x, float& y) const;
    // Scene point to screen point, in place: where the renderer draws it.
    void sceneToScreen(float& x, float& y) const;
    // The quad (four x, y corners) overlaps the view bounds; touching counts.
    bool isQuadVisible(const float quad[8]) const;

    HoScene* scene = nullptr;                 // the owner; null before init
    ESceneElement* cameraElement = nullptr;   // "CAMERA"; null when the scene has none (old logic)
    EValue* cameraX = nullptr;                // "#CAMERA_X"; null before bind
    EValue* cameraY = nullptr;                // "#CAMERA_Y"; null before bind
    EValue* cameraScale = nullptr;            // "#CAMERA_SCALE"; null before bind
    float zoom = 1;
    float zoomCenterX = 0, zoomCenterY = 0;
    float bounceY = 0, bounceX = 0;
    float viewOffsetX = 0, viewOffsetY = 0, viewScale = 1, viewAngle = 0;
    // New logic: the view offset and the inverse of CAMERA's absolute scale; angle = -abs_angle.
    float positionX = 0, positionY = 0, inverseScaleX = 1, inverseScaleY = 1, angle = 0;
    bool oldLogic = false;
    // New logic: smallest x, largest x, smallest y, largest y of CAMERA's rotated rectangle.
    float viewBounds[4] = {0, 0, 0, 0};
    ESceneElement* ignoreAnchor = nullptr; // "CAMERA_IGNORE"; null before bind (old logic: none)
    bool reparentPending = false;

private:
    EValue* bindVariable(const char* name, float value);
    // Every element whose "ignore_camera" is 1 hangs, through its topmost ancestor, under
    // CAMERA_IGNORE (pending after a script read the member; new logic).
    void reparentIgnoredElements();
    void computeOldView(const HoCameraPlacement& camera, const HoCameraVariables& variables);
    void computeNewView(HoCameraPlacement& camera, const HoCameraVariables& variables);

    float screenW_ = 0, screenH_ = 0;
    float centreX_ = 0, centreY_ = 0;
};
