/*
 * Reads and writes the profile list, which is the chosen profile's index followed by one variable
 * store per profile slot. The serialize methods do the transfer in either direction, while the
 * read and write methods around them handle files and turn failures into an Outcome. A list that
 * does not exist yet counts as read, so a first start goes on with the stores as they are. Writing
 * builds the list in memory first and replaces the old file last.
 */
#include "Game/Content/Saves/HoProfileList.h"

#include "Core/Base/Text/ENumbers.h"
#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Core/Saves/HoXmlCurrentNode.h"
#include "Game/Content/Saves/HoProfileFiles.h"
#include "Game/Content/Saves/HoProfileVariables.h"
#include "Platform/Files/KFiles.h"
#include "Platform/System/KLog.h"

#include <algorithm>

namespace {

// Lists older than this hold nothing the engine reads.
constexpr int32_t kFirstListVersion = 10;

} // namespace

// Slots are counted from 1, so stores has to point to at least kProfiles + 1 entries; entry 0 is
// not used here. Without a cell from the caller the index lives in the list's own one.
HoProfileList::HoProfileList(HoProfileVariables* stores, EValue* indexCell)
    : stores_(stores), index_(indexCell ? indexCell : &ownIndex_) {}

int32_t HoProfileList::profileIndex() const {
    return index_->kind() == vtNumber ? roundToInt(index_->number()) : 0;
}

bool HoProfileList::serializeBinary(HoBinaryArchive& archive) {
    const bool writing = archive.isWriting();
    int32_t index = writing ? profileIndex() : 0;
    int32_t count = kProfiles;
    if (!archive.transferInt(index))
        return false;
    // Set before the count and the stores are read, so the index stays changed even when a later
    // part fails.
    if (!writing)
        index_->setNumber(static_cast<float>(index));
    if (!archive.transferInt(count))
        return false;
    // The count comes from the file and must not lead past the stores: -1 reads no slot, and a
    // count above kProfiles reads the first kProfiles and leaves the rest unread.
    const int listed = std::clamp(count, 0, kProfiles);
    for (int slot = 1; slot <= listed; ++slot)
        if (!stores_[slot].serializeBinary(archive))
            return false;
    return true;
}

bool HoProfileList::serializeXml(HoXmlArchive& archive) {
    pugi::xml_node top = archive.currentNode();
    if (!top)
        return true;
    if (archive.isWriting()) {
        HoXmlCurrentNode data(archive, top.append_child("DATA"));
        int32_t index = profileIndex();
        int32_t count = kProfiles;
        archive.transferInt(index, "ProfileIndex");
        archive.transferInt(count, "ProfilesCount");
        pugi::xml_node profiles = archive.currentNode().append_child("PROFILES");
        for (int slot = 1; slot <= kProfiles; ++slot) {
            HoXmlCurrentNode profile(archive, profiles.append_child("PROFIL"));
            stores_[slot].serializeXml(archive);
        }
        return true;
    }
    pugi::xml_node data = top.child("DATA");
    if (!data)
        return true;
    HoXmlCurrentNode current(archive, data);
    int32_t index = profileIndex();
    archive.transferInt(index, "ProfileIndex");
    // The cell is touched only if the node exists; otherwise even a cell that holds no number
    // keeps its content.
    if (data.child("ProfileIndex"))
        index_->setNumber(static_cast<float>(index));
    int slot = 1;
    // Goes by the nodes present, not by "ProfilesCount": nodes past the last slot are ignored, and
    // slots without a node keep their values.
    for (pugi::xml_node profile : data.child("PROFILES").children("PROFIL")) {
        if (slot > kProfiles)
            break;
        HoXmlCurrentNode entry(archive, profile);
        stores_[slot++].serializeXml(archive);
    }
    return true;
}

HoProfileList::Outcome HoProfileList::readBinary(const std::string& path, HoSaveResolver* resolver) {
    std::string bytes;
    switch (HoProfileFiles::readFile(path, bytes)) {
    case HoProfileFiles::Read::Missing:
        return Outcome::Read;
    case HoProfileFiles::Read::OpenError:
        return Outcome::Unreadable;
    case HoProfileFiles::Read::Done:
        break;
    }
    return readBinaryBytes(std::move(bytes), resolver);
}

HoProfileList::Outcome HoProfileList::readBinaryBytes(std::string bytes, HoSaveResolver* resolver) {
    HoBinaryArchive archive(resolver);
    if (!archive.openReadBytes(std::move(bytes)))
        return Outcome::Corrupt;
    // A list from before the first usable version is skipped and still counts as read, so the
    // stores stay untouched instead of the file being called corrupt.
    bool read = archive.version() < kFirstListVersion || serializeBinary(archive);
    archive.close();
    return read ? Outcome::Read : Outcome::Corrupt;
}

HoProfileList::Outcome HoProfileList::readXml(HoXmlArchive& archive, const std::string& folder) {
    // The bytes are not used: reading them tells a missing file from an unreadable one and waits
    // for a pending save, and the archive then loads the folder itself.
    std::string bytes;
    switch (HoProfileFiles::readFile(folder + "/global.sav", bytes)) {
    case HoProfileFiles::Read::Missing:
        archive.load(folder, false); // an empty document on that folder
        return Outcome::Read;
    case HoProfileFiles::Read::OpenError:
        return Outcome::Unreadable;
    case HoProfileFiles::Read::Done:
        break;
    }
    if (!archive.load(folder, false))
        return Outcome::Corrupt;
    HoXmlCurrentNode top(archive, archive.globalDocument());
    serializeXml(archive);
    return Outcome::Read;
}

bool HoProfileList::writeBinary(const std::string& path, const std::string& temp, HoSaveResolver* resolver) {
    HoBinaryArchive archive(resolver);
    // Nothing has touched the disk up to here, so a failure needs no clean-up.
    if (!archive.beginWrite() || !serializeBinary(archive)) {
        KLog::print("Profiles: the list could not be written");
        return false;
    }
    // Closing is part of the test because the temporary file may take the place of the real list
    // only when it is complete; on failure the old list stays.
    if (!archive.openWrite(temp) || !archive.close()) {
        KFiles::removeFile(temp);
        return false;
    }
    return KFiles::renameFile(temp, path);
}
