/*
 * Edits and draws one line of UTF-8 text, where the caret counts characters and the string counts
 * bytes. handleEvent() changes the text at once but leaves only flags for the scripts; tick()
 * refreshes the layout and then makes the script calls, so several edits between two ticks arrive
 * as one change. Insertions and deletions go through measure(), which keeps the character count
 * and width in step with the text.
 */
#include "SceneObjects/Element/ETextInput.h"

#include "Core/App/HoEngine.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Text/HoTextDrawing.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/System/KInput.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KUtf8.h"
#include "Platform/System/KWindow.h"
#include "Platform/Text/KTrueText.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"

#include <algorithm>

namespace {

bool isContinuation(char byte) {
    // UTF-8 bytes after the first of a character have the form 10xxxxxx: 0xA9 is one, the lead
    // byte 0xC3 is not.
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        // The lead byte takes the high bits and each following byte six more: 0xE9 becomes 0xC3
        // 0xA9.
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The byte offset of character index in text (its size past the end).
size_t byteOffset(const std::string& text, int index) {
    size_t pos = 0;
    // decodeUtf8At() moves pos past one character: in "aéb" index 2 is byte 3, as é takes two
    // bytes.
    for (int i = 0; i < index && pos < text.size(); ++i)
        decodeUtf8At(text, pos);
    return pos;
}

int countCharacters(const std::string& text) {
    int count = 0;
    for (size_t pos = 0; pos < text.size(); ++count)
        decodeUtf8At(text, pos);
    return count;
}

KTrueText* faceOf(int font) {
    HoEngine* engine = HoEngine::instance();
    return engine ? engine->getFont(font) : nullptr;
}

} // namespace

ETextInput::ETextInput(ESceneElement* owner) : element(owner) {}

ETextInput::~ETextInput() = default;

std::unique_ptr<ETextInput> ETextInput::copyFor(ESceneElement* owner) const {
    // Pending changes, refusals and validations are not copied, so the copy does not report what
    // happened in the original. The final layout() takes box, font and colour from the new owner.
    auto copy = std::make_unique<ETextInput>(owner);
    copy->enabled = enabled;
    copy->text = text;
    copy->focused = focused;
    copy->characterCount = characterCount;
    copy->maximumLength = maximumLength;
    copy->textWidth = textWidth;
    copy->caret = caret;
    copy->blinkCounter = blinkCounter;
    copy->nameCharactersOnly = nameCharactersOnly;
    copy->layout();
    return copy;
}

void ETextInput::layout() {
    if (!element)
        return;
    const HoTransform& placement = element->transform;
    float width = EValue::readNumber(&placement.width), height = EValue::readNumber(&placement.height);
    // The transform's x and y are the centre: x 400 with width 200 gives 300 to 500.
    left = EValue::readNumber(&placement.x) - width / 2;
    top = EValue::readNumber(&placement.y) - height / 2;
    right = left + width;
    bottom = top + height;
    font = element->font;
    r = EValue::readNumber(&element->textColorR);
    g = EValue::readNumber(&element->textColorG);
    b = EValue::readNumber(&element->textColorB);
    spacing = element->textLayout.spacing;
    centred = element->textLayout.centered;
}

void ETextInput::focus() {
    focused = true;
    blinkCounter = 1;
}

void ETextInput::tick() {
    layout();
    if (focused && element)
        element->highlightLevel = 1;
    // The counter cycles through 0 to 100, and draw() shows the caret up to 49, about half of the
    // time.
    if (++blinkCounter > 100)
        blinkCounter = 0;
    // The change goes first because it also stores the text in the scene variable, so the refusal
    // and validation functions find it up to date.
    if (changed)
        reportChange();
    if (refused)
        reportRefusal();
    if (validated) {
        // Cleared before the call, so a validation raised while the script runs is kept for the
        // next tick.
        validated = false;
        if (HoScriptContext* context = element && element->scene ? element->scene->scriptContext() : nullptr)
            context->findOrCreateFunction("text_validated")->call(true, nullptr);
    }
}

void ETextInput::reportChange() {
    changed = false;
    HoScene* scene = element ? element->scene : nullptr;
    HoScriptContext* context = scene ? scene->scriptContext() : nullptr;
    if (!context || !element->name)
        return;
    const char* newText = gameNames().intern(text.c_str());
    EValue* cell = scene->findOrCreateVariable((std::string("#") + element->name).c_str())->value;
    // The old text is what the scene variable holds, not a copy kept by the field. A variable of
    // another kind gives no old text, and the whole new text then counts as inserted.
    const char* oldText = cell->kind() == vtText ? cell->text() : nullptr;
    cell->setText(newText);
    HoScriptFunction* function = context->findOrCreateFunction("text_changed");
    // Without a script body there is nothing to call, but the variable has been updated by now.
    if (!function->funStatement)
        return;
    std::string before = oldText ? oldText : "";
    EValue arguments[3];
    arguments[0].setText(newText);
    arguments[1].setText(oldText);
    if (text.size() < before.size()) {
        // A byte count: "café" losing its é goes from 5 bytes to 3 and reports -2.
        arguments[2].setNumber(float(text.size()) - float(before.size()));
    } else {
        // What the edit inserted: the new text less the part it shares with the old one at
        // each end, kept whole at character boundaries.
        size_t prefix = 0;
        // The new text is at least as long as the old one here, so the old size bounds both
        // indexes.
        while (prefix < before.size() && text[prefix] == before[prefix])
            ++prefix;
        // Bytes can match within different characters: "é" (C3 A9) turned into "èé" (C3 A8 C3 A9)
        // shares its first byte, and stepping back to 0 keeps è whole.
        while (prefix > 0 && prefix < text.size() && isContinuation(text[prefix]))
            --prefix;
        size_t suffix = 0;
        // Limited to the old bytes outside the prefix, so repeated letters are not matched twice:
        // "aa" to "aaa" has prefix 2 and suffix 0, and reports "a".
        while (suffix < before.size() - prefix && text[text.size() - 1 - suffix] == before[before.size() - 1 - suffix])
            ++suffix;
        while (suffix > 0 && isContinuation(text[text.size() - suffix]))
            --suffix;
        // Texts of equal length come here too: "cat" to "cot" reports "o", and an unchanged text
        // an empty string.
        arguments[2].setText(gameNames().intern(text.substr(prefix, text.size() - suffix - prefix).c_str()));
    }
    function->callWith(arguments, 3);
}

void ETextInput::refuse(char32_t c, int why) {
    // Overwrites an earlier refusal, so the tick reports just the last one.
    refused = why;
    refusedText.clear();
    appendUtf8(refusedText, c);
}

void ETextInput::reportRefusal() {
    EValue arguments[2];
    arguments[0].setText(gameNames().intern(refusedText.c_str()));
    arguments[1].setNumber(float(refused));
    // Reset after the arguments are filled and before the call, so a refusal raised during the
    // call survives. It is dropped as well when no script function listens.
    refused = 0;
    HoScriptContext* context = element && element->scene ? element->scene->scriptContext() : nullptr;
    HoScriptFunction* function = context ? context->findOrCreateFunction("text_refused") : nullptr;
    if (function && function->funStatement)
        function->callWith(arguments, 2);
}

void ETextInput::measure() {
    characterCount = countCharacters(text);
    KTrueText* face = faceOf(font);
    textWidth = face ? face->getStringWidth(text, spacing) : 0;
}

float ETextInput::margin() const {
    const EValue& offset = element->textOffsetX;
    float value = offset.kind() == vtNumber ? offset.number() : 10;
    // Centring adds half the free width to the offset: a box of 200, text of 80 and offset 10 give
    // 70.
    if (centred)
        value += (right - left - textWidth) / 2;
    return value;
}

char32_t ETextInput::filterCharacter(char32_t c) const {
    if (!nameCharactersOnly)
        return c;
    const bool latin = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                       (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
    const bool greek = (c >= 0x391 && c <= 0x3A9) || (c >= 0x3AC && c <= 0x3CE) || c == 0x386 ||
                       (c >= 0x388 && c <= 0x38F);
    const bool cyrillic = c >= 0x400 && c <= 0x4FF;
    const bool passes = c == 13 || (c >= '0' && c <= '9') || c == '-' || latin || greek || cyrillic;
    return passes ? c : 0;
}

void ETextInput::setText(const char* newText) {
    text = newText ? newText : "";
    if (text.size() > size_t(kMaxBytes)) {
        size_t cut = kMaxBytes;
        // text[cut] is the first byte to go. If a two-byte character starts at byte 253, byte 254
        // is its second half, so the cut steps back to 253 and drops it whole.
        while (cut > 0 && isContinuation(text[cut]))
            --cut;
        text.resize(cut);
    }
    measure();
    caret = characterCount;
}

void ETextInput::insert(char32_t c) {
    std::string encoded;
    appendUtf8(encoded, c);
    // Both limits must hold: with 253 bytes used, a two-byte character is refused even if the
    // character count has room. A refusal leaves text, caret and changed alone.
    if (characterCount >= maximumLength || text.size() + encoded.size() > size_t(kMaxBytes)) {
        refuse(c, kRefusedFull);
        return;
    }
    text.insert(byteOffset(text, caret), encoded);
    measure();
    ++caret;
    changed = true;
}

void ETextInput::eraseAt(int index) {
    // Delete with the caret at the end lands here and reports no change. The caret is left to the
    // caller: Backspace moves it back first, Delete keeps it.
    if (index < 0 || index >= characterCount)
        return;
    size_t start = byteOffset(text, index);
    text.erase(start, byteOffset(text, index + 1) - start);
    measure();
    changed = true;
}

void ETextInput::validate() {
    KLog::print("RETURN KEY");
    validated = true;
}

void ETextInput::placeCaret(float x, float y) {
    HoScene* scene = element ? element->scene : nullptr;
    // Needs the focus beforehand; a click on an unfocused field moves no caret.
    if (!focused || !scene)
        return;
    // Converts x and y in place, since the box is kept in scene coordinates.
    scene->camera.screenToScene(x, y);
    if (x < left || x > right || y < top || y > bottom)
        return;
    KTrueText* face = faceOf(font);
    int index = face ? face->hitTest(text, x - left - margin(), spacing) : -1;
    // A negative hit leaves the caret where it was.
    if (index >= 0)
        caret = std::min(index, characterCount);
}

bool ETextInput::handleEvent(const KEvent& event) {
    KTrueText* face = faceOf(font);
    if (!face || !enabled)
        return true;
    switch (event.type) {
    case KEventType::Character: {
        char32_t c = event.character;
        if (c != 10 && c != 13 && c <= 31)
            break;
        // Drops the delete character and the private use range U+E000 to U+F8FF without reporting
        // a refusal.
        if (c == 127 || (c > 0xDFFF && c < 0xF900))
            break;
        const bool printable = c > 31;
        // The field's own filter comes before the glyph test, so a character failing both is
        // reported as kRefusedCharacter. Line feed and carriage return are not printable and cause
        // no report.
        if (!filterCharacter(c)) {
            if (printable)
                refuse(c, kRefusedCharacter);
            break;
        }
        if (printable && !face->findGlyph(c)) {
            refuse(c, kRefusedNoGlyph);
            break;
        }
        if (c == 10 || c == 13) {
            validate();
        } else if (c > 31) {
            insert(c);
        }
        break;
    }
    case KEventType::KeyDown:
        if (event.key == kKeyLeft && caret > 0) {
            --caret;
        } else if (event.key == kKeyRight && caret < characterCount) {
            ++caret;
        } else if (event.key == kKeyBackspace && caret > 0) {
            --caret;
            eraseAt(caret);
        } else if (event.key == kKeyDelete) {
            eraseAt(caret);
        } else if (event.key == kKeyEnter && !KInput::isKeyDown(kKeyAlt)) {
            // The window's text events carry no carriage return: Enter comes only as a key.
            validate();
        }
        break;
    case KEventType::MouseDown:
        if (event.button == 0)
            placeCaret(event.x, event.y);
        break;
    default:
        break;
    }
    return true;
}

void ETextInput::draw(float alpha) {
    HoEngine* engine = HoEngine::instance();
    KTrueText* face = faceOf(font);
    if (!enabled || !face || !engine)
        return;
    float scale = engine->textView().globalScale;
    // Brings the face's height into scene units: 48 at a text scale of 2 gives 24. In a box from
    // 100 to 140 the line then starts at 120 - 12 = 108.
    float lineHeight = float(face->getHeight()) / (scale != 0 ? scale : 1);
    float x = left + margin();
    float y = top + (bottom - top) / 2 - lineHeight / 2;
    int caretIndex = focused ? caret : -1;
    bool caretShown = blinkCounter <= 49;
    engine->drawEditText(face, text.c_str(), x, y, spacing, HoTextColor{r, g, b, alpha},
                         [&](int index, float penX, float penY) {
                             if (index != caretIndex || !caretShown)
                                 return;
                             if (!caretGraphic_)
                                 caretGraphic_ = std::make_unique<KGraphic>();
                             caretGraphic_->fillRect(penX, penY, penX + 2, penY + float(face->getHeight()), r, g, b, 1);
                         });
    // The face comes from the engine by font number, so the colour is set back to white rather
    // than left for other text.
    face->setColor(1, 1, 1, 1);
}
