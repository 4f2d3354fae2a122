#pragma once

#include "Core/Base/Containers/ENamedArray.h"
#include "Core/Base/Containers/EProducer.h"

#include <optional>
#include <string>
#include <vector>

class HoResourceManager;

// The localization table: interface and story texts by key, from a spreadsheet saved as XML or
// a plain key/value list. Keys and values are interned, so look-ups compare pointers.
class HoLocalization {
public:
    struct HoLocalizationEntry {
        const char* key = nullptr;
        const char* value = nullptr;
        const char* name() const { return key; }
    };

    HoLocalization();

    // Reads the "characters%d" sets of "data/texts/Localization.cfg" and hands them to the text
    // faces' table of drawable characters (printable ASCII when there are none).
    void loadCharacterSets(HoResourceManager& manager);
    const std::vector<std::string>& characterSets() const { return characterSets_; }

    // (Re)builds the table from the first localization file that can be read.
    void load();

    // The stored UTF-8 text of the first entry with that key; null for an unknown key. Looks the
    // key up without interning it.
    const char* findText(const char* key) const;
    // As findText, for a key the game cannot do without: a missing one is told to the author
    // once, at its first use: against the file and line that use it when given, else against
    // the localization file.
    const char* requireText(const char* key, const char* usedIn = nullptr, int line = 0) const;
    // The text converted to a text face encoding (1 is UTF-8; see Core/EUtf8.h); nothing for an
    // unknown key, so a missing key differs from an empty text. For encoding 1 findText gives
    // the stored text without a copy.
    std::optional<std::string> getLocalizedText(const char* key, int encoding) const;

    const ENamedArray<HoLocalizationEntry*>& entries() const { return entries_; }
    // Why no key can be found (the table is missing or cannot be read), said after the first
    // missing key's report in place of every other; empty when the table was read.
    const std::string& missingCause() const { return missingCause_; }

    // The reading step of load(): appends the entries of one table's XML text (told to the
    // author with its line, and nothing appended, when it does not parse).
    void parse(const char* text, size_t size);

private:
    void append(const char* key, const char* value);

    ENamedArray<HoLocalizationEntry*> entries_;
    EProducer<HoLocalizationEntry> pool_;
    std::vector<std::string> characterSets_;
    const char* source_ = "data/texts/Localization.xml"; // the file the table was read from
    std::string missingCause_;
};
