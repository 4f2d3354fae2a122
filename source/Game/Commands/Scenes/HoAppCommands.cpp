/*
 * Script handlers that act on the engine instance rather than on a scene. Quit and restart only
 * write the engine's end and restart marks and the restart scene, so the handler returns and the
 * engine acts on them later. Link commands look addresses up in the links configuration. Content
 * commands check the name and the engine's push and pop state first, report a refusal to the
 * script, and otherwise hand the change to the engine.
 */
#include "Game/Commands/Scenes/HoAppCommands.h"

#include "Core/App/EContentInfo.h"
#include "Core/App/HoEngine.h"
#include "Core/Media/HoSound.h"
#include "Core/Resources/HoConfiguration.h"
#include "Game/Commands/HoCommandArguments.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/HoContentCommands.h"
#include "Platform/Audio/KSound.h"
#include "Platform/System/KUrlOpener.h"

#include <memory>
#include <string>

using namespace HoCommandArguments;
using HoContentCommands::contentOf;

namespace {

// Shared by push and pop, which both refuse while a kept set is on its way back.
const char* const kPopUnderWay = "Pushed content is already coming back: pop_content is asked once";

// Null text becomes a pair of quotes with nothing between, so messages can be built from a missing
// parameter.
std::string quoted(const char* text) {
    return std::string("\"") + (text ? text : "") + "\"";
}

// The address links.cfg gives key; null when it has none.
const char* linkAddress(HoEngine& engine, const char* key) {
    // A missing links configuration or a null key counts as no link, which sends cmdOpenLink to
    // its default.
    const HoConfigurationValue* link = engine.linksConfig && key ? engine.linksConfig->find(key) : nullptr;
    return link ? link->text() : nullptr;
}

} // namespace

namespace HoAppCommands {

void cmdQuit(HoScriptContext&, HoScriptCommand&) {
    HoEngine* engine = HoEngine::instance();
    if (!engine)
        return;
    // The restart mark and scene are cleared too, so a restart asked for earlier in the same frame
    // does not survive a quit.
    engine->ended = true;
    engine->restart = false;
    HoEngine::setRestartScene("");
}

void cmdRestart(HoScriptContext& context, HoScriptCommand& command) {
    HoEngine* engine = HoEngine::instance();
    if (!engine)
        return;
    const EValue* target = read(context, command, 0);
    // A parameter that is missing or is not a scene leaves the restart scene empty.
    HoScene* scene = target ? target->asScene() : nullptr;
    // The whole name: the new engine looks the scene up by it.
    HoEngine::setRestartScene(scene && scene->fullName ? scene->fullName : "");
    engine->ended = true;
    engine->restart = true;
}

void cmdOpenLink(HoScriptContext& context, HoScriptCommand& command) {
    HoEngine* engine = HoEngine::instance();
    if (!engine)
        return;
    const char* key = textOf(read(context, command, 0));
    if (const char* address = linkAddress(*engine, key)) {
        KUrlOpener::open(address);
        return;
    }
    // Reached for a missing key as well as an unknown one. The message goes out whether or not a
    // default address exists, and through the engine rather than the script context.
    const char* fallback = linkAddress(*engine, "default_link");
    if (fallback)
        KUrlOpener::open(fallback);
    const std::string message = "There are no link  with " + quoted(key) + " key! Default page is " +
                                (fallback ? fallback : "") + "!";
    engine->reportError(message.c_str());
}

void cmdSurvey(HoScriptContext&, HoScriptCommand&) {
    openSurveyLink();
}

void cmdChangeContent(HoScriptContext& context, HoScriptCommand& command) {
    HoContent* content = contentOf(context);
    const char* name = textOf(read(context, command, 0));
    // The request is noted before the name is checked, so a missing name is noted as null and an
    // unlisted one is noted as well.
    if (content)
        content->noteContentRequest(name ? HoEngine::intern(name) : nullptr);
    HoEngine* engine = HoEngine::instance();
    if (!name || !engine)
        return;
    // Interning gives equal texts one pointer, which is why the comparison with the content's name
    // below is a plain pointer comparison.
    name = HoEngine::intern(name);
    if (content && name == content->name) {
        // No load will run for the set already in use, so the signal is raised by hand for scripts
        // that wait on it.
        context.findOrCreateSignal("content_loaded")->pending = 1;
        context.reportError("Warning: You are changing to content you already are in.");
        return;
    }
    // contentListed reports an unknown name itself, so nothing more is needed here when it fails.
    if (contentListed(context, *engine, name))
        engine->startContentThread(name);
}

bool contentListed(HoScriptContext& context, HoEngine& engine, const char* name) {
    if (engine.findContent(HoEngine::intern(name)))
        return true;
    context.reportError("The requested content " + quoted(name) + " does not exist!");
    return false;
}

void cmdGenerateContent(HoScriptContext& context, HoScriptCommand& command) {
    HoEngine* engine = HoEngine::instance();
    const char* name = textOf(read(context, command, 0));
    const char* baseName = textOf(read(context, command, 1));
    const EValue* scenes = read(context, command, 2);
    // All three parameters are needed; the command does nothing, without a report, when one is
    // missing.
    if (!engine || !name || !baseName || !scenes)
        return;
    name = HoEngine::intern(name);
    baseName = HoEngine::intern(baseName);
    // The base is searched in the engine's contents, while contentListed asks findContent.
    const EContentInfo* base = engine->contents.find(baseName);
    if (!base) {
        context.reportError("The requested original content " + quoted(baseName) + " does not exist!");
        return;
    }
    // The new description borrows the base's folder and name and takes its scenes from the list.
    // It is built apart from the engine and handed over only once it has a scene, so a failed call
    // changes nothing there.
    auto generated = std::make_unique<EGeneratedContentInfo>();
    generated->name = name;
    generated->folder = base->folder;
    generated->baseName = base->name;
    // A value that is not an array adds no scenes and ends in the same report as an empty list.
    // Null items and items without text are skipped.
    if (const EValueArray* list = scenes->asArray())
        for (const EValue* item : heldPointers(*list))
            if (item && item->text())
                generated->scenes.append(HoEngine::intern(item->text()));
    // An empty list keeps a description made earlier under this name as it was.
    if (generated->scenes.isEmpty()) {
        context.reportError("Minimum one scene must exist!");
        return;
    }
    // Ownership passes to the engine; generated is empty after this.
    engine->addGeneratedContent(std::move(generated));
}

void cmdPushContent(HoScriptContext& context, HoScriptCommand& command) {
    HoEngine* engine = HoEngine::instance();
    if (!engine)
        return;
    // Only one set can be kept at a time, so a second push is refused until the first has been
    // popped.
    if (engine->pushed()) {
        context.reportError("Pushed content exist!");
        return;
    }
    // The set coming back would be dropped for the new one.
    if (engine->popping()) {
        context.reportError(kPopUnderWay);
        return;
    }
    // The two refusals above return before this point and so leave the music playing.
    if (HoContent* content = contentOf(context))
        if (HoSound* track = content->music().current(); track && track->kitSound)
            track->kitSound->stop();
    const char* name = textOf(read(context, command, 0));
    if (!name)
        context.reportError("Content name is empty");
    if (contentListed(context, *engine, name))
        engine->pushContent(HoEngine::intern(name));
}

void cmdPopContent(HoScriptContext& context, HoScriptCommand&) {
    HoEngine* engine = HoEngine::instance();
    if (!engine)
        return;
    // A second pop would build the kept set anew and lose the one coming back.
    switch (engine->popContent()) {
    // The engine has taken the pop on, so there is nothing to tell the script.
    case HoEngine::PopOutcome::Started:
        break;
    // No set was pushed before, so there is none to bring back.
    case HoEngine::PopOutcome::NothingKept:
        context.reportError("Pushed content is not exist!");
        break;
    case HoEngine::PopOutcome::UnderWay:
        context.reportError(kPopUnderWay);
        break;
    }
}

} // namespace HoAppCommands
