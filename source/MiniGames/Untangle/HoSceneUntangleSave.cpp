// Untangle strings in saves, by their pins' element names, after the scene's own state.
#include "MiniGames/Untangle/HoSceneUntangle.h"

#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoXmlArchive.h"
#include "SceneObjects/Element/ESceneElement.h"

// Writes and reads the strings as pairs of pin names, in binary and in XML, each time after the
// base scene's own part. Binary data is a count followed by two names for each string, while XML
// has one child node for each string. Reading turns the names back into pins with findElement and
// hands them to addString, so the elements must exist by then. If the scene's binary part fails,
// the strings are not touched.
bool HoSceneUntangle::serializeBinary(HoBinaryArchive& archive) {
    return HoScene::serializeBinary(archive) && serializeStrings(archive);
}

bool HoSceneUntangle::serializeStrings(HoBinaryArchive& archive) {
    return archive.isWriting() ? writeBinary(archive) : readBinary(archive);
}

bool HoSceneUntangle::writeBinary(HoBinaryArchive& archive) {
    // A string that lost a pin cannot be named again: it is left out.
    int32_t count = 0;
    // The test must match the skip in the loop below, because the reader takes exactly this many
    // pairs. Five strings with one missing a pin give a count of 4 and then 8 names.
    for (const auto& string : strings_)
        count += string->start && string->end ? 1 : 0;
    if (!archive.transferInt(count))
        return false;
    for (const auto& string : strings_) {
        if (!string->start || !string->end)
            continue;
        const char* start = string->start->name;
        const char* end = string->end->name;
        if (!archive.transferString(start) || !archive.transferString(end))
            return false;
    }
    return true;
}

bool HoSceneUntangle::readBinary(HoBinaryArchive& archive) {
    int32_t count = 0;
    if (!archive.transferInt(count))
        return false;
    // Each string is two records, so a count larger than the file ends at its end.
    for (int32_t i = 0; i < count; ++i) {
        const char* start = nullptr;
        const char* end = nullptr;
        if (!archive.transferString(start) || !archive.transferString(end))
            return false;
        // A null name becomes a null pin, and both names are read before this call, so the next
        // pair stays aligned.
        addString(start ? findElement(start) : nullptr, end ? findElement(end) : nullptr);
    }
    return true;
}

bool HoSceneUntangle::serializeXml(HoXmlArchive& archive) {
    // The result is kept instead of returned at once, so the strings are handled even when the
    // scene part reports false.
    const bool sceneRead = HoScene::serializeXml(archive);
    pugi::xml_node node = archive.currentNode();
    if (!node)
        return false;
    if (archive.isWriting()) {
        pugi::xml_node list = node.append_child("MG_UNTANGLE");
        for (const auto& string : strings_) {
            if (!string->start || !string->end)
                continue;
            pugi::xml_node saved = list.append_child("UntangleElement");
            saved.append_attribute("StartElement") = string->start->name;
            saved.append_attribute("StopElement") = string->end->name;
        }
        return sceneRead;
    }
    // Without the list node pugixml yields an empty node, whose children() has nothing to walk.
    for (pugi::xml_node saved : node.child("MG_UNTANGLE").children()) {
        const pugi::xml_attribute start = saved.attribute("StartElement");
        const pugi::xml_attribute end = saved.attribute("StopElement");
        if (start && end)
            addString(findElement(start.value()), findElement(end.value()));
    }
    return sceneRead;
}
