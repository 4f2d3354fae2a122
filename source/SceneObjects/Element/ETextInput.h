#pragma once

#include <memory>
#include <string>

class ESceneElement;
class KGraphic;
struct KEvent;

// A one-line text field: the element of a "KUIEdit_" name gets one at set-up. Typed characters,
// the caret keys (left, right, backspace, delete) and clicks come in as window events; the
// scene's function "text_changed" (new text, old text, what was inserted or the negative change
// in bytes) hears of every edit in the next tick, "text_validated" of the Enter key (a key, or a
// typed carriage return; not with Alt, the window's switch),
// "text_refused" of a typed character the field did not take (the character, then
// kRefusedCharacter, kRefusedNoGlyph or kRefusedFull), and the scene variable "#" + element name holds the text.
//
// Owned by its element and deleted with it; the element is borrowed. The text is UTF-8, at most
// 254 bytes, counted in code points. Events, ticks and drawing come from the main thread.
class ETextInput {
public:
    static constexpr int kMaxBytes = 254;
    // Why a typed character was not taken: the field takes no such character, the field is
    // full, or the field would take it but its font cannot draw it (a letter the font lacks).
    static constexpr int kRefusedCharacter = 1;
    static constexpr int kRefusedFull = 2;
    static constexpr int kRefusedNoGlyph = 3;

    explicit ETextInput(ESceneElement* owner);
    ~ETextInput();
    ETextInput(const ETextInput&) = delete;
    ETextInput& operator=(const ETextInput&) = delete;

    // The box (centred on the element's absolute place), font, colour and layout of the element.
    void layout();
    // Layout, highlight while focused, the caret blink, then the pending script calls.
    void tick();
    // The text and, while focused, the blinking caret; nothing when disabled or without a font.
    void draw(float alpha);
    // Characters, caret keys and primary clicks; the rest is ignored. Always true.
    bool handleEvent(const KEvent& event);
    // Replaces the text (cut at a character boundary to kMaxBytes), caret at the end; no
    // "text_changed".
    void setText(const char* newText);
    // c, or 0 when the field refuses it (a name field: letters of the Latin, Greek and Cyrillic
    // alphabets, ASCII digits and '-'; 13 passes too).
    char32_t filterCharacter(char32_t c) const;
    // A field with the same text and settings for another element (an element's copy).
    std::unique_ptr<ETextInput> copyFor(ESceneElement* owner) const;
    // The focus with the caret shown at once ("show", "set_input_text", a click).
    void focus();

    ESceneElement* element = nullptr;
    bool enabled = true;
    std::string text;
    bool focused = false;
    int characterCount = 0;
    int maximumLength = 255;
    float textWidth = 0;
    int caret = 0; // in characters
    int blinkCounter = 1;
    bool nameCharactersOnly = false;
    bool changed = false;
    bool validated = false;
    int refused = 0;          // kRefused... of the last refused character since the tick; 0: none
    std::string refusedText;  // that character
    float left = 0, right = 0, top = 0, bottom = 0;
    int font = 0;
    float r = 1, g = 1, b = 1;
    float spacing = 0;
    bool centred = false;

private:
    // The text's size and width after an edit.
    void measure();
    // The left margin of the text in the box (text_offset_x, else 10; plus centring).
    float margin() const;
    void insert(char32_t c);
    void eraseAt(int index);
    void placeCaret(float x, float y);
    void refuse(char32_t c, int why);
    // Enter: the script hears of it in the next tick.
    void validate();
    void reportChange();
    void reportRefusal();

    std::unique_ptr<KGraphic> caretGraphic_; // made at the first draw
};
