/*
 * Converts a script value to a "kind|text" string and back. format joins the kind number and the
 * value's own text; parse splits them again, switches on the kind and fills out. Values that refer
 * to scenes or their content are stored by name, so parse looks them up through the context and
 * its host, and the result depends on what exists at that moment.
 */
#include "Script/Objects/HoStoredValue.h"

#include "Core/Base/Names/HoNames.h"
#include "Core/Media/HoSound.h"
#include "Core/Resources/HoResourceManager.h"
#include "Script/HoScriptHost.h"
#include "Script/HoScriptScene.h"
#include "Script/Runtime/HoScriptContext.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace HoStoredValue {

namespace {

// A name that was never interned names nothing: looked up without adding it.
const char* known(std::string_view name) { return gameNames().findName(std::string(name).c_str()); }

// With a host, the search is the host's; without one, only the context's own scene can match.
HoScriptScene* sceneNamed(HoScriptContext& context, std::string_view name) {
    const char* interned = known(name);
    if (!interned)
        return nullptr;
    if (HoScriptHost* host = context.host())
        return host->findScriptScene(interned);
    return std::strcmp(context.scene()->scriptName(), interned) == 0 ? context.scene() : nullptr;
}

// "<scene>:<name>" after the kind's one-character prefix: the scene's context and the name.
struct Qualified {
    HoScriptScene* scene = nullptr;
    std::string name;
};
// "room1:door" splits at the first colon into the scene called room1 and the name "door". Without
// a colon the scene stays null, and the callers then restore nothing.
Qualified qualified(HoScriptContext& context, std::string_view text) {
    size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return {};
    return {sceneNamed(context, text.substr(0, colon)), std::string(text.substr(colon + 1))};
}

} // namespace

std::string format(const EValue& value) {
    // The kind goes into the file as a plain number, so renumbering the kinds would change what
    // existing stores mean.
    std::string text = std::to_string(static_cast<unsigned>(value.kind()));
    text += '|';
    value.appendText(text);
    return text;
}

void parse(HoScriptContext& context, const char* text, EValue& out) {
    if (!text)
        return;
    // Only the first bar separates: "2|a|b" is kind 2 with the text "a|b".
    const char* bar = std::strchr(text, '|');
    if (!bar)
        return;
    long kind = std::strtol(text, nullptr, 10);
    const char* v = bar + 1;
    std::string_view rest(v);
    // Names start after the prefix: one character ("$", "&", "@", "!") or two ("$$", "c'", "s'").
    std::string_view afterOne = rest.empty() ? rest : rest.substr(1);
    std::string_view afterTwo = rest.size() < 2 ? std::string_view() : rest.substr(2);
    switch (kind) {
    case vtNumber:
        out.setNumber(std::strtof(v, nullptr));
        break;
    case vtText:
        // A stored text may be new to the game's names, so it is interned here rather than only
        // looked up as known does.
        out.setText(gameNames().intern(v));
        break;
    case vtElement: {
        Qualified target = qualified(context, afterOne);
        if (target.scene) {
            const char* name = known(target.name);
            out.setElement(name ? target.scene->findScriptElement(name) : nullptr);
        }
        break;
    }
    case vtGroup: {
        const char* name = known(afterTwo);
        if (ESceneGroup* group = name ? context.scene()->findScriptGroup(name) : nullptr)
            out.setGroup(group);
        break;
    }
    case vtScene:
        if (HoScriptScene* scene = sceneNamed(context, afterTwo))
            out.setScene(scene->scriptScene());
        break;
    case vtSound: {
        HoResourceManager* resources = context.host() ? context.host()->scriptResources() : nullptr;
        // Loaded now and held by the scene's scripts, which release it when the scene unloads.
        if (HoSound* sound = resources ? resources->getSound(std::string(afterTwo).c_str(), false) : nullptr) {
            context.loadSound(sound);
            out.setSound(sound);
        }
        break;
    }
    case vtFunction:
    case vtTask:
    case vtSignal: {
        Qualified target = qualified(context, afterOne);
        HoScriptContext* owner = target.scene ? target.scene->scriptContext() : nullptr;
        // The calls below create what they do not find, so an empty name is turned away first.
        if (!owner || target.name.empty())
            break;
        if (kind == vtFunction)
            out.setFunction(owner->findOrCreateFunction(target.name.c_str()));
        else if (kind == vtTask)
            out.setTask(owner->findOrCreateTask(target.name.c_str()));
        else
            out.setSignal(owner->findOrCreateSignal(target.name.c_str()));
        break;
    }
    case vtTime: {
        long long seconds = std::strtoll(v, nullptr, 10);
        // strtoll gives 0 for text that is not a number, so such an entry leaves out as it was.
        if (seconds > 0)
            out.setTime(seconds);
        break;
    }
    default:
        break; // inventory items and the kinds a store cannot hold
    }
}

} // namespace HoStoredValue
