#include "MiniGames/Credits/CreditsSheet.h"

#include "Core/Base/Text/EXmlLine.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Platform/System/KLog.h"

#include "MiniGames/MiniGameXml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

long decimal(pugi::xml_attribute attribute) {
    return attribute ? std::strtol(attribute.value(), nullptr, 10) : 0;
}

} // namespace

bool CreditsSheet::parse(std::string_view text, const std::string& file) {
    styles.clear();
    entries.clear();
    pugi::xml_document document;
    const pugi::xml_parse_result loaded = document.load_buffer(text.data(), text.size());
    if (!loaded)
        return false;
    pugi::xml_node workbook = document.child("Workbook");
    for (pugi::xml_node style = workbook.child("Styles").child("Style"); style; style = style.next_sibling()) {
        CreditsStyle read;
        read.id = style.attribute("ss:ID").value();
        // Every style of an id would lay its lines out in turn: the first one holds.
        if (std::any_of(styles.begin(), styles.end(),
                        [&read](const CreditsStyle& kept) { return kept.id == read.id; })) {
            HoAuthorReport::report(file, xmlLineAt(text.data(), text.size(), style.offset_debug(), loaded.encoding),
                                   "style id '" + read.id + "' is given twice; the first style of that id is used");
            continue;
        }
        read.bold = decimal(style.child("Font").attribute("ss:Bold")) == 1;
        read.centred = std::strcmp(style.child("Alignment").attribute("ss:Horizontal").value(), "Center") == 0;
        styles.push_back(std::move(read));
    }
    long counter = 1;
    pugi::xml_node table = workbook.child("Worksheet").child("Table");
    for (pugi::xml_node row = table.child("Row"); row && entries.size() < kMaxEntries; row = row.next_sibling()) {
        const long index = decimal(row.attribute("ss:Index"));
        if (index != 0 && !entries.empty() && index != counter) {
            // A gap in the row numbers is kept as empty lines; an index that goes back adds none.
            for (long gap = index - counter; gap > 0 && entries.size() < kMaxEntries; --gap) {
                CreditsEnty empty;
                empty.row = entries.back().row + 1;
                empty.styleId = "Default";
                entries.push_back(std::move(empty));
            }
            counter = index;
        }
        if (entries.size() >= kMaxEntries)
            break;
        CreditsEnty entry;
        entry.row = int(counter);
        entry.styleId = "Default";
        if (pugi::xml_node cell = row.child("Cell")) {
            entry.hasText = true;
            entry.text = firstXmlText(cell.child("Data"));
            const char* style = cell.attribute("ss:StyleID").value();
            if (*style)
                entry.styleId = style;
        }
        entries.push_back(std::move(entry));
        ++counter;
    }
    if (entries.size() >= kMaxEntries)
        KLog::print("credits: more than %zu lines, the rest left out", kMaxEntries);
    return true;
}

void CreditsSheet::endRun(size_t index, bool& columnMode, int& run, int& step) {
    // A last row of two names: the centre one moves to the right.
    if (columnMode && index > 2 && entries[index - 1].column == -1 && entries[index - 2].column == 0)
        entries[index - 2].column = 1;
    entries[index].column = 0;
    run = 0;
    step = 0;
    columnMode = false;
}

void CreditsSheet::layOutColumns(int split) {
    if (styles.empty())
        return;
    static constexpr int kPattern[3] = {-1, 1, 0};
    int run = 0, step = 0;
    bool columnMode = false;
    size_t runStart = 0;
    // A run is walked back at most once: the walk goes back only to a later first name than
    // last time, so it ends whatever the styles say (an id given twice, centred and not, would
    // end the run at its first name and start it there again).
    size_t walkedBackTo = entries.size();
    for (size_t i = 0; i < entries.size(); ++i) {
        for (const CreditsStyle& style : styles) {
            CreditsEnty& entry = entries[i];
            if (!entry.hasText || entry.text.empty()) {
                endRun(i, columnMode, run, step);
                continue;
            }
            if (style.id != entry.styleId)
                continue;
            entry.bold = style.bold;
            if (style.centred) {
                endRun(i, columnMode, run, step);
            } else if (!columnMode) {
                if (run++ == 0)
                    runStart = i;
                if (run > split && runStart != walkedBackTo) {
                    // The run is long: it is laid out again from its first name, which stays
                    // centred and starts the first row.
                    columnMode = true;
                    run = 0;
                    i = walkedBackTo = runStart;
                }
            } else {
                entry.column = kPattern[step];
                step = (step + 1) % 3;
            }
        }
    }
}
