#pragma once

#include <functional>
#include <string_view>

class KTrueText;

// Where text is drawn: the global scale to undo, the pivot it is undone about (the screen centre
// with its offsets) and the clip rectangle to apply again after the transform changes.
struct HoTextView {
    float globalScale = 1;
    float pivotX = 0;
    float pivotY = 0;
    bool clipActive = false;
    float clip[4] = {0, 0, 0, 0};
};

struct HoTextColor {
    float r = 1, g = 1, b = 1, a = 1;
};

// The engine's text drawing, in design units. When the global scale is not 1 each operation
// draws under the unscale transform (so glyphs keep their pixel size) at positions mapped about
// the same pivot (so the text keeps its place).
class HoTextDrawing {
public:
    explicit HoTextDrawing(const HoTextView& view) : view_(view) {}

    // One line from the left at (x, y), rounded half away from zero; nothing when alpha <= 0.
    void drawText(KTrueText* face, const char* text, float x, float y, HoTextColor color);
    // Four diagonal (+-1, +-1) copies in the outline colour, then the text; mode 2 centres on x.
    void drawOutlinedText(KTrueText* face, const char* text, float x, float y, int mode, HoTextColor outline,
                          HoTextColor color);
    // Word-wrapped between x1 and x2: the outline colour as at every offset within the outline
    // width (1 to 16), then the text colour. Spacing is added after every character.
    void drawOutlinedTextBox(KTrueText* face, std::string_view text, float x1, float x2, float y, HoTextColor outline,
                             HoTextColor color, int outlineWidth, bool centered, float spacing = 0);
    // As above, vertically centred on y.
    void drawCenteredTextBox(KTrueText* face, std::string_view text, float x1, float x2, float y, HoTextColor outline,
                             HoTextColor color, int outlineWidth, bool centered, float spacing = 0);
    // The text fitted into a four-cornered area (x, y pairs: TL, TR, BR, BL).
    void drawTextInQuad(KTrueText* face, const char* text, const float corners[8], HoTextColor color,
                        float spacing = 0);
    // One line with a per-character callback (the text-input field draws its caret there).
    void drawEditText(KTrueText* face, const char* text, float x, float y, float spacing, HoTextColor color,
                      const std::function<void(int charIndex, float x, float y)>& callback);

    // Position mapping about the pivot (identity at scale 1).
    float mapX(float x) const { return (x - view_.pivotX) * view_.globalScale + view_.pivotX; }
    float mapY(float y) const { return (y - view_.pivotY) * view_.globalScale + view_.pivotY; }

private:
    bool pushUnscale();
    void popUnscale(bool pushed);
    void applyClip();

    HoTextView view_;
};
