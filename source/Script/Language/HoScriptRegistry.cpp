/*
 * Keeps the command tables in search order and finds a command's description by name.
 * registerTable() interns each row's name, which lets find() compare addresses, while findText()
 * and nearest() start from plain text. The first match wins, so a table's slot decides which
 * description is used when two tables share a name.
 */
#include "Script/Language/HoScriptRegistry.h"

#include "Core/Base/Containers/EArray.h"
#include "Core/Base/Text/ETextDistance.h"
#include "Core/Base/Names/HoNames.h"
#include "Script/Language/HoScriptCommandDescription.h"

#include <cstring>

namespace {

// Built on first use, so a table can be registered while other static objects are still being set
// up.
EArray<HoScriptCommandDescription*, 0>& tables() {
    static EArray<HoScriptCommandDescription*, 0> registry;
    return registry;
}

} // namespace

// The rows are changed in place and only the table's pointer is kept, so it must be writable and
// outlive the lookups.
void HoScriptRegistry::registerTable(HoScriptCommandDescription* table, int slot) {
    if (!table)
        return;
    for (HoScriptCommandDescription* row = table; row->name && row->name[0]; ++row) {
        row->name = gameNames().intern(row->name);
        row->signatureLength = row->signature ? static_cast<int32_t>(std::strlen(row->signature)) : 0;
        if (!row->signature)
            row->signature = "";
    }
    EArray<HoScriptCommandDescription*, 0>& registry = tables();
    // With three tables registered, -1 and 9 both become 3, the end, while 0 puts the table before
    // the others.
    if (slot < 0 || slot > registry.count())
        slot = registry.count();
    registry.insert(slot);
    registry[slot] = table;
}

const HoScriptCommandDescription* HoScriptRegistry::find(const char* internedName) {
    if (!internedName)
        return nullptr;
    for (const HoScriptCommandDescription* table : tables())
        for (const HoScriptCommandDescription* row = table; row->name[0]; ++row)
            if (row->name == internedName)
                return row;
    return nullptr;
}

const HoScriptCommandDescription* HoScriptRegistry::findText(const char* text) {
    return text ? find(gameNames().findName(text)) : nullptr;
}

const HoScriptCommandDescription* HoScriptRegistry::nearest(const char* text) {
    if (!text)
        return nullptr;
    const HoScriptCommandDescription* best = nullptr;
    int bestDistance = 0;
    for (const HoScriptCommandDescription* table : tables())
        for (const HoScriptCommandDescription* row = table; row->name[0]; ++row) {
            if (!closeMisspelling(text, row->name))
                continue;
            int distance = textDistance(text, row->name);
            // Strictly smaller, so of two equally close names the one searched first stays.
            if (!best || distance < bestDistance) {
                best = row;
                bestDistance = distance;
            }
        }
    return best;
}

int HoScriptRegistry::tableCount() {
    return tables().count();
}

const HoScriptCommandDescription* HoScriptRegistry::table(int position) {
    return position >= 0 && position < tables().count() ? tables()[position] : nullptr;
}
