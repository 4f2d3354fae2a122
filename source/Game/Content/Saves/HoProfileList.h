#pragma once

#include "Core/Base/Values/EValue.h"

#include <string>

class HoBinaryArchive;
class HoProfileVariables;
class HoSaveResolver;
class HoXmlArchive;

// The list of the ten player profiles on disk: the current profile index and each slot's store
// (its name and profile variables). Every content set reads it at initialisation, so all sets
// of a run share the one list.
//
// Borrows the slot stores (0 to 10; slot 0 is never listed) and the "##profile_index" cell of
// its content set, which outlive it; without an index cell it keeps the index itself.
class HoProfileList {
public:
    static constexpr int kProfiles = 10;

    HoProfileList(HoProfileVariables* stores, EValue* indexCell);

    // The index (int32, written even when 0), the number of profiles (10 when written), then
    // slots 1 to min(number, 10). Reading stops with false at the first record that fails.
    bool serializeBinary(HoBinaryArchive& archive);
    // "DATA" holding the ints "ProfileIndex" and "ProfilesCount" and "PROFILES" with one
    // "PROFIL" per slot. Reading fills slots 1, 2, ... in document order, at most ten.
    bool serializeXml(HoXmlArchive& archive);

    enum class Outcome {
        Read,       // read whole, or nothing there: a new list
        Corrupt,    // a file that opened and could not be read
        Unreadable, // something is there that cannot be opened (a folder, no permission)
    };
    // The binary list file; a list older than version 10 reads as empty.
    Outcome readBinary(const std::string& path, HoSaveResolver* resolver);
    // The same over the file's bytes (Read or Corrupt).
    Outcome readBinaryBytes(std::string bytes, HoSaveResolver* resolver);
    // The XML list folder's "global.sav", through archive (which then stays on that folder).
    Outcome readXml(HoXmlArchive& archive, const std::string& folder);
    // Writes the list into temp and renames it over path; false, with the old list kept, when a
    // record or the file failed.
    bool writeBinary(const std::string& path, const std::string& temp, HoSaveResolver* resolver);

    int32_t profileIndex() const;

private:
    HoProfileVariables* stores_;
    EValue* index_;
    EValue ownIndex_;
};
