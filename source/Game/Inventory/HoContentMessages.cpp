// Hud messages that fade in, hold and fade out; the pointer's light and the carried offset.
#include "Game/Content/HoContent.h"

#include "Core/App/HoEngine.h"
#include "Core/Base/ENumbers.h"
#include "Core/Base/HoNames.h"
#include "Game/Commands/Elements/HoElementContentCommands.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Static, so all contents share one count. It is the step of the ease that moves a carried thing
// to its offset, and it returns to 0 whenever nothing is held.
float HoContent::carriedEaseStep = 0;

int32_t HoContent::messageFadeSteps() const {
    return roundToInt(engine->configFloat("hud.msg.fade_time", 0.5f) * 100);
}

// With a fade of 50 steps and a length of 200, tick 10 gives 0.2, ticks 50 to 150 give 1 and tick
// 190 gives 0.2 again. The fade out is tested first, so it wins where a short message would still
// be fading in.
float HoContent::messageAlpha() const {
    if (!messageShowing)
        return 0;
    const int32_t fade = messageFadeSteps();
    // Without a fade a message is simply there.
    if (fade <= 0)
        return 1;
    const int32_t left = messageDuration - messageTick;
    if (left < fade)
        return std::max(float(left) / float(fade), 0.0f);
    if (messageTick < fade)
        return float(messageTick) / float(fade);
    return 1;
}

void HoContent::showMessage(const char* text, int32_t durationSteps) {
    const float shown = messageAlpha();
    const int32_t fade = messageFadeSteps();
    if (durationSteps > fade) {
        messageDuration = durationSteps;
        // Starts at the tick whose alpha equals what is on screen, so a replaced message does not
        // blink: at alpha 0.4 with a fade of 50 the new one starts at tick 20.
        messageTick = roundToInt(float(fade) * shown);
        if (interfaceBindings.messageText)
            interfaceBindings.messageText->textKey.setText(gameNames().intern(text ? text : ""));
    } else {
        // Too short to show: what is shown fades out from where it is, keeping its text.
        messageDuration = std::max(fade, 0);
        // The same sum from the other end: alpha 0.4 gives tick 50 - 20 = 30 of 50, which leaves
        // 20 steps. With nothing shown the tick equals the length and the next update ends it.
        messageTick = messageDuration - roundToInt(float(fade) * shown);
    }
    messageShowing = true;
}

void HoContent::updateMessage() {
    // Ends once the tick reaches the length, also when it started there.
    HoInterfaceBindings& ui = interfaceBindings;
    if (messageShowing && ++messageTick >= messageDuration) {
        messageShowing = false;
        // "msg_top" may have lent the face another element's picture.
        if (ui.faceIcon && ui.faceIcon->imageElement)
            HoElementContentCommands::showImageOf(*ui.faceIcon, nullptr);
    }
    const float alpha = messageAlpha();
    // The back may keep a minimum alpha between messages, while face and text go down to 0.
    if (ui.messageBack)
        ui.messageBack->a.setNumber(std::max(alpha, ui.messageMinAlpha));
    for (ESceneElement* element : {ui.faceIcon, ui.messageText})
        if (element)
            element->a.setNumber(alpha);
}

void HoContent::updatePointerEffects() {
    const float lightTimeout = engine->configFloat("pointers.lights.timeout", 0) * 100;
    // Counts only while no light is chosen, and a timeout of 0 or less turns the lights off. The
    // timer restarts even if this pointer kind has no light, so the next try waits the full time.
    if (lightIndex < 0 && lightTimeout > 0 && ++lightTimer >= lightTimeout) {
        lightTimer = 0;
        ESceneElement* light =
            pointerKind >= 0 && pointerKind < HoInterfaceBindings::kPointerCount ? interfaceBindings.pointerLight[pointerKind]
                                                                                : nullptr;
        lightIndex = light ? pointerKind : -1;
        if (light)
            light->currentTime = 0;
    }
    if (!input_.heldItem && !input_.carriedElement) {
        carriedEaseStep = 0;
        return;
    }
    const float ox = engine->configFloat("pointer.element.offset_x", 5);
    const float oy = engine->configFloat("pointer.element.offset_y", 5);
    // Without the move the full offset applies at once.
    if (engine->configInt("pointer.element.move.allowed", 0) != 1) {
        carriedOffsetX = ox;
        carriedOffsetY = oy;
        return;
    }
    const float length = engine->configFloat("pointer.element.move.time", 0.5f) * 100;
    if (carriedEaseStep < length) {
        // A quarter of a sine wave, quick at first and slow at the end. With the default of 50
        // steps, step 25 gives about 0.71, or 3.5 of an offset of 5.
        const float f = std::sin(carriedEaseStep / length * std::numbers::pi_v<float> / 2);
        carriedEaseStep += 1;
        carriedOffsetX = f * ox;
        carriedOffsetY = f * oy;
    }
}
