#pragma once

#include "Core/Base/Values/EValue.h"
#include "SceneObjects/Drawing/HoGridMesh.h"
#include "SceneObjects/Drawing/HoTransform.h"
#include "SceneObjects/Element/ESceneLink.h"

#include <cstdint>
#include <string>

class ESceneElement;
class ESceneElementDrawHook;
class HoRenderable;
class HoScene;
class HoSound;
class HoVideo;
class HoScriptClosure;
struct ENamedValue;
struct ESceneElementHotspot;
struct HoSceneElementHoInfo;

// Which parts of the placement an element takes from its parent; the scene file sets the
// first nine from a "0"/"1" string (slots 3, 5 and 8 have no effect).
enum HoInheritFlag : int {
    kInheritX = 0,
    kInheritY = 1,
    kInheritZ = 2,
    kInheritAngle = 4,
    kInheritScaleX = 6,
    kInheritScaleY = 7,
    kInheritFlagCount = 9,
};

// An operation of the element's scene that draws in place of the element's visual.
using ESceneElementDrawOverride = void (HoScene::*)(ESceneElement* element);

// The text layout of the scene file's "G" record.
struct HoElementTextLayout {
    bool centered = false;
    bool quadFlagA = false;
    bool quadFlagB = false;
    bool boxStyle = false;
    bool scaled = false;
    float spacing = 0;
    float outlineWidth = 0;
};

// Everything an element copy takes over from its source as it is: plain values, value
// cells, and links to objects that others own (the scene's pools, the resource manager, the
// game flow). ESceneElement adds what a copy must not share.
struct ESceneElementFields {
    ESceneElementFields();

    // identity
    HoScene* scene = nullptr; // the owning scene; null before init
    EValue sceneCell;
    EValue selfCell;
    const char* name = nullptr;      // interned
    const char* shortName = nullptr; // interned; keeps the file extension
    EValue nameCell;
    const char* parentName = nullptr; // interned; resolved by the scene's setupBackdrop
    // Where its "O" record stands, for the author's reports: interned file (null when made in
    // memory) and line.
    const char* sourceFile = nullptr;
    int32_t sourceLine = 0;

    // tree
    ESceneElementLink parent; // null for a root
    EValue parentCell;
    bool childrenFlipped = false;
    bool dirty = false;
    bool listed = false; // in the scene's update list
    // The number of the scene's last updateElements walk that ticked it (a copy starts at 0).
    uint32_t tickedInWalk = 0;
    // Taken off the scene's lists while a walk over them ended its effects: it goes at the
    // walk's end (HoScene::removeElement).
    bool leaving = false;
    HoRenderableLink renderable;      // the scene's pools' or lent by another element; null for none
    bool inUntangleScene = false;
    HoRenderableLink savedRenderable; // the own image while another one is shown
    float highlightLevel = 0;
    ESceneElementLink imageElement; // null unless another element's image is shown
    bool loadedOnDemand = false;

    // parallax
    float parallaxDepth = 0;
    float parallaxSmoothing = 0;
    float smoothedX = 0;
    float smoothedY = 0;
    int32_t parallaxOnX = 0;
    int32_t parallaxOnY = 0;

    HoGridMeshSettings mesh;

    float baseWidth = 0;
    float baseHeight = 0;
    EValue flipX, flipY, ignoreCamera;

    // hit polygons from the scene's pools (count points plus a closing copy each)
    ESceneElementHotspot* hotspots = nullptr;
    int32_t hotspotCount = 0;

    uint8_t inherit[kInheritFlagCount] = {};

    // frame animation and the flags of the scripts' commands
    bool animating = false;
    bool animationFx = false;
    bool hasParticles = false;
    bool forcedPosition = false;
    bool forcedZ = false;
    bool forcedRgba = false;
    bool forcedRgb = false;
    bool forcedAngle = false;

    // visibility
    bool fadeTarget = false;
    bool fadeFx = false;
    bool visible = true;

    // interaction
    bool lookable = false;
    bool pickable = false;
    bool takeable = false;
    // Where the pointer held the element when it was taken: pointer minus its pivot point, so
    // the carried picture keeps that spot under the pointer.
    float grabOffsetX = 0, grabOffsetY = 0;
    ESceneElementLink useTarget; // null until "on_use" names one
    bool movable = false;
    ESceneElementLink dropTarget; // where "on_move" lets it be dropped; null for anywhere
    uint8_t dropMode = 0;
    bool rotatable = false;
    bool clickable = false;
    bool slidable = false;
    bool usable = false; // a held item or a carried element can be used on it
    bool isTextInput = false;
    bool hud = false;
    bool hoHud = false;
    bool journal = false;
    bool picked = false; // "pick" has started its flight into the inventory
    bool touched = false;
    EValue noSerialize;
    bool afterAnimatePending = false;
    bool afterAnimateFx = false;
    bool portalBack = false;
    bool gotoable = false;
    uint8_t movingType = 0;
    uint8_t pointerIndex = 255; // 255: no pointer shape of its own

    // local values
    EValue x, y, z, offsetZ;
    EValue hoTextX, hoTextY;
    EValue sx, sy, angle;
    EValue a;     // the element's own opacity
    EValue alpha; // the opacity the update computed
    EValue play;  // particle emission and video playback, driven by keyframe tracks
    EValue r, g, b;

    // frame animation
    float currentTime = 0;
    int32_t animationLength = 0;
    int32_t animateFrom = 0;
    int32_t animateTo = 0;
    float animateSpeed = 1;
    EValue currentFrame;
    // Closures belong to the scene's script context: an element hands them over to run or to
    // be dropped (HoScene::runClosure, HoScene::discardClosure). Null for none; never copied.
    HoScriptClosure* completionClosure = nullptr;
    HoScriptClosure* afterAnimateClosure = nullptr;
    HoScriptClosure* fadeClosure = nullptr;

    HoVideo* video = nullptr; // a resource manager's resource; null for none
    bool videoPausedByScene = false;
    // "video_play" requests: a frame to move to and a frame to stop at; -1 for none.
    int32_t videoStartRequest = -1;
    int32_t videoEndRequest = -1;
    int32_t videoStopFrame = -1;
    bool videoFinishReported = false;

    // values forced by "move", "set_z", "rgba", "rgb" and "rotate"
    float forcedX = 0, forcedY = 0, forcedZValue = 0;
    float forcedR = 0, forcedG = 0, forcedB = 0, forcedA = 0;
    float forcedAngleValue = 0;
    bool forcedScale = false;
    float forcedScaleX = 0, forcedScaleY = 0;

    HoTransform transform;

    // crop ranges: two cells each from the scene's value pool, made on first access
    EValue* cropX = nullptr;
    EValue* cropY = nullptr;

    float hotspotCenterX = 0;
    float hotspotCenterY = 0;
    EValue cx, cy;

    // depth and fading
    float absoluteZ = 0;
    float savedZ = 0; // the z a found hidden-object image had before its fly-out
    int32_t fadeLength = 0;
    int32_t fadeCounter = 0;
    bool fadeRunning = false;
    float customAlpha = 1;
    ESceneElementLink bounder;        // null for none
    HoSound* hoverSound = nullptr;    // a resource; null for none
    float hoverVolume = 0;
    float hoverTargetLevel = 0;
    float hoverLevel = 0;

    // text
    EValue textKey;
    // Where the key was last written, for a key the texts lack: the "t" record, or the script
    // statement that set "text_key" (interned file, null for none, and line).
    const char* textKeyFile = nullptr;
    int32_t textKeyLine = 0;
    int32_t font = 0;
    EValue textColorR, textColorG, textColorB;
    EValue highlight;
    bool textInQuad = false;
    HoElementTextLayout textLayout;
    bool fontInUse = false;
    EValue textHoverForce;
    EValue vspace;
    EValue text;
    EValue charsCount;
    EValue charsSpeed, textOffsetX, textOffsetY;
    std::string tooltip;

    EValue tooltipActive, active, proActive, noHint;

    // links of the default tasks; null for none
    HoScene* portalScene = nullptr;
    HoScene* hoScene = nullptr;
    HoScene* zoomScene = nullptr;
    EValue inventory;
    EValue index;

    // drawing links set by the "crop_" and "mask_" groups; null for none
    ESceneElementLink cropElement;
    bool isMask = false;
    ESceneElementLink maskElement;
    HoSceneElementHoInfo* hoInfo = nullptr; // from the scene's pool; null for none
    // Asked in turn before the element draws (borrowed; null entries skipped).
    EArray<ESceneElementDrawHook*, 0> drawHooks;
    ESceneElementDrawOverride drawOverride = nullptr; // null for none
    ENamedValue* cachedAnimateFrames = nullptr;
};
