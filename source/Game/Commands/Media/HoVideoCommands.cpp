/*
 * Script handlers that drive the video of the element in parameter 0. Each handler first goes
 * through videoElement and returns quietly when there is no element or no video. The play commands
 * then mark the element active, and pausing undoes that mark. An element can have a video whose
 * clip is not loaded, so the clip is checked apart from the video.
 */
#include "Game/Commands/Media/HoVideoCommands.h"

#include "Core/Media/HoVideo.h"
#include "Game/Commands/HoCommandArguments.h"
#include "Platform/Video/KVideoClip.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <string>

using namespace HoCommandArguments;

namespace {

// The element of parameter 0 when it has a video; null otherwise.
ESceneElement* videoElement(HoScriptContext& context, const HoScriptCommand& command) {
    ESceneElement* element = elementArgument(context, command, 0);
    return element && element->video ? element : nullptr;
}

// A video command starts the video: the element plays it from its next tick on.
void activate(ESceneElement& element) {
    // Both marks that cmdVideoPause leaves behind are undone here: the element's active value and
    // the video's paused mark.
    element.active.setNumber(1);
    element.video->pausedMark = false;
}

} // namespace

namespace HoVideoCommands {

void cmdVideo(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = videoElement(context, command);
    if (!element)
        return;
    // Activation comes before the clip check, so the element is active even when its clip is not
    // loaded yet.
    activate(*element);
    HoVideo& video = *element->video;
    const float speed = numberOr(read(context, command, 3), 1);
    if (!video.clip) {
        // Only a speed other than the default 1 is reported. The restart and loop parameters are
        // not read on this path.
        if (speed != 1)
            context.reportError(std::string(element->name ? element->name : "") +
                                ": Video not loaded. Video speed cannot be set until video is loaded.");
        return;
    }
    // Without the restart flag the clip is not rewound, so the command can change looping and
    // speed in the middle of playback.
    if (isOn(read(context, command, 1)))
        video.clip->restart();
    if (isOn(read(context, command, 2))) {
        video.clip->setLooping(true);
        video.finished = false;
    } else {
        video.clip->setLooping(false);
    }
    // The speed is set on every call that has a clip, so leaving the parameter out brings it back
    // to 1.
    video.clip->timer().setSpeed(speed);
}

void cmdVideoPlay(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = videoElement(context, command);
    if (!element)
        return;
    // Clearing the end first keeps an earlier call's range from cutting this one short. Parameters
    // 10 and 50 request frames 10 to 50; 10 alone gives start 10 and end -1. Without a numeric
    // start the end parameter is ignored and videoStartRequest stays as it was.
    element->videoEndRequest = -1;
    const EValue* start = read(context, command, 1);
    if (start && start->kind() == vtNumber) {
        element->videoStartRequest = roundedInt(start->number());
        const EValue* end = read(context, command, 2);
        element->videoEndRequest = end && end->kind() == vtNumber ? roundedInt(end->number()) : -1;
    }
    activate(*element);
    element->video->play();
}

void cmdVideoSeek(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = videoElement(context, command);
    if (!element)
        return;
    const EValue* frame = read(context, command, 1);
    // Seeking needs both a number and a loaded clip; lacking either ends in the report below. It
    // does not activate the element.
    if (frame && frame->kind() == vtNumber && element->video->clip)
        element->video->clip->seekToFrame(roundedInt(frame->number()));
    else
        context.reportError("Missing or invalid frame number");
}

void cmdVideoPause(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = videoElement(context, command);
    if (!element)
        return;
    element->active.setNumber(0);
    element->video->pause(); // sets the paused mark
}

} // namespace HoVideoCommands
