#pragma once

#include "Core/Text/HoTextDrawing.h"
#include "Game/Content/HoInterfaceBindings.h"
#include "Platform/System/KCursor.h"

#include <cstdint>
#include <memory>
#include <string>

class ESceneElement;
class HoContent;

// The pointer of a content set: the shape (0..15) and alpha it shows for what lies under it,
// its light, what it carries and where, the system cursors of "hardware_cursor", and the
// drawing of the pointer's and the item's tooltips (their state is HoTooltips'). The set owns
// the part and outlives it; the pointer reads the set's input record, bar and scene roles.
class HoPointer {
public:
    explicit HoPointer(HoContent& content) : content_(content) {}

    // The pointer shape (0..15) and alpha for what lies under the pointer: the held or hovered
    // item, the look, pick, use, goto, use-target, drag, hover and slide records, with
    // "##pointer_take", "##pointers_disabled" and the active scene's forced pointer; 14 while
    // the over-click penalty runs, 0 at alpha 0.33 while input waits.
    void choosePointer();
    // The pointer, what it carries and the pointer tooltip (render step 9).
    void drawPointer();
    // The tooltip that names an item just picked, on a plate over its slot: only while the bar
    // shows, and not while it would cover a shown hud message.
    void drawItemTooltip();
    // Once a tick after the scroll: the pointer light's timer and the carried offset's ease.
    void updatePointerEffects();

    int32_t pointerKind() const { return kind_; }
    float pointerAlpha() const { return alpha_; }
    // Where what the pointer carries sits from the pointer.
    float carriedOffsetX() const { return carriedOffsetX_; }
    float carriedOffsetY() const { return carriedOffsetY_; }
    void setCarriedOffset(float x, float y) {
        carriedOffsetX_ = x;
        carriedOffsetY_ = y;
    }
    // Steps of the carried offset's ease; shared by every set.
    static float carriedEaseStep() { return carriedEaseStep_; }
    static void restartCarriedEase() { carriedEaseStep_ = 0; }

    // Takes "cursors\pointer_NN.cur" from the engine, which decodes each once (on the thread
    // that builds the first set).
    void loadCursors();
    // Makes the system cursors of the decoded files (main thread).
    void makeSystemCursors();
    // The cursor of a pointer shape: its own file's, else shape 0's; null without either.
    const KCursor* cursorFor(int kind) const;

private:
    void drawCarried();
    // The light element still plays its frames (a frame rate of 0 plays none).
    bool lightPlaying(ESceneElement& light) const;
    // The pointer image; the anchor becomes its top-left corner (the pointer without one).
    bool drawPointerImage(float& anchorX, float& anchorY);
    std::string pointerTooltipText() const;
    void updatePointerTooltip();
    // The "tooltip_left", "tooltip_back" and "tooltip_right" pictures of set around the text.
    void drawTooltipPanel(int set, float x, float y, float height, float right, bool leftOnly, const float colour[3],
                          float alpha);
    void drawTooltip(float anchorX, float anchorY);
    // A shown hud message's plate ("msg_back", else "msg_text") meets the box.
    bool coversMessage(float left, float top, float right, float bottom) const;
    HoTextColor tooltipColour(float alpha) const;

    HoContent& content_;
    int32_t kind_ = 0;
    float alpha_ = 1;
    int32_t lightIndex_ = -1; // the shape whose light plays; -1 for none
    float lightTimer_ = 0;
    float carriedOffsetX_ = 0, carriedOffsetY_ = 0;
    // The system cursor the pointer shows under "hardware_cursor"; -1 before the first.
    int32_t selectedCursor_ = -1;
    KCursor* cursors_[HoInterfaceBindings::kPointerCount] = {}; // the engine's, null for none
    static float carriedEaseStep_;
};
