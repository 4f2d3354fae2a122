/*
 * Builds a table of interned key and text pairs from the first localization file that loads, and
 * answers look-ups from it. load empties the old table and hands the file to parse, which takes
 * either a spreadsheet's rows or a plain list of TEXT elements and passes each pair to append.
 * When no file is found, or the one found is unreadable, missingCause_ keeps the reason, and
 * requireText then reports a missing key as a consequence of it. Character sets come from a
 * separate configuration file and go on to the text faces.
 */
#include "Core/Text/HoLocalization.h"

#include "Core/Base/Names/HoNames.h"
#include "Core/Base/Text/EXmlLine.h"
#include "Core/Base/Text/EUtf8.h"
#include "Core/Resources/EFileBuffer.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Core/Resources/HoConfiguration.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/System/KLog.h"
#include "Platform/Text/KTrueText.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace {

// In order of preference: load stops at the first that loads, even when parse then cannot read it.
const char* const kLocalizationFiles[] = {"data/texts/Localization.xml", "Localization.xml",
                                          "data/texts/Localization.loc", "Localization.loc"};

int countCharacters(const char* text) {
    int count = 0;
    while (decodeUtf8(text))
        ++count;
    return count;
}

} // namespace

HoLocalization::HoLocalization() { entries_.setGrowStep(100); }

void HoLocalization::loadCharacterSets(HoResourceManager& manager) {
    characterSets_.clear();
    if (HoConfiguration* config = manager.getConfiguration("data/texts/Localization.cfg", true)) {
        // Numbering starts at 1 and ends at the first gap, so characters3 is not read when
        // characters2 is absent.
        for (int n = 1;; ++n) {
            std::string key = "characters" + std::to_string(n);
            const HoConfigurationValue* value = config->find(key.c_str());
            if (!value)
                break;
            characterSets_.emplace_back(value->text());
            KLog::print("Number of characters #%d: %d", n, countCharacters(value->text()));
        }
        manager.release(config);
    }
    // The views point into the strings of characterSets_, so they are made only once it has
    // stopped growing; growth could move the strings.
    std::vector<std::string_view> sets(characterSets_.begin(), characterSets_.end());
    KTrueText::setCharacterSets(sets);
}

void HoLocalization::append(const char* key, const char* value) {
    HoLocalizationEntry* entry = pool_.allocate();
    // Both strings are interned because findText passes an interned pointer to the table; a key
    // kept as a plain copy would not match it.
    entry->key = gameNames().intern(key);
    entry->value = gameNames().intern(value);
    entries_.append(entry);
}

void HoLocalization::load() {
    // The entries point into the pool, so the array is emptied before the pool takes its objects
    // back.
    entries_.clear();
    entries_.setGrowStep(100);
    pool_.releaseAll();
    source_ = kLocalizationFiles[0];
    missingCause_.clear();
    for (const char* name : kLocalizationFiles) {
        EFileBuffer file;
        if (file.loadText(name)) {
            source_ = name;
            parse(file.text(), static_cast<size_t>(file.size));
            return;
        }
    }
    // A game without texts needs no table: told with the first key a scene or script needs.
    missingCause_ = "the file does not exist, so every key is missing";
}

namespace {

// Spreadsheet programs write the table with a namespace prefix ("ss:Row", "ss:Index"): names
// are matched by their local part, whatever the prefix.
bool localNameIs(const char* name, const char* local) {
    // The last colon ends the prefix: "ss:Index" gives "Index", and a name without a colon is
    // compared whole.
    const char* colon = std::strrchr(name, ':');
    return std::strcmp(colon ? colon + 1 : name, local) == 0;
}

pugi::xml_node child(const pugi::xml_node& parent, const char* local) {
    for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling())
        if (node.type() == pugi::node_element && localNameIs(node.name(), local))
            return node;
    return {};
}

pugi::xml_node nextSibling(const pugi::xml_node& node, const char* local) {
    for (pugi::xml_node next = node.next_sibling(); next; next = next.next_sibling())
        if (next.type() == pugi::node_element && localNameIs(next.name(), local))
            return next;
    return {};
}

// The 1-based column of a cell: its "Index" when it has one, else the one after the previous.
int cellColumn(const pugi::xml_node& cell, int previous) {
    for (pugi::xml_attribute attribute = cell.first_attribute(); attribute; attribute = attribute.next_attribute())
        if (localNameIs(attribute.name(), "Index")) {
            // An index that is unreadable or not beyond the previous column is ignored, so columns
            // only rise: after column 1, Index 1 gives 2.
            const int index = attribute.as_int(0);
            if (index > previous)
                return index;
        }
    return previous + 1;
}

} // namespace

void HoLocalization::parse(const char* text, size_t size) {
    pugi::xml_document document;
    pugi::xml_parse_result result = document.load_buffer(text, size);
    // Every key the game then misses follows from this one mistake.
    auto unreadable = [&](ptrdiff_t offset, const std::string& why) {
        missingCause_ = std::string(source_) + " cannot be read";
        HoAuthorReport::noteCause(missingCause_);
        HoAuthorReport::report(source_, xmlLineAt(text, size, offset, result.encoding),
                               "cannot be read (" + why + "), so every key is missing");
    };
    if (!result) {
        unreadable(result.offset, result.description());
        return;
    }
    // A missing level gives an empty node, whose own search is empty too, so the chain needs no
    // checks between.
    pugi::xml_node table = child(child(child(document, "Workbook"), "Worksheet"), "Table");
    if (table) {
        for (pugi::xml_node row = child(table, "Row"); row; row = row.next_sibling()) {
            pugi::xml_node first = child(row, "Cell");
            if (!first)
                continue;
            // Spreadsheet programs leave out empty cells and give the next one's column.
            pugi::xml_node keyCell, valueCell;
            // Two cells without Index get columns 1 and 2. A lone cell with Index 2 becomes the
            // value and leaves keyCell empty, so its text is stored under an empty key.
            int column = 0;
            for (pugi::xml_node cell = first; cell && column < 2; cell = nextSibling(cell, "Cell")) {
                column = cellColumn(cell, column);
                if (column == 1)
                    keyCell = cell;
                else if (column == 2)
                    valueCell = cell;
            }
            // text().get() gives an empty string, not null, for an empty node, so key[0] can be
            // read. A leading semicolon marks a row to leave out.
            const char* key = child(keyCell, "Data").text().get();
            if (key[0] == ';')
                continue;
            append(key, child(valueCell, "Data").text().get());
        }
        return;
    }
    pugi::xml_node root = document.child("LOCALIZATION");
    if (!root) {
        const pugi::xml_node other = document.document_element();
        unreadable(other ? other.offset_debug() : 0,
                   std::string("its texts are not in a <LOCALIZATION> element or a spreadsheet's <Workbook>") +
                       (other ? std::string("; the file's is <") + other.name() + ">" : ""));
        return;
    }
    for (pugi::xml_node item = root.child("TEXT"); item; item = item.next_sibling()) {
        pugi::xml_node keyNode = item.child("TEXT_KEY");
        if (!keyNode)
            continue;
        const char* key = keyNode.text().get();
        if (key[0] == ';')
            continue;
        append(key, item.child("TEXT_VALUE").text().get());
    }
}

const char* HoLocalization::findText(const char* key) const {
    if (!key)
        return nullptr;
    // Every key in the table is interned, so a name the interner does not know cannot be in it.
    const char* name = gameNames().findName(key);
    if (!name)
        return nullptr;
    HoLocalizationEntry* entry = entries_.find(name);
    return entry ? entry->value : nullptr;
}

const char* HoLocalization::requireText(const char* key, const char* usedIn, int line) const {
    const char* text = findText(key);
    if (text || !key)
        return text;
    const bool located = usedIn && usedIn[0];
    const std::string message =
        std::string("localization key ") + key + (located ? std::string(" is missing from ") + source_ : " is missing");
    const char* file = located ? usedIn : source_;
    // A table that is missing or cannot be read is the one cause of every missing key.
    if (!missingCause_.empty()) {
        HoAuthorReport::reportFollowing(missingCause_, file, located ? line : 0, message);
        return text;
    }
    // Told at its first use only: a text drawn every frame, or shown by a script line and then
    // drawn by the element that shows it, is one mistake.
    const std::string cause = std::string("localization key ") + key;
    // The key itself is the cause noted, so uses from different files share one report.
    if (HoAuthorReport::causeTold(cause))
        return text;
    HoAuthorReport::noteCause(cause);
    HoAuthorReport::report(file, located ? line : 0, message);
    return text;
}

std::optional<std::string> HoLocalization::getLocalizedText(const char* key, int encoding) const {
    const char* text = findText(key);
    if (!text)
        return std::nullopt;
    return convertFromUtf8(text, encoding);
}
