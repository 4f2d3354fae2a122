// Compiling raw parameter tokens into values, links and reference records, once at bind.
#include "Core/Base/Names/HoNames.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Base/Text/ETextDistance.h"
#include "Core/Media/HoSound.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Core/Resources/HoResourceManager.h"
#include "Script/HoScriptHost.h"
#include "Script/HoScriptScene.h"
#include "Script/Language/HoScriptCommand.h"
#include "Script/Language/HoScriptRegistry.h"
#include "Script/Runtime/HoScriptContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

const char* intern(const std::string& text) {
    return gameNames().intern(text.c_str());
}

// A number token: digits build the integer part, or after a "." the fraction (a further "."
// starts the fraction over); "-" flips the sign, "f" scales by 0.1, "t" by 0.01; everything
// else is skipped.
float readNumber(const std::string& text) {
    // For "2.5f" whole is 2, fraction 0.5 and factor 0.1, giving 0.25; "50t" gives 0.5. A "-"
    // counts wherever it stands, and two of them cancel out.
    double whole = 0, fraction = 0, weight = 0.1, factor = 1;
    bool inFraction = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (inFraction) {
                fraction += (c - '0') * weight;
                weight *= 0.1;
            } else {
                whole = whole * 10 + (c - '0');
            }
        } else if (c == '.') {
            inFraction = true;
            fraction = 0;
            weight = 0.1;
        } else if (c == '-') {
            factor = -factor;
        } else if (c == 'f') {
            factor *= 0.1;
        } else if (c == 't') {
            factor *= 0.01;
        }
    }
    return static_cast<float>(factor * (whole + fraction));
}

// The prefix of a token: the letter it selects and where the name starts (0: no prefix).
struct Prefix {
    char letter;
    size_t skip;
};

Prefix prefixOf(const std::string& token, char letter) {
    // An explicit letter and quote, as in e'door, is tested before the sigils and replaces the
    // signature letter: the result is 'e' with the name starting at 2.
    if (token.size() >= 2 && token[1] == '\'')
        return {token[0], 2};
    switch (token[0]) {
    case '!': return {'a', 1};
    // "$$doors" is a group named doors, while "$door" stays a variable with nothing skipped:
    // compileVariable needs the sigil, both to tell the variable kinds apart and as part of the
    // name.
    case '$': return token.size() >= 2 && token[1] == '$' ? Prefix{'g', 2} : Prefix{'v', 0};
    case '#':
    case '%': return {'v', 0};
    case '&': return {'f', 1};
    case '*': return {'o', 1};
    case '@': return {'t', 1};
    case '^': return {'i', 1};
    case '~': return {'x', 1};
    default: return {letter, 0};
    }
}

bool startsWith(const std::string& text, const char* head) {
    return text.compare(0, std::strlen(head), head) == 0;
}

} // namespace

void HoScriptContext::reportUnresolved(const std::string& message, const std::string& cause) {
    const HoScriptCommand* at = currentCommand;
    HoAuthorReport::reportFollowing(cause, at && at->sourceName ? at->sourceName : "", at ? at->line : 0, message);
}

// Meant for the point where declarations are in: a task counts as unbound while it has a recorded
// first use but no declaration and no linked scene. toldUndeclared keeps a second call from
// repeating a task, and clearing elementVariableUses_ at the end does the same for the element
// uses.
void HoScriptContext::reportUnboundNames() {
    const std::string sceneName = scene_ && scene_->scriptName() ? scene_->scriptName() : "";
    for (HoScriptTask* task : tasks_) {
        if (!task || task->declaration || task->toldUndeclared || !task->firstUseSource ||
            task->linkedScene.kind() != vtNone)
            continue;
        task->toldUndeclared = 1;
        HoAuthorReport::report(task->firstUseSource, task->firstUseLine,
                               std::string("task ") + (task->name ? task->name : "") + " is not in the scene " + sceneName);
    }
    const std::unordered_set<const char*>& across = state_->variablesNamedAcross;
    for (const ElementVariableUse& use : elementVariableUses_) {
        const HoScriptVariable* variable = use.variable;
        // Several things can still give an empty variable an element, and one is enough to stay
        // silent: a statement naming it where no element is expected, a name composed at run time,
        // or a mention from another scene. The name + 1 below relies on noteElementVariable having
        // entered only $ names.
        if (variable->valueNamed || !variable->value || variable->value->kind() != vtNone ||
            state_->variableNamesBuilt || across.count(variable->name))
            continue;
        HoAuthorReport::reportFollowing(scene_ ? scene_->elementsCause() : "", use.source, use.line,
                                        std::string("element ") + (variable->name + 1) + " is not in the scene " +
                                            sceneName);
    }
    elementVariableUses_.clear();
}

bool HoScriptContext::ownStatement(const char* sourceName) {
    // The game scene's folder holds every file of the game.
    const char* folder = scene_ ? scene_->scriptFolder() : nullptr;
    // The slash test comes after the prefix match, which guarantees that the index lies within the
    // string, and keeps folder "rooms/hall" from claiming "rooms/hall2/a".
    return sourceName && folder && folder[0] && host_ && game() != this && startsWith(sourceName, folder) &&
           sourceName[std::strlen(folder)] == '/';
}

// Sorts mentions of this context's $ variables by the letter the signature asked for. An 'e' in
// the scene's own file is a use to check later; every other mention, even an 'e' from a shared
// file, sets valueNamed, which silences the report for that variable.
void HoScriptContext::noteElementVariable(char expected, const EValue* target) {
    HoScriptVariable* variable = target->asVariable();
    if (!variable || !variable->name || variable->name[0] != '$' || variable->owner != this)
        return;
    if (expected == 'e' && currentCommand && ownStatement(currentCommand->sourceName))
        elementVariableUses_.push_back({variable, currentCommand->sourceName, currentCommand->line});
    else
        variable->valueNamed = 1;
}

// Splits a "scene:name" form at the first colon past the prefix and removes the scene from name in
// place. With "$hall:door" and prefix 1 the scene is "hall" and name becomes "$door". Without a
// colon the owner is this context. Null means the scene was not found and that case has been dealt
// with here, so callers return at once.
HoScriptContext* HoScriptContext::qualified(std::string& name, size_t prefix, EValue* target) {
    size_t colon = name.find(':', prefix);
    if (colon == std::string::npos)
        return this;
    std::string sceneName = name.substr(prefix, colon - prefix);
    name.erase(prefix, colon + 1 - prefix);
    HoScriptScene* found = host_ ? host_->findScriptScene(gameNames().findName(sceneName.c_str())) : nullptr;
    if (found)
        return found->scriptContext();
    const char* source = currentCommand ? currentCommand->sourceName : nullptr;
    const char* folder = scene_ ? scene_->scriptFolder() : nullptr;
    // Only a place to play belongs to one set: the game scene and the interface scenes (hud,
    // menus) run their scripts in every set, and may name a scene of one of them.
    const bool own = !source || ((scene_->scriptKinds() & kSceneGameplay) && folder && startsWith(source, folder) &&
                                 source[std::strlen(folder)] == '/');
    if (own) {
        reportUnresolved("scene " + sceneName + " does not exist");
    } else if (target) {
        EValueSceneObject* deferred = sceneObjectPool_.allocate();
        deferred->scene.setText(intern(sceneName));
        deferred->name.setText(intern(name));
        target->set(vtSceneObject, deferred, lifetime_);
    }
    return nullptr;
}

void HoScriptContext::compileParameter(char letter, const char* rawToken, EValue* target) {
    // Clearing first means that the returns below which store nothing leave none. bind passes the
    // token held by this very cell, and its text is read after the clearing, so the characters
    // must not be owned by the cell.
    target->setNone();
    if (!rawToken || !rawToken[0] || rawToken[0] == '?')
        return;
    const std::string token(rawToken);
    // The prefix may replace letter, but noteElementVariable has to know what the signature asked
    // for.
    const char expected = letter;
    Prefix prefix = prefixOf(token, letter);
    std::string name = token.substr(prefix.skip);
    letter = prefix.letter;

    // A numeric name wins over the letter, with or without a prefix: "!5" becomes the number 5,
    // not a signal.
    if (isNumberText(name.c_str())) {
        target->setNumber(readNumber(name));
        return;
    }
    switch (letter) {
    case 'e':
    case 'g': {
        HoScriptContext* owner = qualified(name, 0, target);
        if (!owner)
            return;
        const char* interned = gameNames().findName(name.c_str());
        // An element or group of another scene is stored as a link by scene and name rather than
        // by pointer, and the lookup that follows is just a check for the report.
        if (owner != this) {
            compileByName(owner, letter == 'e' ? vtElement : vtGroup, name, target);
            // A scene not built yet is checked when the statement first runs.
            if (!owner->scene_->scriptBuilt() ||
                (letter == 'e' ? interned && owner->scene_->findScriptElement(interned)
                               : interned && owner->scene_->findScriptGroup(interned)))
                return;
            target->asSceneObject()->told = true;
        } else if (letter == 'e')
            target->setElement(interned ? owner->scene_->findScriptElement(interned) : nullptr);
        else
            target->setGroup(interned ? owner->scene_->findScriptGroup(interned) : nullptr);
        if (owner != this || (letter == 'e' ? !target->asElement() : !target->asGroup()))
            reportUnresolved(std::string(letter == 'e' ? "element " : "group ") + name + " is not in the scene " +
                                 (owner->scene_->scriptName() ? owner->scene_->scriptName() : ""),
                             owner->scene_->elementsCause());
        return;
    }
    case 'c': {
        HoScriptScene* found = host_ ? host_->findScriptScene(gameNames().findName(name.c_str())) : nullptr;
        target->setScene(found ? found->scriptScene() : nullptr);
        // "goto" with a content set names a scene of that set, which this one cannot see.
        const HoScriptCommand* at = currentCommand;
        // It is enough that parameter 1 is not none: bind goes left to right, so a set written
        // there may still be a raw token when the scene name is compiled.
        bool otherSet = at && at->name() == std::string("goto") && at->parameter(1) && !at->parameter(1)->isNone();
        // The name stays for goto to look up in that set once it is there (or on its way back).
        if (!found && otherSet)
            target->setText(intern(name));
        else if (!found && !HoAuthorReport::causeTold(HoAuthorReport::sceneCause(name)))
            reportUnresolved("scene " + name + " does not exist");
        return;
    }
    case 'i': {
        const char* interned = gameNames().findName(name.c_str());
        HoInventoryItem* item = nullptr;
        if (interned && !(scene_ && scene_->findScriptItem(interned, item)) && host_)
            item = host_->findScriptItem(interned);
        target->setInventoryItem(item);
        if (!item && !HoAuthorReport::causeTold(HoAuthorReport::itemCause(name)))
            reportUnresolved("inventory item " + name + " does not exist", host_ ? host_->missingItemsCause() : "");
        return;
    }
    case 'f': {
        // Computed before qualified strips the scene, as a name written with & or with a scene is
        // not open to confusion with a command.
        bool plain = prefix.skip == 0 && name.find(':') == std::string::npos;
        HoScriptContext* owner = qualified(name, 0, target);
        if (!owner)
            return;
        // prefixOf has taken one &, so a second one, as in "&&open", selects the function open of
        // the game context.
        if (!name.empty() && name[0] == '&') {
            owner = game();
            name.erase(0, 1);
        }
        if (plain && HoScriptRegistry::findText(name.c_str()))
            reportError("Command name used as name of function - " + std::string(scene_->scriptName()) + ":" + name);
        // Created on first mention, so a call may be bound before the fun statement that fills the
        // record in.
        HoScriptFunction* function = owner->findOrCreateFunction(name.c_str());
        target->setFunction(function);
        // A function of a scene being torn down (this scene is set up by what the teardown runs)
        // waits as the references compiled before the teardown do: a placeholder that the
        // scene's next set-up relinks, not a record of the context its clear deletes.
        if (owner != this && owner->scene_->scriptTearingDown())
            addReferenceLink(scene_, target, function);
        return;
    }
    case 't': {
        HoScriptContext* owner = qualified(name, 0, target);
        if (!owner)
            return;
        HoScriptTask* task = owner->findOrCreateTask(name.c_str());
        if (task && !task->declaration && !task->firstUseSource && currentCommand && currentCommand->sourceName) {
            task->firstUseSource = currentCommand->sourceName;
            task->firstUseLine = currentCommand->line;
        }
        if (!compileByName(owner, vtTask, name, target))
            target->setTask(task);
        return;
    }
    case 'a': {
        HoScriptContext* owner = qualified(name, 0, target);
        if (!owner || compileByName(owner, vtSignal, name, target))
            return;
        // A doubled !, as in "!!wake", reaches the game's signal: prefixOf removed the first, this
        // removes the second.
        if (!name.empty() && name[0] == '!') {
            owner = game();
            name.erase(0, 1);
        }
        target->setSignal(owner->findOrCreateSignal(name.c_str()));
        return;
    }
    case 's':
    case 'm': {
        if (name.empty())
            return;
        // Under 's', a ! in the name picks the voice folder: "intro!1" becomes data/voice/intro!1,
        // and "step" becomes data/sounds/step. A leading ! needs the s' form, since prefixOf
        // otherwise makes the token a signal.
        std::string path = letter == 'm'                              ? "data/music/" + name
                           : name.find('!') != std::string::npos ? "data/voice/" + name
                                                                   : "data/sounds/" + name;
        HoResourceManager* resources = host_ ? host_->scriptResources() : nullptr;
        if (HoSound* sound = resources ? resources->getSound(path.c_str(), false) : nullptr) {
            target->setSound(sound);
            if (const char* missing = sound->missingFile())
                reportUnresolved(std::string("sound ") + missing + " does not exist");
        }
        return;
    }
    case 'o': {
        HoScriptObject* object = findOrCreateObject(name.c_str());
        if (object)
            target->setObject(object);
        else
            target->setText(intern(name));
        return;
    }
    case 'v':
        compileVariable(name, target);
        noteElementVariable(expected, target);
        return;
    default:
        target->setText(intern(name));
        return;
    }
}

void HoScriptContext::compileVariable(const std::string& written, EValue* target) {
    if (written.empty() || (written[0] != '%' && written[0] != '$' && written[0] != '#')) {
        reportError("Variable reference must start with % or $ or # - " + written);
        return;
    }
    std::string name = written;
    HoScriptContext* owner = qualified(name, 1, target);
    if (!owner)
        return;
    // bind sets currentBlock while it is inside a "B" block, so a % name elsewhere has no block to
    // live in and gets a variable reference that points at nothing.
    if (name[0] == '%') {
        if (!state_->currentBlock) {
            reportError("Local variable outside special block - " + name);
            target->set(vtVariable, nullptr);
            return;
        }
        target->set(vtVariable, owner->findOrCreateVariable(name.c_str()));
        return;
    }
    if (name[0] == '#' && name.size() > 1) {
        char second = name[1];
        if (second == '&') {
            const char* fullName = intern(name);
            // The profile current at bind picks the variable: a cell value of 2.0 gives profile 2,
            // while 0 or 11 falls outside 1 to 10 and leaves null. The target is registered under
            // the full name either way, as its meaning depends on the profile.
            float index = EValue::readNumber(state_->profileIndexCell);
            int profile = static_cast<int>(std::lround(index));
            HoScriptVariable* variable = nullptr;
            if (profile >= 1 && profile <= 10 && host_)
                variable = host_->profileVariable(profile, fullName);
            target->set(vtVariable, variable);
            scene_->addProfileReference(fullName, target);
            return;
        }
        if (second == '#' || second == '$' || second == '@' || second == '^') {
            target->set(vtVariable, game()->findOrCreateVariable(name.c_str()));
            return;
        }
        if (second == '!' || second == '?') {
            const char* key = name.c_str() + 2;
            const char* text = host_ ? host_->configText(key) : nullptr;
            if (host_ && !text) {
                ENearestName meant(key);
                for (std::string_view known : host_->configKeys())
                    meant.offer(known);
                reportUnresolved(std::string("key ") + key + " is not in data/game.cfg" + meant.suggestion());
            }
            // The setting is built in as a constant at bind. A missing or empty one stores
            // nothing, so the cell keeps the none that compileParameter put there.
            if (text && isNumberText(text))
                target->setNumber(parseFastFloat(text));
            else if (text && text[0])
                target->setText(gameNames().intern(text));
            return;
        }
    }
    // Another scene's variable becomes a link by name. The set compares interned pointers, which
    // is how reportUnboundNames matches a $ name noted here with the variable's own name.
    if (!compileByName(owner, vtVariable, name, target))
        target->set(vtVariable, owner->findOrCreateVariable(name.c_str()));
    else if (name[0] == '$')
        state_->variablesNamedAcross.insert(intern(name));
}

// Links to something in another scene by scene and name, with no pointer to the object itself.
// False means nothing was stored, and the caller must fill the target directly.
bool HoScriptContext::compileByName(HoScriptContext* owner, EValueKind selected, const std::string& name,
                                    EValue* target) {
    if (!owner || owner == this || name.empty())
        return false;
    EValueSceneObject* reference = sceneObjectPool_.allocate();
    reference->scene.setScene(owner->scene_->scriptScene());
    reference->name.setText(intern(name));
    reference->selected = selected;
    reference->byName = true;
    target->set(vtSceneObject, reference, lifetime_);
    return true;
}

void HoScriptContext::compileReference(char letter, const char* rawToken, EValue* target) {
    // Numbers are settled before the search for separators, or the point in "1.5" would be read as
    // a member access.
    if (!rawToken || isNumberText(rawToken)) {
        compileParameter(letter, rawToken, target);
        return;
    }
    const std::string token(rawToken);
    // The last separator binds loosest.
    size_t at = token.size();
    char separator = 0;
    // Splitting at the rightmost separator leaves the earlier ones to the recursive call:
    // "$door.pos[2]" is the index 2 on "$door.pos", which in turn is the member pos of "$door". A
    // single colon is not a separator here; qualified deals with it.
    while (at > 0 && !separator) {
        --at;
        char c = token[at];
        if (c == '.' || c == ']')
            separator = c;
        else if (c == ':' && at > 0 && token[at - 1] == ':')
            separator = ':';
    }
    if (separator == '.') {
        EValueProperty* property = propertyPool_.allocate();
        // An empty left side, as in ".knock", compiles to none, and declareFunction relies on that
        // to recognise a function named inside its task.
        compileReference(letter, token.substr(0, at).c_str(), &property->base);
        property->member = intern(token.substr(at + 1));
        target->set(vtProperty, property, lifetime_);
        return;
    }
    if (separator == ']') {
        size_t open = token.rfind('[', at);
        if (open == std::string::npos) {
            reportError("Invalid indexing - missing [");
            compileParameter(letter, rawToken, target);
            return;
        }
        std::string base = token.substr(0, open);
        std::string indices = token.substr(open + 1, at - open - 1);
        HoScriptContext* owner = startsWith(base, "##") ? game() : this;
        EValueIndexing* indexing = owner->indexingPool_.allocate();
        compileReference(letter, base.c_str(), &indexing->base);
        // "grid[2,3]" fills first with 2 and second with 3; with a single index, second is left
        // untouched.
        size_t comma = indices.rfind(',');
        if (comma == std::string::npos) {
            compileReference('v', indices.c_str(), &indexing->first);
        } else {
            compileReference('v', indices.substr(0, comma).c_str(), &indexing->first);
            indexing->second = newValueCell();
            compileReference('v', indices.substr(comma + 1).c_str(), indexing->second);
        }
        target->set(vtIndexing, indexing, owner->lifetime_);
        return;
    }
    if (separator == ':') {
        compileSceneObject(letter, token, at - 1, target);
        return;
    }
    compileParameter(letter, rawToken, target);
}

// Compiles "scene::name", where colons is the position of the first of the two. For
// "hall::$$lamps" it is 4, so the scene is "hall" and the rest "$$lamps", a group called lamps. A
// sigil in the rest decides the kind; without one the signature letter does.
void HoScriptContext::compileSceneObject(char letter, const std::string& token, size_t colons, EValue* target) {
    std::string rest = token.substr(colons + 2);
    EValueKind selected = vtNone;
    std::string name;
    auto after = [&rest](size_t n) { return rest.substr(std::min(n, rest.size())); };
    if (startsWith(rest, "!")) {
        selected = vtSignal, name = after(1);
    } else if (startsWith(rest, "#")) {
        selected = vtVariable, name = startsWith(rest, "#%") ? after(1) : rest;
    } else if (startsWith(rest, "$$")) {
        // The longer heads $$ and $% must be tested before the bare $, which would match them too.
        selected = vtGroup, name = after(2);
    } else if (startsWith(rest, "$%")) {
        selected = vtElement, name = after(1);
    } else if (startsWith(rest, "$")) {
        selected = vtVariable, name = rest;
    } else if (startsWith(rest, "&")) {
        selected = vtFunction, name = after(1);
    } else if (startsWith(rest, "@")) {
        selected = vtTask, name = after(1);
    } else {
        switch (letter) {
        case 'e': selected = vtElement; break;
        case 'g': selected = vtGroup; break;
        case 'f': selected = vtFunction; break;
        case 't': selected = vtTask; break;
        case 'v': selected = vtVariable; break;
        case 'a': selected = vtSignal; break;
        default:
            reportError("Invalid scene object type");
            compileParameter(letter, token.c_str(), target);
            return;
        }
        name = rest;
    }
    EValueSceneObject* reference = sceneObjectPool_.allocate();
    reference->selected = selected;
    std::string scenePart = token.substr(0, colons);
    // "::$door" has no scene part and means this context's own scene. A written one goes through
    // compileReference, so it may itself be a variable such as %where.
    if (scenePart.empty())
        reference->scene.assign(&sceneValue);
    else
        compileReference('c', scenePart.c_str(), &reference->scene);
    // Once a variable name is composed from a local, bind cannot tell which variable it will mean,
    // so reportUnboundNames stops reporting element variables altogether.
    if (selected == vtVariable && !name.empty() && name[0] == '%')
        state_->variableNamesBuilt = true;
    else if (selected == vtVariable && !name.empty())
        state_->variablesNamedAcross.insert(intern(name));
    if (!name.empty() && name[0] == '%')
        compileParameter('v', name.c_str(), &reference->name);
    else
        reference->name.setText(intern(name));
    target->set(vtSceneObject, reference, lifetime_);
}
