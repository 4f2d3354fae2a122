/*
 * Runs the life of one hud message as a tick that counts towards a duration. showMessage sets
 * both, updateMessage advances the tick by one per call and writes the alpha to the elements, and
 * messageAlpha derives that alpha from the tick. Because the alpha can be turned back into a tick,
 * a new message or a dismissal can take over in the middle of a fade.
 */
#include "Game/Content/Hud/HoHudMessage.h"

#include "Core/App/HoEngine.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Base/Names/HoNames.h"
#include "Game/Commands/Elements/HoElementContentCommands.h"
#include "Game/Content/HoInterfaceBindings.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <algorithm>

int32_t HoHudMessage::fadeSteps() const {
    // One step is a hundredth of the configured time unit: the default 0.5 gives 50 steps.
    return roundToInt(engine_.configFloat("hud.msg.fade_time", 0.5f) * 100);
}

float HoHudMessage::messageAlpha() const {
    if (!showing_)
        return 0;
    const int32_t fade = fadeSteps();
    // Without a fade a message is simply there.
    if (fade <= 0)
        return 1;
    const int32_t left = duration_ - tick_;
    // The fade-out is tested first and so wins in a short message: with duration 80, fade 50 and
    // tick 35, 45 steps are left and the alpha is 0.9, not 0.7.
    if (left < fade)
        return std::max(float(left) / float(fade), 0.0f);
    if (tick_ < fade)
        return float(tick_) / float(fade);
    return 1;
}

void HoHudMessage::showMessage(const char* text, int32_t durationSteps) {
    const float shown = messageAlpha();
    const int32_t fade = fadeSteps();
    if (durationSteps > fade) {
        duration_ = durationSteps;
        // Enters the fade-in at the alpha now shown: a fade of 50 at alpha 0.6 starts at tick 30.
        tick_ = roundToInt(float(fade) * shown);
        if (ESceneElement* words = ui_.messageText()) {
            words->textKey.setText(gameNames().intern(text ? text : ""));
            // A save keeps only touched elements: so the words come back with the message.
            words->touched = true;
        }
    } else {
        // A length within the fade dismisses the message and keeps its words. A fade of 50 at
        // alpha 0.6 gives tick 20, so 30 steps remain and the fade-out starts from 0.6. At alpha 0
        // the tick already equals the duration, and the next update ends it.
        duration_ = std::max(fade, 0);
        tick_ = duration_ - roundToInt(float(fade) * shown);
    }
    showing_ = true;
}

void HoHudMessage::dropIfWordless() {
    const ESceneElement* words = ui_.messageText();
    if (!showing_ || !words)
        return;
    const char* text = words->textKey.text();
    if (!text || !*text) {
        showing_ = false;
        duration_ = 0;
        tick_ = 0;
    }
}

void HoHudMessage::updateMessage() {
    // Ends once the tick reaches the length, also when it started there.
    if (showing_ && ++tick_ >= duration_) {
        showing_ = false;
        // "msg_top" may have lent the face another element's picture.
        if (ui_.faceIcon() && ui_.faceIcon()->imageElement)
            HoElementContentCommands::showImageOf(*ui_.faceIcon(), nullptr);
    }
    const float shown = messageAlpha();
    // The back keeps at least the minimum alpha even with no message, while the face and the words
    // go down to 0.
    if (ui_.messageBack())
        ui_.messageBack()->a.setNumber(std::max(shown, ui_.messageMinAlpha()));
    for (ESceneElement* element : {ui_.faceIcon(), ui_.messageText()})
        if (element)
            element->a.setNumber(shown);
}
