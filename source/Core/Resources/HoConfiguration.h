#pragma once

#include "Core/Base/Containers/ENamedArray.h"
#include "Core/Base/Containers/EProducer.h"
#include "Core/Resources/HoConfigurationValue.h"
#include "Core/Resources/HoResource.h"

#include <string_view>

// A file of key=value lines, shared through the resource manager under the file's path and
// loaded on first use. Lines are split at their first '='; nothing is trimmed; a line starting
// with ';' is a comment. Load, unload, addValue and save hold the configuration lock; find and
// getText take none (they run on the thread that owns the content being built or run).
class HoConfiguration : public HoResource {
public:
    HoConfiguration();
    ~HoConfiguration() override;

    void load(HoResourceManager& manager) override;
    void unload(HoResourceManager& manager) override;

    // Parses text as the lines of a configuration file, appending their values.
    void parse(std::string_view text);

    // The first value whose key is name; null for a name never interned anywhere.
    HoConfigurationValue* find(const char* name) const;
    // The text of name's value, or fallback when the key is absent (an empty value is "").
    const char* getText(const char* name, const char* fallback) const;
    // A new value at the end with the key interned and an empty text; the caller sets its text.
    HoConfigurationValue* addValue(const char* key);
    // Writes the values back to the configuration's own file, through a temporary file that
    // is renamed into place. False when it cannot be written.
    bool save() const;

    ENamedArray<HoConfigurationValue*> values;
    EProducer<HoConfigurationValue> valuePool;

private:
    void parseLine(const char* line, int lineNumber);
};
