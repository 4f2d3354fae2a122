// The profile list as the game reads it. The first byte chooses the form: bit 1 set, the rest is
// the XML list document ("data.xml" of profiles/global.sav); otherwise the rest is the binary
// list file, taken as SaveFuzzResolver.h says (bit 0 set: the file itself; clear: records).
#include "../SaveFuzzResolver.h"
#include "Core/Saves/HoSaveDocument.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Core/Saves/HoXmlCurrentNode.h"
#include "Game/Content/Saves/HoProfileList.h"
#include "Game/Content/Saves/HoProfileVariables.h"
#include "Platform/System/KLog.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KLog::setEcho(false);
    if (size == 0)
        return 0;
    PoolSaveResolver resolver;
    HoProfileVariables stores[HoProfileList::kProfiles + 1];
    EValue index;
    HoProfileList list(stores, &index);
    if (data[0] & 2) {
        HoXmlArchive archive(&resolver);
        archive.load("/nonexistent", false); // reading mode, nothing loaded
        if (!parseSaveDocument(archive.globalDocument(),
                               std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), "fuzz input"))
            return 0;
        HoXmlCurrentNode top(archive, archive.globalDocument());
        list.serializeXml(archive);
    } else {
        std::string file = saveFileFromInput(data, size);
        list.readBinaryBytes(std::move(file), &resolver);
    }
    // What was read is used as the game uses it: written again.
    HoBinaryArchive writer(&resolver);
    writer.beginWrite();
    list.serializeBinary(writer);
    return 0;
}
