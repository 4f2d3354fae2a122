/*
 * Advances a scene element in time: tick() steps its counters, motion, particles, skeleton, video
 * and text input, and update() turns the resulting state into highlight, absolute transform and
 * final alpha. A fade runs through both: setVisible() starts it, tick() counts it, update() shapes
 * alpha from the counter, and endFade() settles visibility and runs the waiting closure.
 * updateTransform() reads the parent's stored transform, so a parent updated after its child
 * contributes the values of its previous update.
 */
#include "Core/App/HoScreen.h"
#include "Core/App/HoTrig.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Media/HoSound.h"
#include "Core/Media/HoVideo.h"
#include "Platform/Audio/KSound.h"
#include "Platform/Video/KVideoClip.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoRenderable.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneHost.h"
#include "Script/Runtime/HoScriptClosure.h"

#include <algorithm>
#include <cmath>

namespace {

int rounded(const EValue& cell) {
    return roundToInt(EValue::readNumber(&cell));
}

void forceNumber(EValue& cell, float value) {
    cell.setNumber(value);
}

} // namespace

void ESceneElement::countActivity() {
    if (HoSceneHost* host = scene ? scene->host() : nullptr)
        host->countActivity();
}

void ESceneElement::tick() {
    if (rounded(active) >= 1 && animating && !animationFx)
        countActivity();
    // Judged after the frame step and the scripts of this tick: a run started after the
    // command, in the same block, still counts.
    if (afterAnimatePending && !afterAnimateFx && !afterAnimateCanCome())
        letGoAfterAnimate();
    // Tested afresh after the possible letGoAfterAnimate() above, so a wait that ended there
    // neither counts as activity nor holds the chain.
    if (afterAnimatePending && !afterAnimateFx) {
        countActivity();
        // Its block's chain holds the game as long as it waits (HoBlockingChain).
        if (afterAnimateClosure)
            afterAnimateClosure->blockingChain.hold(1);
    }
    // A fade runs while the counter is below the length; settleFade() zeroes both, which means
    // idle. With length 3 the first two ticks count as activity and the third calls endFade()
    // instead.
    if (fadeCounter < fadeLength) {
        ++fadeCounter;
        if (fadeCounter >= fadeLength)
            endFade();
        else if (!fadeFx)
            countActivity();
    }
    if (motion)
        motion->update();
    tickParticles();
    updateSkeleton();
    if (video)
        updateVideo();
    if (textInput)
        textInput->tick();
    if (renderable) {
        // The wrapped time is in hundredths of a frame: 1250 sets currentFrame to 12.5.
        int32_t wrapped = 0;
        if (renderable->getLoopTime(int32_t(currentTime), wrapped))
            currentFrame.setNumber(float(wrapped) / 100.0f);
    }
}

void ESceneElement::updateVideo() {
    KVideoClip* clip = video->clip;
    // -1 means no request. A request is used up even without a clip, so its stop frame still takes
    // effect.
    if (videoStartRequest != -1) {
        if (clip)
            clip->seekToFrame(videoStartRequest);
        videoStopFrame = videoEndRequest;
        videoStartRequest = videoEndRequest = -1;
    }
    int currentClipFrame = clip ? int(std::floor(clip->timer().time() * clip->fps())) : -1;
    // A negative stop frame means none, and without a clip the current frame is -1; both let
    // playback go on. The stop frame itself still plays: with 40, frame 40 passes and 41 ends it.
    bool beforeStop = videoStopFrame < 0 || currentClipFrame < 0 || videoStopFrame >= currentClipFrame;
    if (visible && rounded(play) != 0 && beforeStop) {
        bool playing = video->isPlaying();
        if (rounded(active) > 0 && !playing)
            video->play();
        else if (rounded(active) <= 0 && playing)
            video->pause();
        ENamedValue* loop = findProperty("loop", false);
        if (video->isPlaying()) {
            if (clip && loop)
                clip->setLooping(loop->value.kind() == vtNumber && loop->value.number() > 0);
            video->updateFrame();
        }
        // Only an element without a loop property reports its end here. The flag keeps the script
        // from being called again on later ticks while the clip's time stays at the end.
        if (!loop && !videoFinishReported && clip && clip->timer().time() >= clip->duration()) {
            videoFinishReported = true;
            if (scene)
                scene->callFunction("video_finished", this);
        }
        return;
    }
    // Reached when the element is hidden, play is 0 or the stop frame has passed. The stop frame
    // is dropped so that it cannot block the next playback.
    videoStopFrame = -1;
    if (video->isPlaying()) {
        if (clip)
            clip->timer().pause();
        video->playing = false;
    }
    active.setNumber(0);
}

void ESceneElement::update() {
    HoSceneHost* host = scene ? scene->host() : nullptr;
    // The highlight moves 0.05 per update, so a full change takes about 20 updates; it stands
    // still while scripts keep the host busy.
    if ((renderable || isTextInput) && !(host && host->scriptBusy())) {
        if (host && host->highlightElement() == this) {
            highlightLevel = std::min(1.0f, highlightLevel + 0.05f);
            if (textInput && host->clickElement() == this)
                textInput->focus();
        } else
            highlightLevel = std::max(0.0f, highlightLevel - 0.05f);
    }
    if (EValue::readNumber(&charsCount) >= 0)
        charsCount.setNumber(EValue::readNumber(&charsCount) + EValue::readNumber(&charsSpeed));
    updateTransform();
    if (scene && scene->parallaxEnabled && host) {
        float px = 0, py = 0;
        host->pointerPosition(px, py);
        float w = screenWidth, h = screenHeight;
        // Outside the screen, with a margin of 2, the scene keeps its last offsets. Inside they
        // run from -1 to 1: x 960 on a width of 1280 gives 960 / 640 - 1 = 0.5. The clamp takes
        // care of the margin.
        if (px > -2 && px < w + 2 && py > -2 && py < h + 2 && w > 0 && h > 0) {
            scene->parallaxOffsetX = std::clamp(px / (w / 2) - 1, -1.0f, 1.0f);
            scene->parallaxOffsetY = std::clamp(py / (h / 2) - 1, -1.0f, 1.0f);
        }
        // Moves a fixed share of the remaining way per update: with smoothing 0.1 and a target of
        // 1, 0 becomes 0.1, then 0.19.
        smoothedX = scene->parallaxOffsetX * parallaxSmoothing + (1 - parallaxSmoothing) * smoothedX;
        smoothedY = scene->parallaxOffsetY * parallaxSmoothing + (1 - parallaxSmoothing) * smoothedY;
        // Only a parentless element is shifted directly; children that inherit position follow
        // through its transform. The shift does not add up, because updateTransform() has just
        // rewritten x and y.
        if (!parent) {
            float cxShift = smoothedX * parallaxDepth, cyShift = smoothedY * parallaxDepth;
            if (std::fabs(cxShift) > 0.1f && parallaxOnX)
                transform.x.setNumber(EValue::readNumber(&transform.x) - cxShift);
            if (std::fabs(cyShift) > 0.1f && parallaxOnY)
                transform.y.setNumber(EValue::readNumber(&transform.y) - cyShift);
        }
    }
    // Comes after the transform, so children of a hidden element still find a current placement.
    if (!visible) {
        alpha.setNumber(0);
        return;
    }
    float own = EValue::readNumber(&a);
    float value = own;
    if (fadeCounter < fadeLength) {
        // Half a cosine wave eases both ends. At counter 5 of 20 the phase is pi / 4: a hide shows
        // about 0.85 of the own alpha, a show about 0.15. A show of an element that was already
        // visible leaves fadeRunning false and keeps the full value.
        float phase = float(fadeCounter) * kPi / float(fadeLength);
        if (!fadeTarget)
            value = (std::cos(phase) + 1) * 0.5f * own;
        else if (fadeRunning)
            value = (0.5f - 0.5f * std::cos(phase)) * own;
    } else {
        fadeRunning = false;
    }
    value *= customAlpha;
    // Added after the factors, so neither the fade nor customAlpha scales the motion's offset.
    if (motion && motion->settings.enabled != 0 && motion->settings.fadePeriod != 0)
        value += motion->opacityOffset;
    alpha.setNumber(value);
}

void ESceneElement::updateTransform() {
    // Forced values overwrite the element's own cells before anything is read, so they win over
    // whatever was stored there.
    if (forcedPosition) {
        forceNumber(x, forcedX);
        forceNumber(y, forcedY);
    }
    if (forcedZ)
        forceNumber(z, forcedZValue);
    if (forcedRgba || forcedRgb) {
        forceNumber(r, forcedR);
        forceNumber(g, forcedG);
        forceNumber(b, forcedB);
        if (forcedRgba)
            forceNumber(a, forcedA);
    }
    if (forcedAngle)
        forceNumber(angle, forcedAngleValue);
    if (forcedScale) {
        forceNumber(sx, forcedScaleX);
        forceNumber(sy, forcedScaleY);
    }
    float localX = EValue::readNumber(&x), localY = EValue::readNumber(&y);
    float absX = localX, absY = localY;
    float scaleX = EValue::readNumber(&sx), scaleY = EValue::readNumber(&sy);
    float absAngle = EValue::readNumber(&angle);
    absoluteZ = EValue::readNumber(&z) + EValue::readNumber(&offsetZ);
    if (parent) {
        const ESceneElement& p = *parent;
        float parentX = EValue::readNumber(&p.transform.x), parentY = EValue::readNumber(&p.transform.y);
        float parentScaleX = EValue::readNumber(&p.transform.scaleX);
        float parentScaleY = EValue::readNumber(&p.transform.scaleY);
        float parentAngle = EValue::readNumber(&p.transform.angle);
        float bx = parentScaleX * localX, by = parentScaleY * localY;
        // Without inheritance the local value is a scene coordinate. Subtracting the parent's
        // place cancels its addition below: local x 300 with a parent at 100, unrotated and at
        // scale 1, gives 200, then 300 again.
        if (!inherit[kInheritX])
            bx -= parentX;
        if (!inherit[kInheritY])
            by -= parentY;
        if (inherit[kInheritZ])
            absoluteZ = p.absoluteZ + EValue::readNumber(&z) + EValue::readNumber(&offsetZ);
        // For flipped children the angle changes sign here and the vertical offset changes sign at
        // absY; the two belong together.
        float e = p.childrenFlipped ? -parentAngle : parentAngle;
        float sine = tableSin(e), cosine = tableCos(e);
        float hx, hy;
        if (inherit[kInheritX] || inherit[kInheritY]) {
            // A relative offset has its y axis pointing up.
            hx = cosine * bx - sine * by;
            hy = -(sine * bx + cosine * by);
        } else {
            hx = cosine * bx + sine * by;
            hy = cosine * by - sine * bx;
        }
        if (inherit[kInheritAngle])
            absAngle += parentAngle;
        absX = parentX + hx;
        absY = p.childrenFlipped ? parentY - hy : parentY + hy;
        if (inherit[kInheritScaleX])
            scaleX *= parentScaleX;
        if (inherit[kInheritScaleY])
            scaleY *= parentScaleY;
    }
    transform.x.setNumber(absX);
    transform.y.setNumber(absY);
    transform.scaleX.setNumber(scaleX);
    transform.scaleY.setNumber(scaleY);
    transform.angle.setNumber(absAngle);
    // The hotspot centre moves with the element but is neither scaled nor rotated.
    cx.setNumber(hotspotCenterX + absX);
    cy.setNumber(hotspotCenterY + absY);
    transform.width.setNumber(baseWidth * scaleX);
    transform.height.setNumber(baseHeight * scaleY);
}

float ESceneElement::hoverSoundVolume() const {
    float volume = hoverVolume * hoverLevel;
    HoSceneHost* host = scene ? scene->host() : nullptr;
    // In the current scene the sound gives way to a mini scene: a fade of 0.25 leaves 75% of the
    // volume.
    if (host && host->currentScene() == scene)
        volume *= 1 - host->miniSceneFade(scene);
    return volume;
}

void ESceneElement::updateHoverSound() {
    // Rises twice as fast as it falls: 0 to 1 takes about 100 calls, the way back about 200. The
    // level moves before the ownership test, so it keeps its course while another element owns the
    // sound.
    if (hoverLevel < hoverTargetLevel)
        hoverLevel = std::min(hoverTargetLevel, hoverLevel + 0.01f);
    else if (hoverLevel > hoverTargetLevel)
        hoverLevel = std::max(hoverTargetLevel, hoverLevel - 0.005f);
    if (!hoverSound || hoverSound->hoverOwner != this)
        return;
    float volume = hoverSoundVolume();
    if (hoverSound->kitSound && hoverSound->kitSound->isPlaying())
        hoverSound->setVolume(volume);
    else
        hoverSound->play(volume, false, false, 0, 1);
}

int32_t ESceneElement::fadeTicks(int32_t length) const {
    length = std::max(length, 0);
    // Scales the new length by the unfinished share of the running fade: at 5 of 20, a length of
    // 40 leaves 40 - 10 = 30 ticks. The 64-bit product cannot overflow, and the condition keeps an
    // idle fade's zero length out of the division.
    return fadeCounter < fadeLength ? length - int32_t(int64_t(length) * fadeCounter / fadeLength) : length;
}

void ESceneElement::setVisible(bool target, int32_t length, bool fx, HoScriptClosure* closure) {
    if (length < 0)
        length = 0;
    if (fadeCounter < fadeLength) {
        // Carries the progress over to the new length: 5 of 20 becomes 10 of 40, so alpha does not
        // jump when the direction stays the same. With a different closure the old fade is
        // finished instead, and the new one starts at 0. That must happen before fadeTarget and
        // fadeClosure are overwritten, since endFade() works from them.
        fadeCounter = length - fadeTicks(length);
        if (fadeClosure != closure)
            endFade();
    } else {
        fadeCounter = 0;
    }
    fadeTarget = target;
    fadeFx = fx;
    // A show makes the element visible at once so its fade can be drawn; a hide leaves it visible
    // until settleFade().
    if (target != visible) {
        fadeRunning = true;
        if (target)
            visible = true;
    }
    fadeLength = length;
    if (fadeClosure && fadeClosure != closure && scene)
        scene->discardClosure(fadeClosure);
    fadeClosure = closure;
    if (scene)
        scene->noteElementWaits(this);
    // A length of 0 or less finishes here, so the closure runs inside this call.
    if (fadeCounter >= fadeLength)
        endFade();
}

void ESceneElement::settleFade() {
    fadeCounter = 0;
    fadeLength = 0;
    if (!fadeTarget)
        visible = false;
}

void ESceneElement::endFade() {
    settleFade();
    if (HoScriptClosure* closure = fadeClosure) {
        // Cleared before the run, so a setVisible() made by that script does not find the old
        // closure still stored.
        fadeClosure = nullptr;
        if (scene)
            scene->runClosure(closure);
    }
}
