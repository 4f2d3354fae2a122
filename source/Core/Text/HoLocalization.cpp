#include "Core/Text/HoLocalization.h"

#include "Core/Resources/EFileBuffer.h"
#include "Core/Base/EUtf8.h"
#include "Core/Resources/HoConfiguration.h"
#include "Core/Base/HoNames.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/System/KLog.h"
#include "Platform/Text/KTrueText.h"

#include <pugixml.hpp>

#include <cstring>
#include <string_view>

namespace {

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
    std::vector<std::string_view> sets(characterSets_.begin(), characterSets_.end());
    KTrueText::setCharacterSets(sets);
}

void HoLocalization::append(const char* key, const char* value) {
    HoLocalizationEntry* entry = pool_.allocate();
    entry->key = gameNames().intern(key);
    entry->value = gameNames().intern(value);
    entries_.append(entry);
}

void HoLocalization::load() {
    entries_.clear();
    entries_.setGrowStep(100);
    pool_.releaseAll();
    for (const char* name : kLocalizationFiles) {
        EFileBuffer file;
        if (file.load(name)) {
            parse(file.text(), static_cast<size_t>(file.size));
            return;
        }
    }
}

void HoLocalization::parse(const char* text, size_t size) {
    pugi::xml_document document;
    pugi::xml_parse_result result = document.load_buffer(text, size);
    if (!result) {
        KLog::print("Localization: cannot parse the table: %s", result.description());
        return;
    }
    pugi::xml_node table = document.child("Workbook").child("Worksheet").child("Table");
    if (table) {
        for (pugi::xml_node row = table.child("Row"); row; row = row.next_sibling()) {
            pugi::xml_node cell = row.child("Cell");
            if (!cell)
                continue;
            const char* key = cell.child("Data").text().get();
            if (key[0] == ';')
                continue;
            const char* value = cell.next_sibling("Cell").child("Data").text().get();
            append(key, value);
        }
        return;
    }
    for (pugi::xml_node item = document.child("LOCALIZATION").child("TEXT"); item; item = item.next_sibling()) {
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
    const char* name = gameNames().findName(key);
    if (!name)
        return nullptr;
    HoLocalizationEntry* entry = entries_.find(name);
    return entry ? entry->value : nullptr;
}

std::optional<std::string> HoLocalization::getLocalizedText(const char* key, int encoding) const {
    const char* text = findText(key);
    if (!text)
        return std::nullopt;
    return convertFromUtf8(text, encoding);
}
