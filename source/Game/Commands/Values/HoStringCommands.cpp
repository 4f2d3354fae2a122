/*
 * Carries out script commands that slice, split, search, count, measure and localize texts, and
 * writes numbers in the player's locale. A command resolves its target for writing and its
 * operands through read(), and it sets the target after its checks have passed. Texts built here
 * go through HoEngine::intern first, because the std::string they come from ends with the command.
 * Lengths and positions count bytes. The number locale is shared state behind one mutex, so it can
 * be replaced while another thread formats.
 */
#include "Game/Commands/Values/HoStringCommands.h"

#include "Core/App/HoEngine.h"
#include "Core/Text/HoLocalization.h"
#include "Game/Commands/HoCommandArguments.h"
#include "Platform/Text/KTrueText.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <sstream>

using namespace HoCommandArguments;

namespace {

constexpr const char* kWrongStringParameters = "ERROR: Make sure you enter the correct parameters";
constexpr const char* kWrongParametersCount = "ERROR: Make sure you entered the correct parameters";
constexpr const char* kOutOfRange = "ERROR: Entered value exceeds the size of the array.";

std::mutex gLocaleLock;

// Built on the first call and handed out by reference, so that setNumberLocale can assign through
// it. Callers hold gLocaleLock: C++ guards the first initialization of a static, but not later
// reads and assignments.
std::locale& numberLocale() {
    static std::locale locale = [] {
        try {
            return std::locale("");
        } catch (const std::exception&) {
            // std::locale("") throws when the environment names a locale the system does not have;
            // the classic one always exists.
            return std::locale::classic();
        }
    }();
    return locale;
}

void storeText(EValue* target, const std::string& text) {
    target->setText(HoEngine::intern(text.c_str()));
}

// A slice index: negative counts from the end; truncated.
int sliceIndex(float value, int length) {
    // With length 10, -3 becomes 7, -2.5 becomes 7.5 and then 7, and -12 becomes -2, which the
    // range checks in cmdStringSlice refuse.
    return truncated(value < 0 ? double(length) + value : double(value));
}

} // namespace

namespace HoStringCommands {

std::string formatLocalNumber(float value) {
    std::ostringstream out;
    {
        // The lock covers the copy into the stream and nothing more; the formatting below works on
        // the stream's own locale.
        std::lock_guard<std::mutex> guard(gLocaleLock);
        out.imbue(numberLocale());
    }
    out.setf(std::ios::fixed);
    // 3 is written without decimals and 2.5 with two. 2.999 is not whole, so it keeps two decimals
    // and rounds to 3.00 in the "C" locale.
    out.precision(value != std::trunc(value) ? 2 : 0);
    out << value;
    return out.str();
}

void setNumberLocale(const std::locale& locale) {
    std::lock_guard<std::mutex> guard(gLocaleLock);
    numberLocale() = locale;
}

void cmdGetLocalNumber(HoScriptContext& context, HoScriptCommand& command) {
    const float value = numberOr(read(context, command, 0), 0);
    EValue* target = write(context, command, 1);
    if (!target) {
        // The message counts parameters from 1, the code from 0: this is position 1.
        context.reportError("Parameter 2 has to exist.");
        return;
    }
    storeText(target, formatLocalNumber(value));
}

// The end is exclusive and optional. For "abcdef", start 1 and end -1 give positions 1 and 5, so
// the target gets "bcde".
void cmdStringSlice(HoScriptContext& context, HoScriptCommand& command) {
    EValue* target = write(context, command, 0);
    const char* text = textOf(read(context, command, 1));
    if (!target || !text) {
        context.reportError(kWrongStringParameters);
        return;
    }
    const int length = static_cast<int>(std::strlen(text));
    // No start index could be in range for an empty text, so the target stays as it is and no
    // error is reported.
    if (length == 0)
        return;
    const EValue* startValue = read(context, command, 2);
    if (!startValue || startValue->kind() != vtNumber) {
        context.reportError("ERROR: There is no third argument or he is not a number");
        return;
    }
    const int start = sliceIndex(startValue->number(), length);
    if (start < 0 || start >= length) {
        context.reportError(kOutOfRange);
        return;
    }
    // A missing end, or one that is not a number, takes everything up to the end of the text.
    int end = length;
    const EValue* endValue = read(context, command, 3);
    if (endValue && endValue->kind() == vtNumber) {
        end = sliceIndex(endValue->number(), length);
        // An end equal to the length is valid because it is exclusive. An end at or before the
        // start is an error, not an empty result.
        if (end <= start || end > length) {
            context.reportError(kOutOfRange);
            return;
        }
    }
    storeText(target, std::string(text + start, text + end));
}

// Neighbouring separators give empty pieces: "a,,b" split at "," yields "a", "" and "b".
void cmdStringSplit(HoScriptContext& context, HoScriptCommand& command) {
    EValue* target = write(context, command, 0);
    const char* text = textOf(read(context, command, 1));
    const char* separator = textOf(read(context, command, 2));
    if (!target || !text || !separator) {
        context.reportError(kWrongStringParameters);
        return;
    }
    EValueArray* pieces = context.game()->newArray();
    auto append = [&](const std::string& piece) {
        // Game cells, like the arrays made here: a list kept in a "##" variable outlives this scene.
        storeText(context.game()->newItemCell(*pieces, pieces->count()), piece);
    };
    const std::string whole = text;
    const size_t step = std::strlen(separator);
    size_t from = 0;
    // An empty separator matches nowhere: the whole text is the one piece.
    for (size_t found; step > 0 && (found = whole.find(separator, from)) != std::string::npos; from = found + step)
        append(whole.substr(from, found - from));
    // What follows the last separator, possibly empty; it is added in every case, so the array has
    // at least one item.
    append(whole.substr(from));
    target->setArray(pieces);
}

void cmdStringContains(HoScriptContext& context, HoScriptCommand& command) {
    EValue* target = write(context, command, 0);
    const char* text = textOf(read(context, command, 1));
    const char* searched = textOf(read(context, command, 2));
    if (!target || !text || !searched) {
        context.reportError(kWrongStringParameters);
        return;
    }
    // A byte-wise, case-sensitive search; an empty searched text is found in any text and gives 1.
    target->setNumber(std::strstr(text, searched) ? 1 : 0);
}

void cmdCountArray(HoScriptContext& context, HoScriptCommand& command) {
    EValue* target = write(context, command, 0);
    const EValue* value = read(context, command, 1);
    if (target && value && value->asArray()) {
        target->setNumber(static_cast<float>(value->asArray()->count()));
    } else if (target && value && value->kind() == vtText) {
        // A text value without a text behind it leaves the target alone and reports nothing.
        if (value->text())
            target->setNumber(static_cast<float>(std::strlen(value->text())));
    } else {
        context.reportError(kWrongParametersCount);
    }
}

void cmdGetLocalText(HoScriptContext& context, HoScriptCommand& command) {
    EValue* target = write(context, command, 0);
    if (!target)
        return;
    const char* key = textOf(read(context, command, 1));
    HoEngine* engine = HoEngine::instance();
    const char* text =
        key && engine ? engine->localization->requireText(HoEngine::intern(key), command.sourceName, command.line) : nullptr;
    // Without a key, an engine or a localized text the target is set to a null text, so no earlier
    // result stays in it.
    target->setText(text ? HoEngine::intern(text) : nullptr);
}

void cmdTextWidth(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementArgument(context, command, 0);
    EValue* target = write(context, command, 1);
    HoEngine* engine = HoEngine::instance();
    if (!element || !target || !engine)
        return;
    KTrueText* face = engine->getFont(element->font);
    if (!face)
        return;
    // Our faces read UTF-8, so neither text needs re-encoding.
    const char* text = element->text.text();
    // A text held by the element itself comes first; keyText() is the fallback.
    if (!text)
        text = element->keyText();
    if (!text) {
        context.reportError("Element doesn't have text key in localization");
        return;
    }
    target->setNumber(face->getStringWidth(text));
}

} // namespace HoStringCommands
