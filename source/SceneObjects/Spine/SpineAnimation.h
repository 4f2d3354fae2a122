#pragma once

#include "Core/Base/Containers/EArray.h"
#include "SceneObjects/Element/ESceneLink.h"
#include "SceneObjects/Spine/SpineSkeleton.h"
#include "Script/Runtime/HoScriptLinks.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ESceneElement;
class HoScriptClosure;
class HoScriptFunction;
class KGraphic;

namespace spine {
class Animation;
class AnimationState;
class AnimationStateData;
class MeshAttachment;
class Slot;
struct Event;
enum class EventType;
} // namespace spine

// A scene element's skeletal animation: its own skeleton over the shared data, an animation
// state with mixes, requests made before the skeleton is ready (replayed in order once it is
// loaded and its page textures are held), script code after an animation, after each loop and
// at keyed events, hidden slots, elements riding on slots, a short fade-in and the drawing.
//
// Ownership: the element owns it. The attached elements and the script functions may be another
// scene's ("sp_attach_element $lamp hall:chest arm", "sp_after_loop $lamp &hall:f"): they are
// held by handles and left alone once their scene is cleared. The mask element is set before
// each draw; the after-animate closures are owned. Operations answer false, changing nothing,
// for names the data lacks; the queued kinds answer true while not ready. Main thread only.
class SpineAnimation : public SpineSkeleton {
public:
    // What a request made before the skeleton was ready replays.
    enum RequestKind : int32_t { kAnimate = 1, kSetMix = 2, kMixAll = 3, kShowSlot = 4, kShowParentSlot = 5 };
    struct PendingRequest {
        std::string name, secondName;
        bool flag = false;
        float value = 0;
        int32_t kind = 0;
    };
    // An after-animate closure's delay while it waits for the end, and once the end came.
    static constexpr int32_t kWaitingForEnd = 100;
    static constexpr int32_t kEndReported = 101;
    // Mesh vertex values drawn at most (exclusive).
    static constexpr int kScratchSize = 1000;

    SpineAnimation(std::string atlasPath, std::string skeletonPath, std::string ownerName);
    ~SpineAnimation() override;

    // Runs the after-animate closures whose end came, then (once loaded and drawable) replays
    // the requests, poses the skeleton at its placement, moves the attached elements and
    // advances the animation state.
    void update(float seconds) override;
    virtual void applyBlendMode(KGraphic& graphic);
    virtual void installListener();
    virtual void processPending();
    virtual bool setMixByName(const std::string& from, const std::string& to, float seconds);
    virtual bool setMix(const spine::Animation* from, const spine::Animation* to, float seconds);
    // The skeleton with the data's first skin and first animation, and its animation state.
    // False without an animation or a skin.
    virtual bool load();
    // Draws every shown slot in draw order; nothing (and a fade-in afterwards) while not drawable.
    virtual void render(float alpha);
    virtual void setBlendMode(uint8_t mode) { blendMode = mode; }
    // Plays the animation on track 0; a self-mix of -1 leaves the mixes alone.
    virtual bool animate(const std::string& name, bool loop, float selfMix);
    virtual bool mixAll(float seconds);
    virtual bool setSkin(const std::string& name);
    // show 0 hides the slot, anything else shows it.
    virtual bool showSlot(const std::string& name, bool show);
    // A set flag hides the slot and every slot whose bone descends from a bone of that name.
    // Always true.
    virtual bool showParentSlot(const std::string& name, bool flag);
    virtual void showAllSlots(bool show);
    // The slot's bone gets the setup rotation current rotation + degrees (this skeleton only).
    virtual bool rotateSlot(const std::string& name, float degrees);
    virtual bool setSpeed(float timeScale);
    // Drops the closures registered before (unrun). False while not loaded: the caller keeps
    // the closure; otherwise it is owned here and runs in the update after the next end.
    virtual bool addAfterAnimate(HoScriptClosure* closure);
    virtual bool setAfterLoop(HoScriptFunction* function);
    virtual bool setAfterEvent(const std::string& name, HoScriptFunction* function);
    virtual void clearCallbacks();

    // The page texture references (the element's resource loading and unloading).
    void acquireTextures();
    void releaseTextures();
    // Every update writes the slot bone's placement into the element's "x", "y" and "angle".
    void attachElement(ESceneElement* element, const std::string& slotName);
    void detachElement(ESceneElement* element);
    // The animation state's listener.
    void onStateEvent(spine::AnimationState& state, int track, spine::EventType type, const spine::Event* event,
                      int loopCount);

    uint8_t blendMode = 0;
    bool fading = false;
    float fade = 0;
    EArray<ESceneElementLink> attachedElements;
    EArray<int32_t> attachedSlots;           // draw-order positions, parallel to the elements
    ESceneElement* maskElement = nullptr;    // null when drawn unmasked; set before each draw
    const spine::Animation* currentAnimation = nullptr;
    std::unique_ptr<spine::AnimationState> state;
    std::unique_ptr<spine::AnimationStateData> stateData;
    bool afterLoopEnabled = false;
    HoScriptFunctionLink afterLoopFunction; // null for none
    EArray<HoScriptClosure*> afterAnimateClosures; // owned
    std::map<std::string, HoScriptFunctionLink> eventFunctions; // null entries for names heard
    std::map<std::string, uint8_t> hiddenSlots;               // 1 hides
    float baseScale = 1;
    std::vector<float> vertexScratch; // made at the first mesh draw
    bool texturesHeld = false;
    std::deque<PendingRequest> pendingRequests;

private:
    struct DrawSetup;
    bool drawable() const { return loaded && texturesHeld; }
    void queue(int32_t kind, std::string name, std::string secondName, bool flag, float value);
    void dropAfterAnimateClosures();
    void runEndedClosures();
    void poseSkeleton();
    void moveAttachedElements();
    void removeAttachments(ESceneElement* element);
    bool prepareDraw(const void* rendererObject, float alpha, const spine::Slot& slot, const float attachmentColor[4],
                     DrawSetup& out);
    void drawRegion(float alpha, const spine::Slot& slot);
    void drawMesh(float alpha, const spine::Slot& slot, const spine::MeshAttachment& mesh);
    void drawSkinnedMesh(float alpha, const spine::Slot& slot, const spine::MeshAttachment& mesh);
    void drawTriangles(const DrawSetup& setup, const spine::Slot& slot, const spine::MeshAttachment& mesh);

    // Cleared at destruction, so that script code run from here can tell when it deleted this.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<float> vertexArray_; // x, y, u, v per triangle index, reused by every draw
    bool badIndexLogged_ = false;
};
