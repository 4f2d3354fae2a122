/*
 * Turns game data names into disk paths or into canonical relative names. resolve strips the base
 * folder or one leading mark and leaves the remaining checks to entryName, which rebuilds the name
 * part by part. Everything here works on text alone; the disk is not consulted.
 */
#include "Platform/Files/KDataPath.h"

#include <cctype>

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool hasDriveLetter(std::string_view name) {
    // The cast matters: isalpha is undefined for negative char values.
    return name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
}

// base followed by a separator or nothing, compared without regard to case.
bool startsWithFolder(std::string_view name, std::string_view base) {
    if (base.empty() || name.size() < base.size())
        return false;
    for (size_t i = 0; i < base.size(); ++i) {
        char a = name[i], b = base[i];
        if (isSeparator(a) && isSeparator(b))
            continue;
        if (std::tolower(static_cast<unsigned char>(a)) != std::tolower(static_cast<unsigned char>(b)))
            return false;
    }
    // The match must end at a folder boundary, so base "/game" does not take in "/gamedata/x".
    return name.size() == base.size() || isSeparator(name[base.size()]) || isSeparator(base.back());
}

} // namespace

std::string KDataPath::fullPath(std::string_view name, std::string_view base) {
    std::string path;
    if (!name.empty() && (isSeparator(name[0]) || name[0] == ':'))
        name.remove_prefix(1);
    // Tested after the leading mark is gone, so ":C:/x" counts as a drive path too.
    if (hasDriveLetter(name)) {
        path = name;
    } else {
        path = base;
        if (path.empty() || !isSeparator(path.back()))
            path += '/';
        path += name;
    }
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

std::optional<std::string> KDataPath::resolve(std::string_view name, std::string_view base) {
    // With base "/opt/game", "/Opt/Game/data/x" leaves "/data/x", and the step below makes it
    // "data/x".
    if (startsWithFolder(name, base)) {
        name.remove_prefix(base.size());
    } else if (!name.empty() && name[0] == '/') {
        return std::nullopt; // an absolute path somewhere else
    }
    if (!name.empty() && (isSeparator(name[0]) || name[0] == ':'))
        name.remove_prefix(1);
    return entryName(name);
}

std::optional<std::string> KDataPath::entryName(std::string_view raw) {
    if (hasDriveLetter(raw) || raw.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string name;
    size_t start = 0;
    // At start == size the part is empty and gets dropped, which covers an empty name and a
    // trailing separator.
    while (start <= raw.size()) {
        size_t end = start;
        while (end < raw.size() && !isSeparator(raw[end]))
            ++end;
        std::string_view part = raw.substr(start, end - start);
        // Refused even where it would stay inside, as in "a/../b".
        if (part == "..")
            return std::nullopt;
        if (!part.empty() && part != ".") {
            if (!name.empty())
                name += '/';
            name += part;
        }
        start = end + 1;
    }
    if (name.empty())
        return std::nullopt;
    return name;
}
