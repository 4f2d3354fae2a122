// Bubble-shooter levels drawn by hand in ";###" lines of the scene's own script (the script
// language reads them as comments): ";###index|width|height|x|y|value|x|y|value|...".
#include "MiniGames/BubbleShooter/HoSceneBubbleShooter.h"

#include "Core/Resources/EFileBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// Keeps numbers small enough that another digit, or the product of a width and a height, fits in
// 64 bits.
constexpr int64_t kNumberLimit = int64_t(1) << 31;
constexpr int64_t kMaxCells = 65536;

// kEnd means no closing "|" was found; kTooLarge means the number was closed but passed the limit.
enum class Read { kNumber, kEnd, kTooLarge };

bool lineEnds(char c) {
    return c == '\n' || c == '\r';
}

// One number closed by "|": every character before it counts as a digit (its code - 48). The
// line's end or the text's end before a "|" ends the read.
Read readNumber(std::string_view text, size_t& at, int64_t& value) {
    value = 0;
    bool tooLarge = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '|') {
            ++at;
            return tooLarge ? Read::kTooLarge : Read::kNumber;
        }
        // The position stays on the line break, so the callers' own loops see that the line is
        // over.
        if (lineEnds(c))
            return Read::kEnd;
        if (!tooLarge) {
            // "12|" gives 12. A minus sign is no sign here but a digit of 45 - 48 = -3, so "-5|"
            // gives -30 + 5 = -25.
            value = value * 10 + (int64_t(uint8_t(c)) - 48);
            // Once too large, the value stops growing, but reading goes on to the "|".
            tooLarge = value > kNumberLimit || value < -kNumberLimit;
        }
    }
    return Read::kEnd;
}

// One line from after its marker; null when the line is skipped.
std::unique_ptr<HoSceneBubbleShooter::Layout> readLayout(std::string_view text, size_t& at, int64_t& index) {
    int64_t header[3] = {};
    for (int64_t& number : header)
        if (readNumber(text, at, number) != Read::kNumber)
            return nullptr;
    index = header[0];
    const int64_t width = header[1], height = header[2];
    // The index must fit the table, and both sizes must not be negative before their product is
    // compared with the limit.
    if (index < 0 || index >= HoSceneBubbleShooter::kLayoutCount || width < 0 || height < 0 ||
        width * height > kMaxCells)
        return nullptr;
    auto layout = std::make_unique<HoSceneBubbleShooter::Layout>();
    layout->width = int(width);
    layout->height = int(height);
    // Starting values for the min and max below. With no cell drawn, lowestRow stays at the height
    // and highestRow at 0.
    layout->lowestRow = int(height);
    layout->highestRow = 0;
    layout->cells.assign(size_t(width * height), 255);
    while (at < text.size() && !lineEnds(text[at])) {
        int64_t triple[3] = {};
        for (int64_t& number : triple) {
            const Read read = readNumber(text, at, number);
            if (read == Read::kTooLarge)
                return nullptr;
            // An unfinished triple is dropped but the layout is kept. A last value without its
            // closing "|" is lost this way, while a number that is too large discards the whole
            // line.
            if (read == Read::kEnd)
                return layout;
        }
        const int64_t x = triple[0], y = triple[1];
        // A cell outside the drawing is skipped and the rest of the line still counts.
        if (x < 0 || y < 0 || x >= width || y >= height)
            continue;
        // Only the low eight bits are kept, so 300 is stored as 44. The row bounds below count a
        // cell even when its value means none.
        layout->cells[size_t(y * width + x)] = uint8_t(triple[2] & 0xFF);
        layout->lowestRow = std::min(layout->lowestRow, int(y));
        layout->highestRow = std::max(layout->highestRow, int(y));
    }
    return layout;
}

} // namespace

// Any position outside the drawing reads as empty, so callers may ask for more rows or columns
// than were drawn.
int HoSceneBubbleShooter::Layout::cell(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return -1;
    // A signed byte: 255 is none, and so is anything past 127.
    const int value = cells[size_t(y * width + x)];
    return value > 127 ? -1 : value;
}

// Takes each marker found anywhere in the text. A later line with the same index replaces the
// earlier one, while a skipped line leaves it alone. The result tells whether at least one layout
// was stored.
bool HoSceneBubbleShooter::parseLayouts(std::string_view text, LayoutTable& table) {
    bool any = false;
    size_t at = 0;
    while ((at = text.find(";###", at)) != std::string_view::npos) {
        at += 4;
        int64_t index = -1;
        std::unique_ptr<Layout> layout = readLayout(text, at, index);
        // The search goes on after the line.
        while (at < text.size() && !lineEnds(text[at]))
            ++at;
        if (!layout)
            continue;
        table[size_t(index)] = std::move(layout);
        any = true;
    }
    return any;
}

// Reads the script next to the scene, preferring localName over fullName. The parsed layouts keep
// numbers only, so the text buffer may go when this returns.
bool HoSceneBubbleShooter::loadLayouts() {
    const char* name = localName ? localName : fullName;
    if (!folder || !name || !layouts_)
        return false;
    EFileBuffer file;
    if (!file.loadText(std::string(folder) + "/" + name + ".script"))
        return false;
    return loadLayoutText(std::string_view(file.data.get(), size_t(file.size)));
}

bool HoSceneBubbleShooter::loadLayoutText(std::string_view text) {
    return layouts_ && parseLayouts(text, *layouts_);
}

const HoSceneBubbleShooter::Layout* HoSceneBubbleShooter::currentLayout() const {
    const float value = combination_ ? EValue::readNumber(combination_) : 0;
    // Outside 0..99 (or not a number) names none: random rows.
    if (!layouts_ || !(value >= 0 && value < float(kLayoutCount)))
        return nullptr;
    // The fraction is cut off, so 7.9 picks layout 7. An index that no line defined gives null,
    // which callers treat as random rows.
    return (*layouts_)[size_t(value)].get();
}

void HoSceneBubbleShooter::fillFromLayout() {
    const Layout* layout = currentLayout();
    if (!layout) {
        addRandomRows(wholeWithin(option(kStartRandomRows), 0, 1000000));
        return;
    }
    // A drawing smaller than the grid is not used, and the grid stays empty.
    if (layout->cells.empty() || layout->height < rows_ || layout->width < columns_)
        return;
    // The division comes first: a height of 20 gives 6 * 2 = 12. The board opens on the lower
    // third of the drawing, and addNewRow later climbs from this row. At a height of 30 with 12
    // grid rows, rows 20 to 29 are used and the last two stay empty.
    layoutRow_ = layout->height / 3 * 2;
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c)
            placeBubble(field(c, r), layout->cell(c, layoutRow_ + r));
}
