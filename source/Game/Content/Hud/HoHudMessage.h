#pragma once

#include <cstdint>

class HoEngine;
class HoInterfaceBindings;

// The hud message: a text shown in "msg_text" for a number of ticks, fading in and out over
// game.cfg's "hud.msg.fade_time", with "msg_back" (never below "hud.msg.min_alpha") and
// "face_icon" following its alpha. The engine and the interface bindings are the set's
// (borrowed); elements the hud lacks are skipped.
class HoHudMessage {
public:
    HoHudMessage(const HoEngine& engine, const HoInterfaceBindings& ui) : engine_(engine), ui_(ui) {}

    // Shows text for durationSteps ticks; a duration no longer than the fade fades the shown
    // message out from where it is, keeping its text.
    void showMessage(const char* text, int32_t durationSteps);
    // Once a tick: the message's time and the alpha of its elements.
    void updateMessage();
    float messageAlpha() const;

    bool showing() const { return showing_; }
    int32_t duration() const { return duration_; }
    int32_t tick() const { return tick_; }
    // A loaded save's state, as it was saved (the text is the hud's "msg_text", saved with the
    // hud's elements).
    void restore(bool showing) { showing_ = showing; }
    // Once the whole save is read: a message whose words the save did not keep (one written
    // before they were kept) is not brought back as an empty plate.
    void dropIfWordless();
    void restoreTiming(int32_t duration, int32_t tick) {
        duration_ = duration;
        tick_ = tick;
    }

private:
    int32_t fadeSteps() const;

    const HoEngine& engine_;
    const HoInterfaceBindings& ui_;
    bool showing_ = false;
    int32_t duration_ = 0;
    int32_t tick_ = 0;
};
