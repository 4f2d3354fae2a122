/*
 * Finds settings whose key or value took in blanks beside the "=" and tells the author what was
 * read and what to write instead. It works on the values already parsed, rebuilding each line from
 * key and text, and changes none of them.
 */
#include "Core/Resources/HoConfigurationBlanks.h"

#include "Core/Resources/HoAuthorReport.h"
#include "Core/Resources/HoConfiguration.h"

#include <string_view>

namespace {

std::string_view trimmedBlanks(std::string_view text) {
    // For " a b " the first other character is at 1 and the last at 3, so 3 characters from 1 are
    // kept: "a b". Text of blanks alone gives an empty view, which also keeps npos out of the sum
    // below.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

void tellBlanksAroundEquals(const HoConfiguration& config) {
    const std::string file = config.path ? config.path : "";
    for (const HoConfigurationValue* value : config.values) {
        // Values without a file line or without a key have no "=" in the file to complain about.
        if (!value || value->line <= 0 || !value->key || !value->key[0])
            continue;
        const std::string_view key = value->key;
        const std::string_view text = value->text();
        const std::string_view meant = trimmedBlanks(key);
        const bool keyBlanks = meant.size() != key.size();
        // Only blanks at the start of the value touch the "="; blanks at its end are not reported.
        const bool valueBlanks = !text.empty() && (text.front() == ' ' || text.front() == '\t');
        // A key of blanks alone names no setting and is passed over. "#a=1" passes too, having no
        // blanks at its ends, while "#a = 1" goes on to the comment case.
        if (meant.empty() || (!keyBlanks && !valueBlanks))
            continue;
        const std::string line = std::string(key) + "=" + std::string(text);
        // Meant as a comment: the blanks are no mistake of their own. A ";" after blanks is
        // as far from a comment as a "#".
        if (meant.front() == '#' || meant.front() == ';') {
            const std::string why = meant.front() == '#'
                                        ? "\"#\" starts no comment in " + file + "; \";\" does"
                                        : "\";\" starts a comment in " + file + " only as the line's first character";
            HoAuthorReport::report(file, value->line, "\"" + line + "\" is read as a setting, not a comment: " + why);
            continue;
        }
        const std::string written = std::string(meant) + "=" + std::string(trimmedBlanks(text));
        // For "lazy_load = 1" the key read is "lazy_load ", so lazy_load is not set. For
        // "lazy_load= 1" the key is right and the message shows the value " 1" instead.
        const std::string what =
            keyBlanks ? "so " + std::string(meant) + " is not set (the key read is \"" + std::string(key) + "\")"
                      : "so " + std::string(meant) + " is \"" + std::string(text) + "\"";
        // Noted under the trimmed key, the name a reader of the setting would ask for, so that its
        // own report of a missing setting can stay silent.
        HoAuthorReport::noteCause(blanksCause(file, std::string(meant)));
        HoAuthorReport::report(file, value->line,
                               "\"" + line + "\" has blanks around \"=\", which belong to the key and the value, " +
                                   what + "; write " + written);
    }
}
