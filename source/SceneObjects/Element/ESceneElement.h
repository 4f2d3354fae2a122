#pragma once

#include "Core/Base/Containers/EPropertiesArray.h"
#include "Core/Saves/HoSaveObject.h"
#include "SceneObjects/Animation/HoElementMotion.h"
#include "SceneObjects/Drawing/HoShader.h"
#include "SceneObjects/Effects/HoEffectList.h"
#include "SceneObjects/Element/ESceneElementFields.h"
#include "SceneObjects/Element/ETextInput.h"
#include "SceneObjects/Element/HoHitMask.h"
#include "SceneObjects/Particles/HoParticleOwner.h"
#include "SceneObjects/Scene/ERenderable.h"
#include "Script/Runtime/HoScriptLinks.h"

#include <memory>
#include <string>
#include <vector>

class HoScriptSignal;

class HoEffect;
class HoParticleSystemInstance;
struct HoSceneInputRecord;
class SpineAnimation;

// The unit of a scene: a named, placed thing that draws an image, text, video, particles or
// nothing, hangs under a parent element and answers the scripts' member access.
//
// Ownership: the scene makes elements from its element pool and destroys them with the pool;
// nothing else deletes an element. The renderable, hotspots, crop cells and hidden-object
// record come from the scene's pools and are only pointed at (a copy shares them). What an
// element owns (its named properties and the objects later kinds add: motion, text field,
// particle instance, skeleton, shader) is its own, and a copy gets its own of each.
// A frame event: the signal raised when the element's frame animation shows frame. The signal
// may be another scene's ("event hall:sig $lamp 4", the hud's spinner raising a location's):
// once that scene is cleared the event raises nothing.
struct EScriptEvent {
    int32_t frame = 0;
    HoScriptSignalLink signal;
};

class ESceneElement : public ERenderable, public ESceneElementFields, public HoParticleOwner, public HoSaveObject {
public:
    ESceneElement();
    // A copy of every field except the named properties (none) and the element's own objects;
    // its self cell holds the copy.
    ESceneElement(const ESceneElement& source);
    ESceneElement& operator=(const ESceneElement&) = delete;
    ~ESceneElement() override;
    // Makes this element a copy of source, as the copy constructor does.
    void copyFrom(const ESceneElement& source);

    // Binds a fresh element to its scene and its name (see splitName), all fields at their
    // defaults; an element named "..._picked" starts invisible.
    virtual void init(HoScene* owner, const char* fullName);

    // The value cell of a script member, or null (the caller then looks in the named
    // properties). Marks the element and its ancestors dirty first: the caller may write.
    virtual EValue* getMember(const char* member);
    // The text the element shows: its "text" when a script gave it one, else the localized
    // text of its text_key; null for none.
    const char* shownText() const;

    // After the scene file is read: orders and closes the hotspot polygons, sets the name
    // flags and makes the particle instance.
    void setup();

    // Takes (and drops) the references on what the element draws and plays.
    virtual void loadResources();
    virtual void unloadResources();

    // ERenderable. tick: one 10 ms step of the element's own work (activity, fades, motion,
    // particles, skeleton, video, text field, the frame read back from the image).
    void tick() override;
    void render(float alpha) override { draw(alpha, false, 1); }
    float getZ() const override { return absoluteZ; }

    // Placement, highlight, typing, parallax and opacity.
    virtual void update();
    // The absolute placement from the local cells and the parent's (already current) placement.
    virtual void updateTransform();
    // A loaded, visible skeleton takes the current placement (no time passes).
    virtual void updateSkeleton();
    // The hover-sound level falls to the target set this tick (resetHover) or rises to 1.
    virtual void resetHover() { hoverTargetLevel = 0; }
    virtual void updateHoverSound();
    // Stops the hover sound when this element drives it, and gives it up.
    void releaseHoverSound();
    // The hover sound's volume now: hover volume x level, faded by the open mini-scenes.
    float hoverSoundVolume() const;
    // Starts a show (target true) or hide over length ticks; the closure runs when it ends.
    void setVisible(bool target, int32_t length, bool fx, HoScriptClosure* closure);
    // The ticks setVisible with that length would take: less when it takes over a running fade.
    int32_t fadeTicks(int32_t length) const;
    // Ends the show or hide at once.
    void endFade();
    // Ends the show or hide at once but keeps its closure (pending actions hand it on).
    void settleFade();
    // One update step of the element's effects (right after its tick).
    void updateEffects() { effects.update(); }

    // Frame animation: runs the current time from `from` toward `to` at speed (at least 0.01).
    void animateFrames(float speed, int32_t from, int32_t to, bool fx, HoScriptClosure* closure);
    // The ticks until such a run, now at frame `at`, completes (at least one).
    static int64_t runTicks(float speed, int32_t from, float at, int32_t to);
    // One step of the frame animation, with its frame events and its completion and
    // after-animate closures.
    void advanceFrame();
    // Whether a pending after-animate can still come as things stand: a run under way, or a
    // time that goes on past the next multiple of the animation's length.
    bool afterAnimateCanCome() const;
    // Hands the completion, after-animate and fade closures to the scene to delete unrun.
    void dropClosures();
    // Binds signal to a frame of the animation ("event"): a signal already bound gets the new
    // frame; a frame below 0 unbinds it.
    void setFrameEvent(HoScriptSignal* signal, int32_t frame);

    // Draws the element at the scene's alpha: its draw hooks may cancel; an effect that is its
    // render object draws in its place (or hides it); else at most one visual (the draw
    // override, video, particles or the image with its highlight pass), then its text, inside
    // its shader and its crop; a mask element is never drawn. loadOnDemand loads the resources of a visible element and unloads those
    // of an invisible one. Only mode 0 draws the glow of a marked element. The element's
    // shader is never left bound.
    virtual void draw(float alpha, bool loadOnDemand, int mode);
    // One image: a grid mesh when the element asks for one, else the renderable's own drawing.
    // The quad is four corners (TL, TR, BR, BL), the source rectangle left, top, right, bottom.
    virtual void drawImage(HoRenderable* image, float alpha, const float quad[8], const float source[4]);
    // The time of the frame shown now: the element's own (rounded), 0 while "animate_frames"
    // is below 0, the content set's clock while it is above 0.
    int32_t frameTime();
    // A hidden-object element in progress-crop mode gets its crop ranges back to (0, 1); the
    // horizontal one, which the dissolve sweeps, is made now if missing, not in its first frame.
    void resetCropRange();
    // After a scene's elements: the stencil test goes off when the scene used it, and the
    // frame's crop and marked-element record are forgotten.
    static void endSceneDrawing(HoScene& scene);

    // Save games (ESceneElementSave.cpp): what the scripts can change, both directions as the
    // archive's mode says; each marks the element touched, so a loaded element saves again.
    // Binary files before version 10 carry nothing; false as soon as a record fails. Reading
    // a particles element starts that element's particles here; without one, the particles
    // emit or not as the save found them (a file older than version 38, or an XML node
    // without the field, leaves them as the scene file made them). Reading an image element
    // shows its image (the own one is kept to come back).
    bool serializeBinary(HoBinaryArchive& archive) override;
    bool serializeXml(HoXmlArchive& archive) override;
    // Shows source's particle definition through a fresh looping instance anchored here.
    void showParticlesOf(ESceneElement* source);
    // Shows source's image in place of the own one, which is kept (once) to come back.
    void showImageOf(ESceneElement* source);

    // The named property (interned name), made (kind 0) when create is set; else null.
    ENamedValue* findProperty(const char* propertyName, bool create);
    // Selects the animation of an animated image by number or by name (see HoAnimatedImage);
    // any other kind of value changes nothing and succeeds. False without an animated image.
    bool setSpriteAnimation(const EValue& value);
    const EPropertiesArray& properties() const { return properties_; }
    EPropertiesArray& properties() { return properties_; }

    // Signals raised whenever the frame animation shows their frame. Owned; a copy starts
    // with none.
    std::vector<EScriptEvent> frameEvents;
    // Owned; null for none. A copy starts without one.
    std::unique_ptr<HoElementMotion> motion;
    // Owned; null for none. A copy gets its own of the same description.
    std::unique_ptr<HoShader> shader;
    // The running effects (owned; see HoEffectList). A copy starts without any; unloading the
    // resources deletes them without their finish callbacks.
    HoEffectList effects;
    // The effect that draws the element in its place; one of its own effects, or null. A copy
    // starts without one.
    HoEffect* renderObject = nullptr;
    // Loaded with the resources of a static image; a copy starts without one (it loads again).
    HoHitMask hitMask;
    // The text field of a "KUIEdit_" element, made by setup (owned; null for none). A copy gets
    // its own with the same text and settings.
    std::unique_ptr<ETextInput> textInput;

    // Particles (ESceneElementParticles.cpp). The definition holds the reference setup took;
    // the instances come from the content set's pools and go back there when they die or the
    // element goes. A copy shares the definition and gets a fresh instance of its own.
    HoParticleSystem* particleSystem = nullptr;           // null unless named "x.particles"
    HoParticleSystemInstance* particleInstance = nullptr; // null when none or once dead
    HoParticleSystemInstance* extraParticles = nullptr;   // the "particles" command's; null when none
    float extraParticlesFadeStep = 0;                     // taken off its alpha factor each tick

    // The skeletal animation (ESceneElementSpine.cpp): owned; null for none. spineLoaded is set
    // once it loaded (an unloaded one stays after a failed "sp_load"). A copy gets its own
    // animation of the same skeleton, loaded when the source's is.
    std::unique_ptr<SpineAnimation> spine;
    bool spineLoaded = false;

    // HoParticleOwner
    void readParticleState(HoParticleOwnerState& state) const override;
    HoParticleSystem* particleDefinition() const override { return particleSystem; }
    HoRenderable* particleOwnerImage() const override { return renderable.get(); }
    HoParticlePools* particlePools() const override;
    uint32_t particleOwnerLifetime() const override { return sceneLifetimeOf(this); }

    // The lifetime of the memory the element lives in (sceneLifetimeOf): its scene's; an element
    // that another owner of the scene makes in its own pool (a board's figures) answers with
    // that owner's, which may end before the scene is cleared.
    virtual uint32_t memoryLifetime() const;
    void emitStarted() override;

    // Whether the screen point hits the element: through the scene's camera, then its hotspot
    // polygons when it has any (a polygon of 2 points or fewer is ignored), else its rectangle
    // and hit mask. While a zoom zone pans, only what lies over its BACKGROUND answers, unless
    // the element's "force_click" is 1. The local point (from the element's top-left corner,
    // unscaled by the mask) is written when asked for.
    bool hitTest(float x, float y, float* localX = nullptr, float* localY = nullptr);
    // The ".hit" file beside a static image (no mask for other kinds or a missing file).
    void loadHitMask();
    // "active" rounds above 0; "pro_active" and "no_hint" round to a non-zero integer.
    bool isActive() const;
    bool isProActive() const;
    bool isNoHint() const;

    // Carrying (ESceneElementCarry.cpp), through the host's input record; nothing without one.
    // pickOrTake: a clicked hidden-object element whose item can be picked is picked, or
    // taken onto the pointer when its record asks for taking ("ho_take"). take: an element
    // without a record goes onto the pointer (the held item is dropped). Going onto the
    // pointer hides the element over 5 ticks and gives back the element carried before.
    // pick: a hidden-object element not found yet is found (or completes its item:
    // "ho_placed"; else "ho_found"). untake: the carried element shows again and nothing is
    // carried ("ho_untake", or the host's untake hook for elements without a record).
    void pickOrTake();
    void take();
    void pick();
    void untake();
    // A found image's animation plays in front of everything of its scene: the z it had is
    // kept in savedZ for its end.
    void bringToFront();
    // A drag of the element ended: every "on_end_move" block written for it (in the tasks and
    // actions of the scene's top level, per sub-task) runs with its task current and the
    // element as the host's input record's endMoveElement (what it held comes back after).
    void fireEndMove();
    // The pointer left the element outside the routing (a close-up opened over it): its
    // "on_mouse_out" blocks run the same way, with it as the record's mouseOutElement.
    void fireMouseOut();

    // What the element's name makes of it (ESceneElementDefaultTasks.cpp), run by the scene's
    // applySettings: "portal_<scene>" doors, "zz_" zoom zones, "ho"/"dia"/"iho"/"kho" and "mho"
    // hidden-object scenes, "iz_", "dialog_" and "mg_" elements, "<item>:inventory" items link
    // their scenes and items and get small script tasks that include the game's shared bodies
    // ("task_portal", ...) at the front of the scene's top-level block; elements of hidden-object
    // scenes named "ho_", "picked_ho_" or "target_" get a hidden-object record. A name that
    // could write script code of its own (blank, brace, quote, "$", "#", control character)
    // gets no generated text (logged).
    void generateDefaultTasks();
    // Tells the author a mistake of this element at the line of its "O" record (once).
    void reportAtRecord(const std::string& message) const;
    // The text of textKey; a key the texts lack is told where it was written (null then).
    const char* keyText() const;

    // Sets the dirty flag here and on every ancestor; a parent cycle stops the walk.
    void markDirty();

    // Splits a scene file's element text into the element name (before ":", less its ".ext"
    // part up to a "|") and the short name (after ":", less its "|variant" part up to a ".").
    static void splitName(const char* fullName, std::string& elementName, std::string& shortImageName);

    // Orders the points of one hotspot polygon by angle around their mean (see setup).
    static void sortHotspotPoints(ESceneElementHotspot& hotspot);

private:
    // A blocking after-animate that cannot come is told at its line and holds nothing from then
    // on; its block still runs if a run of the animation ends, as an after_animate_fx block.
    void letGoAfterAnimate();
    // The saved fields in their order, through the binary or XML field form.
    template <class Fields>
    bool transferState(Fields& fields);
    // The element whose particle instance this one shows; null when none.
    ESceneElement* particlesOwner() const;
    // The element has a particle instance that can emit: its own, or another element's it was
    // given. "particles" without a source ends it; a save keeps it.
    bool emitsParticles() const;
    // Reading a save: the instance as the save found it, made or ended. The live particles
    // are not saved: a made one starts at the next tick, as a set-up one does.
    void restoreEmitting(bool emitting);
    // Runs every block of that name written for the element (in the tasks and actions of the
    // scene's top level, per sub-task) with its task current and the element in the input
    // record's slot; what the slot held comes back after.
    void fireOwnBlocks(const char* blockName, ESceneElement* HoSceneInputRecord::*slot);

    // The element's particle steps (ESceneElementParticles.cpp).
    void setupParticles();
    void loadParticleResources();
    void unloadParticleResources();
    void copyParticlesFrom(const ESceneElement& source);
    void giveBackParticles();
    // Gives back what the element has and takes an instance that starts with its next tick.
    void takeFreshParticles();
    // The skeleton's steps (ESceneElementSpine.cpp).
    void loadSpineResources();
    void unloadSpineResources();
    void copySpineFrom(const ESceneElement& source);
    void placeSpine();
    void advanceSpine();
    void drawSpine(float sceneAlpha);

    EValue* cropCell(bool vertical, int which);
    // Hides the element onto the pointer and gives back the one carried before.
    void carry();
    void updateVideo();
    void countActivity();
    void tickParticles();
    // Hooks of the kinds built elsewhere: skeleton and shader time per frame step.
    void advanceSkeletonAndShader();

    // The drawing steps (ESceneElementDraw.cpp).
    void drawImageQuad(float alpha);
    void drawVideoFrame(float alpha);
    void drawParticles(float alpha);
    void drawText(float alpha);
    void drawGlow();
    void setCrop();
    // One of the element's ancestors is the scene camera's CAMERA element.
    bool hasCameraAncestor() const;

    EPropertiesArray properties_;
};
