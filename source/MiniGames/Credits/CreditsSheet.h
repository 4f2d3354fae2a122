#pragma once

#include <string>
#include <string_view>
#include <vector>

// One style of the credits spreadsheet.
struct CreditsStyle {
    std::string id;
    bool bold = false;
    bool centred = false;
};

// One line of the credits: a spreadsheet row's first cell.
struct CreditsEnty {
    bool hasText = false; // false for an empty row (no cell, or a gap "ss:Index" skipped)
    std::string text;
    int column = 0; // -1 left, 0 centre, 1 right
    int row = 0;    // the spreadsheet's row number
    bool bold = false;
    std::string styleId;

    const char* textOrNull() const { return hasText ? text.c_str() : nullptr; }
};

// The credits read from a spreadsheet saved as XML (SpreadsheetML): the styles and one entry a
// row. Garbage reads as nothing; a row index that jumps back inserts nothing, and gaps stop at
// kMaxEntries entries. A style id given twice keeps its first style.
class CreditsSheet {
public:
    static constexpr size_t kMaxEntries = 100000;

    // False (and nothing read) when the text does not parse. Mistakes are told in file's name.
    bool parse(std::string_view text, const std::string& file = "credits.xml");
    // Lays runs of more than split consecutive names of a non-centred style out three to a row:
    // centre, left, right, ...; a last row of two shows them right and left.
    void layOutColumns(int split);

    std::vector<CreditsStyle> styles;
    std::vector<CreditsEnty> entries;

private:
    void endRun(size_t index, bool& columnMode, int& run, int& step);
};
