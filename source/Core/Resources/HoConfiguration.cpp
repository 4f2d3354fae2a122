/*
 * Holds the key=value lines of one file in file order. load reads the file and parse turns its
 * lines into values taken from a pool, with keys interned in the shared name table, which find
 * relies on; save writes the list back. The pool owns the values, while the list only points to
 * them.
 */
#include "Core/Resources/HoConfiguration.h"

#include "Core/Resources/EFileBuffer.h"
#include "Core/Base/Text/ELineReader.h"
#include "Core/Resources/HoLock.h"
#include "Core/Base/Names/HoNames.h"
#include "Platform/Files/KDataPath.h"
#include "Platform/Files/KResource.h"
#include "Platform/Files/KSafeFile.h"
#include "Platform/System/KLog.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

HoConfiguration::HoConfiguration() = default;

HoConfiguration::~HoConfiguration() = default;

void HoConfiguration::load(HoResourceManager&) {
    std::lock_guard guard(HoLocks::configuration());
    // Values of an earlier load stay in the pool until the next unload, so pointers readers
    // still hold remain valid.
    values.clear();
    EFileBuffer buffer;
    // The list was already cleared, so a file that cannot be read leaves the configuration without
    // values.
    if (!buffer.loadText(path))
        return;
    parse(std::string_view(buffer.text(), size_t(buffer.size)));
}

void HoConfiguration::unload(HoResourceManager&) {
    std::lock_guard guard(HoLocks::configuration());
    // The list is emptied before the pool frees the values it points to. Pointers handed out by
    // find or addValue end here.
    values.clear();
    valuePool.releaseAll();
}

void HoConfiguration::parse(std::string_view text) {
    ELineReader reader;
    // The copy gives the reader a zero-terminated text, which a string_view does not promise. No
    // lock is taken in this method; load already holds it.
    reader.setText(std::string(text).c_str());
    while (reader.readLine())
        parseLine(reader.line(), reader.lineCount());
}

void HoConfiguration::parseLine(const char* line, int lineNumber) {
    // Empty lines and comments make no value, so save does not write them back.
    if (line[0] == '\0' || line[0] == ';')
        return;
    HoConfigurationValue* value = valuePool.allocate();
    value->line = lineNumber;
    const char* equals = std::strchr(line, '=');
    if (equals) {
        // The first '=' splits the line: "a=b=c" gives key "a" and text "b=c", and "a =1" gives
        // the key "a " with its blank.
        value->key = gameNames().intern(std::string(line, size_t(equals - line)).c_str());
        const char* text = equals + 1;
        value->setLoadedText(text, std::strlen(text));
    } else {
        // A line without '=' is kept whole under the empty key, and save then writes it without an
        // '='.
        value->key = gameNames().intern("");
        value->setLoadedText(line, std::strlen(line));
    }
    values.append(value);
}

HoConfigurationValue* HoConfiguration::find(const char* name) const {
    // The name is looked up and not interned, so asking for unknown names does not grow the table;
    // a name that is not there cannot be the key of any value.
    const char* key = name ? gameNames().findName(name) : nullptr;
    return key ? values.find(key) : nullptr;
}

const char* HoConfiguration::getText(const char* name, const char* fallback) const {
    const HoConfigurationValue* value = find(name);
    return value ? value->text() : fallback;
}

HoConfigurationValue* HoConfiguration::addValue(const char* key) {
    std::lock_guard guard(HoLocks::configuration());
    HoConfigurationValue* value = valuePool.allocate();
    value->key = gameNames().intern(key);
    // Lines read from a file have numbers above 0; 0 marks a value made by the program, which
    // tellBlanksAroundEquals skips.
    value->line = 0;
    value->setText("");
    values.append(value);
    return value;
}

bool HoConfiguration::save() const {
    std::lock_guard guard(HoLocks::configuration());
    std::string contents;
    for (const HoConfigurationValue* value : values) {
        if (value->key && value->key[0]) {
            contents += value->key;
            contents += '=';
        }
        contents += value->text();
        contents += '\n';
    }
    // Written to the disk file under the program's folder (never into an archive); a name that
    // would leave that folder is refused.
    std::string base = KResource::baseFolder();
    // The path is resolved against the program's folder before anything is written; a missing path
    // is refused in the same way.
    std::optional<std::string> name = path ? KDataPath::resolve(path, base) : std::nullopt;
    if (!name) {
        KLog::print("Configuration: refused to save '%s'", path ? path : "");
        return false;
    }
    return KSafeFile::write(base + "/" + *name, contents);
}
