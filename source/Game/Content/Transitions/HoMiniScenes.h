#pragma once

#include "Game/Content/Scenes/HoSceneEvents.h"
#include "Game/Content/Transitions/EMiniSceneInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ESceneElement;
class HoContent;
class HoScene;

// The mini scenes open over the main scene (close-ups, plus views, menus): the bottom list under
// the hud and the top list over it, their opening and closing, the zoom of a zoom zone with its
// bounce and the main scene's camera following it, and the zoom zone a save asks to open again
// after the next fade-in. The set owns the part and outlives it.
//
// A close ends one way, whatever ends it (its fade, a save, a departure): what it raised fires
// first, round by round as the tick's signal steps fire it ("close" when its scene did not tick
// since, then what "on close" raised), each signal reaching every scene's waits on it; then the
// closed event, which settles its pending blocks; then its last script steps ("on closed", and
// every scene's waits on "closed"), in the tick's script steps or at once when a save or a
// departure ended it.
//
// The lists are walked while script runs (a scene's tick, a close's end and the blocks it
// settles, a save finishing pending blocks and ending the closes under way, close-all's last script
// tick of each), and that script opens, closes and raises close-ups, and asks close_all_scenes or a
// goto, which closes them all. So no walk keeps an iterator into a list across a step: each goes by
// index and reads the list again. What script does moves no record and frees none: an open appends
// (and marks the record of a close that ended as gone), a bring-to-front moves the record's owner
// to the end, a close only marks; records go in updateMiniScenes' sweep after its walk, never
// during one. The tick's walks reach each record once with a walk stamp (Walk); closeAllMiniScenes,
// endClosesForSave and fireWaitsOnCloses walk their own copy of the scenes they take when they
// began (scenes outlive their records), since they run inside the tick's walks; a close-all asked
// during closeAllMiniScenes joins it. The set's scene list, walked to reach every scene's waits,
// changes only while the set registers its scenes. Drawing runs no script: its walk reads the
// lists as they are.
class HoMiniScenes {
public:
    using List = std::vector<std::unique_ptr<EMiniSceneInfo>>;

    // One of the tick's walks (the step of updateMiniScenes, the scenes' ticks): each record open
    // when it began is reached once, in its list's order, whatever its steps open, close or
    // bring to the front meanwhile; one opened during the walk waits for the next.
    class Walk {
    public:
        explicit Walk(HoMiniScenes& owner) : owner_(owner), pass_(++owner.walks_) { ++owner_.walking_; }
        ~Walk() { --owner_.walking_; }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;

        // step(record) for each record of list this walk has not reached yet.
        template <class Step>
        void each(const List& list, Step&& step) {
            while (EMiniSceneInfo* record = next(list))
                step(*record);
        }

    private:
        // The first record of list not reached yet, now marked as reached; null when none is left.
        EMiniSceneInfo* next(const List& list) const;

        HoMiniScenes& owner_;
        const uint64_t pass_;
    };

    explicit HoMiniScenes(HoContent& content) : content_(content) {}

    // Opens a scene over the main scene, or brings it to the front when it is open (closing
    // too). One whose close has ended (its "on closed" asks) opens again. Nothing while the
    // main scene fades out.
    void openMiniScene(HoScene* scene, ESceneElement* element, bool transparent);
    // Starts closing (null: the front-most); ticks < 0: the scene's close time, 0: at once. A
    // close-up closes once: asked again while it closes, nothing more comes (at once: it ends now).
    // Its record stays listed until the tick's script steps have run the scene once more.
    void closeMiniScene(HoScene* scene, int32_t ticks);
    // A save is made: every close under way ends now, as its fade's end would end it, and its last
    // script steps run now, so the save holds what its "on close" and "on closed" do and what
    // every scene's waits on its signals do (and the close-up shut, or open again when "on closed"
    // opens it). Only the "on" and "wait" blocks of its signals run: a save asked from the closing
    // scene's own run pass (its click closes it and saves) does not run the click again.
    void endClosesForSave();
    // Closes every mini scene open now whose "#e_block_autoclose" is not set, each once, front-most
    // first, with one last script tick in which its "on close" and every scene's waits on its
    // "close" run. What its blocks open stays open; what they raise or close is still reached
    // once; one already closing is not closed again; a close-all they ask joins this one.
    void closeAllMiniScenes();
    // The place is left (its fade-out ends): every mini scene closes at once, top list first,
    // each ending as a save ends it; an open their blocks ask is refused, as the place fades out.
    void closeEveryMiniScene();
    // After the tick's wait step: every scene's waits on the signals that a closing close-up (or
    // one whose close ended) fired in that tick run, also in a scene the tick does not run (the
    // place under the close-ups).
    void fireWaitsOnCloses();
    // The scene is being cleared (reloaded or torn down): its records close at once, with no
    // event, as what would hear one goes; nothing of it ticks or draws afterwards.
    void sceneClearing(const HoScene* scene);
    // Once a tick: opening and closing, the zoom and alpha of each; closed records go.
    void updateMiniScenes();
    // A fully open mini scene that is not "#non_blocking" hides the main scene from the tick.
    bool isMainSceneCovered() const;
    // How far the mini scenes opened from scene are open (0 to 1).
    float fadeOver(const HoScene* scene) const;

    // Open records, last = front-most; the top list draws over the hud.
    const List& bottom() const { return bottom_; }
    const List& top() const { return top_; }
    // The front-most record's scene (top list first); null when none is open.
    HoScene* front() const;
    // The front-most record's scene that is not closing: the one input goes to once the
    // closing ones have gone; null when none stays (the main scene's turn).
    HoScene* frontStaying() const;
    // The front-most record whose close has not ended (top list first): its scene takes input.
    // Null when every record has closed (or none is open): the main scene's turn.
    const EMiniSceneInfo* frontNotClosed() const;
    // Appends, in drawing order, the scenes whose close has ended and that have not had their
    // last script tick, which now counts as run: the tick's script steps that follow give it (their
    // "on close" and "on closed"), wherever they stand and however their close ended. Such a scene
    // is gone from the screen and takes no input; its record goes at the next update.
    void takeLastTicks(std::vector<HoScene*>& scenes);
    // The open record of scene; null when it is not open.
    EMiniSceneInfo* find(const HoScene* scene);
    // Records still opening or closing.
    int changingCount() const;

    // A zoom zone to open again after the next fade-in into its parent (a loaded save); null
    // when none.
    void reopenAfterFadeIn(HoScene* zone, ESceneElement* element) {
        zoneToReopen_ = zone;
        zoneElementToReopen_ = element;
    }
    HoScene* zoneToReopen() const { return zoneToReopen_; }
    // The fade-in into mainScene ended: the zone to reopen opens when it belongs there.
    void fadeInEnded(HoScene* mainScene);

private:
    // The close's end, once: the signals its close raised fire first when signalsFirst
    // (runCloseSignals), then the closed event, which finishes the scene's pending blocks.
    // closeMiniScene at once raises both events together, as the tick's steps then fire them.
    void endClose(EMiniSceneInfo& record, bool signalsFirst);
    // The record's scene raises the event, whose signal goes on with the chain of the block that
    // asked the open or the close, holding the ticks its fade took (HoBlockingChain).
    void raiseAsked(EMiniSceneInfo& record, HoSceneEvent event, int32_t faded);
    // The signals the scene's close raised and its scene has not fired ("closed" aside) fire
    // round by round, each round as the tick's signal step would fire them: every scene's waits
    // on them, then the scene's "on" blocks. At most one round for each tick of its fade, less
    // one, and at least one, as its fade would give them in play.
    void runCloseSignals(HoScene& scene);
    // The last script steps of a close that has ended, now: its "closed" (and what is pending
    // with it) fires, every scene's waits on it run, then its "on" blocks. Once a record.
    void runLastTick(HoScene* scene);
    // Every scene's waits on the fired signals of scene run.
    void fireWaitsOn(HoScene& scene);
    // The scenes of the records whose close is under way (ended or not), bottom list first.
    void collectClosing(std::vector<HoScene*>& scenes) const;
    // The scene's close ends and has its last script steps now (endClose, runLastTick).
    void endCloseNow(HoScene* scene);
    // The record no longer stands for its scene: it goes at the next update's sweep.
    void forget(EMiniSceneInfo& record);
    void updateMiniScene(EMiniSceneInfo& record, bool firstBottom);
    void keepZoneOnScreen(HoScene* scene, float gx, float gy, float p);
    float bounce(float p) const;
    // A plus scene opens from its item: the centre of the item's box in the bar. False for any
    // other scene and for a plus scene without its item.
    bool spotOfPlusScene(HoScene* scene, float& x, float& y) const;

    HoContent& content_;
    List bottom_;
    List top_;
    // Read from the settings each time a mini scene opens.
    bool zoomZoneBounce_ = false;
    float bounceCoefficients_[5] = {-0.3f, 5.1f, -5, 2.5475f, -1.3475f};
    HoScene* zoneToReopen_ = nullptr;
    ESceneElementLink zoneElementToReopen_; // null once its scene is cleared
    uint64_t walks_ = 0;  // walks begun; the last one's number
    int walking_ = 0;     // walks running (one inside another's step)
    bool closingAll_ = false; // closeAllMiniScenes is under way
    std::vector<HoScene*> closingScenes_; // fireWaitsOnCloses' copy (its capacity kept)
};
