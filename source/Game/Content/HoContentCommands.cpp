/*
 * Runs the script commands that move the player between scenes and change the music. Each command
 * first finds the content set through the context's host and does nothing without one, then hands
 * the work to a part of that set: the transition, the mini scenes or the music. Both forms of open
 * share one body, which settles the drag and hover state in the input record before the mini scene
 * opens. cmdGoto also covers a change to another content set, where the target travels on as a
 * name instead of a scene.
 */
#include "Game/Content/HoContentCommands.h"

#include "Core/App/HoEngine.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Game/Commands/HoCommandArguments.h"
#include "Game/Commands/Scenes/HoAppCommands.h"
#include "Game/Content/HoContent.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneInputRecord.h"
#include "Script/Language/HoScriptCommand.h"

using namespace HoCommandArguments;

namespace {

using HoContentCommands::contentOf;
using HoContentCommands::sceneArgument;

// goto leads to places and open shows close-ups over them: the other way round the player is
// left where no door leads back. Told at the line; the command still does what it says.
void reportWrongWay(const HoScriptCommand& command, const HoScene* scene, bool opening) {
    // Cutscenes and scenes outside gameplay do not count as places, so opening one is not
    // reported; for goto only a zoom zone is.
    const bool place = scene && scene->isGameplay && scene->isTopLevelLocation && !scene->isCutscene;
    if (!scene || (opening ? !place : !scene->isZoomZone))
        return;
    const std::string name = scene->fullName ? scene->fullName : "";
    if (opening)
        HoAuthorReport::report(command.sourceName ? command.sourceName : "", command.line,
                               "open shows a close-up over the place, but " + name + " is a place: goto " + name +
                                   " leads there");
    else
        HoAuthorReport::report(command.sourceName ? command.sourceName : "", command.line,
                               "goto leads to a place, but " + name + " is a close-up, which has no way back from "
                               "there: open " + name + " shows it over its place");
}

void open(HoScriptContext& context, HoScriptCommand& command, bool transparent) {
    HoContent* content = contentOf(context);
    if (!content)
        return;
    const EValue* target = read(context, command, 0);
    HoScene* scene = sceneArgument(*content, target);
    ESceneElement* element = target ? target->asElement() : nullptr;
    // An element that is no scene argument itself leads to its zoomScene, or without one to the
    // scene registered under the element's own name.
    if (!scene && element)
        scene = element->zoomScene ? element->zoomScene : content->scenes().findScene(element->name);
    // A piece held when a close-up opens over it is let go, not left stuck to the pointer.
    if (ESceneElement* dragged = content->input().record().takeDrag())
        dragged->fireEndMove();
    HoScene* underneath = content->scenes().activeScene() ? content->scenes().activeScene() : content->scenes().mainScene();
    // The element under the pointer loses it to the close-up. Its scene runs no scripts while
    // the close-up is up, so its "on_mouse_out" runs now, and the routing forgets it as the
    // hover element rather than report it once more.
    HoSceneInputRecord& input = content->input().record();
    // The record is cleared before the call, so whatever fireMouseOut runs already finds no hover
    // element. An element of another scene keeps its hover.
    if (ESceneElement* hovered = input.hoverElement; scene && hovered && hovered->scene == underneath) {
        input.hoverElement = nullptr;
        hovered->fireMouseOut();
    }
    // The scene underneath is drawn again as it stands once it shows.
    if (!transparent && underneath)
        underneath->firstTickPending = true;
    reportWrongWay(command, scene, true);
    content->miniScenes().openMiniScene(scene, element, transparent);
}

} // namespace

namespace HoContentCommands {

HoContent* contentOf(HoScriptContext& context) {
    return HoContentHost::contentOf(context.host());
}

HoScene* sceneArgument(HoContent& content, const EValue* value) {
    if (!value)
        return nullptr;
    if (HoScene* scene = value->asScene())
        return scene;
    return value->text() ? content.scenes().findScene(value->text()) : nullptr;
}

void cmdGoto(HoScriptContext& context, HoScriptCommand& command) {
    HoContent* content = contentOf(context);
    if (!content)
        return;
    HoEngine* engine = content->engine();
    const EValue* target = read(context, command, 0);
    HoScene* scene = target ? target->asScene() : nullptr;
    ESceneElement* element = nullptr;
    // For an element the "goto_scene" property wins if it holds a scene, then portalScene, then
    // hoScene. The element goes along to the transition, except for a portal marked portalBack.
    if (ESceneElement* from = target ? target->asElement() : nullptr) {
        element = from;
        ENamedValue* property = from->findProperty(HoEngine::intern("goto_scene"), false);
        if (property && property->value.asScene()) {
            scene = property->value.asScene();
        } else if (from->portalScene) {
            scene = from->portalScene;
            if (from->portalBack)
                element = nullptr;
        } else {
            scene = from->hoScene;
        }
    }
    const EValue* contentName = read(context, command, 1);
    // A content name that is not listed ends the command here, before a content change or a
    // transition starts.
    if (contentName && contentName->text() && !HoAppCommands::contentListed(context, *engine, contentName->text()))
        return;
    // A next set that already exists is kept, whatever name this command gives.
    if (!engine->hasNext() && contentName && contentName->text())
        engine->contentThreadMain(contentName->text());
    if (!scene) {
        // Only a target that gave no scene so far gets here. While a next set exists its text is
        // meant for that set, so it is not looked up among the current scenes.
        if (auto* next = static_cast<HoContent*>(engine->next())) {
            const EValue* force = read(context, command, 2);
            // The first request stands unless parameter 2 is a nonzero number: after "a", a goto
            // to "b" leaves "a", and the same goto with 1 there stores "b". A target without text
            // stores null.
            if (!next->requestedScene || (force && force->kind() == vtNumber && force->number() != 0))
                next->requestedScene = target && target->text() ? HoEngine::intern(target->text()) : nullptr;
            content->transition().gotoScene(nullptr, nullptr);
            return;
        }
        scene = target && target->text() ? content->scenes().findScene(target->text()) : nullptr;
        if (!scene)
            return;
    }
    reportWrongWay(command, scene, false);
    content->transition().gotoScene(scene, element);
    // Reached only for a scene of the current set; the content change above returns without
    // setting the flag.
    context.state().taskChangeFlag = true;
}

void cmdOpen(HoScriptContext& context, HoScriptCommand& command) {
    open(context, command, false);
}

void cmdOpenTransparent(HoScriptContext& context, HoScriptCommand& command) {
    open(context, command, true);
}

void cmdClose(HoScriptContext& context, HoScriptCommand& command) {
    if (HoContent* content = contentOf(context)) {
        // Only a scene value names the close-up here; unlike open, a text is not looked up.
        const EValue* target = read(context, command, 0);
        content->miniScenes().closeMiniScene(target ? target->asScene() : nullptr, -1);
    }
}

void cmdCloseAllScenes(HoScriptContext& context, HoScriptCommand& command) {
    (void)command;
    if (HoContent* content = contentOf(context))
        content->miniScenes().closeAllMiniScenes();
}

void cmdMusic(HoScriptContext& context, HoScriptCommand& command) {
    HoContent* content = contentOf(context);
    if (!content)
        return;
    const EValue* track = read(context, command, 0);
    HoSound* sound = track ? track->asSound() : nullptr;
    // Asking for the current track again changes nothing, even with other parameters. Parameters 2
    // and 5 are switches that are on only when they round to 1, so 2 counts as off.
    if (sound != content->music().current())
        content->music().changeMusic(sound, numberOr(read(context, command, 1), 1), roundedInt(numberOr(read(context, command, 2), 0)) == 1,
                             numberOr(read(context, command, 3), 0), numberOr(read(context, command, 4), 0),
                             roundedInt(numberOr(read(context, command, 5), 0)) == 1);
    content->tickState().animate();
}

} // namespace HoContentCommands
