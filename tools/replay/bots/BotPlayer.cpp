/*
 * Spreads each gesture over frames: a call with step_ at 0 asks the bot and presses at once, later
 * calls move, and one more call releases. A two-point drag therefore takes three calls.
 */
#include "BotPlayer.h"

#include "Game/Content/HoContent.h"
#include "Platform/System/KInputInjector.h"

void BotPlayer::step(HoContent* content, KInputInjector& input) {
    if (!bot_)
        return;
    HoScene* scene = content ? content->scenes().activeScene() : nullptr;
    if (scene_ && scene != scene_) {
        bot_.reset();
        releaseHeld(input);
        return;
    }
    if (step_ == 0) {
        if (!scene || content->tickState().waiting() || !bot_->nextAction(*scene, gesture_) || gesture_.count == 0)
            return;
        scene_ = scene;
    }
    if (step_ < gesture_.count) {
        input.moveToGame(gesture_.x[step_], gesture_.y[step_]);
        if (step_ == 0)
            input.press(gesture_.button);
        ++step_;
        return;
    }
    input.release(gesture_.button);
    step_ = 0;
}

void BotPlayer::releaseHeld(KInputInjector& input) {
    if (step_ > 0)
        input.release(gesture_.button);
    step_ = 0;
}

// Clearing scene_ keeps the new active scene from being taken for a change that stops the bot.
void BotPlayer::restart() {
    scene_ = nullptr;
    step_ = 0;
}
