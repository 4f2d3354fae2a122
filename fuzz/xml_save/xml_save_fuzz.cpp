// A save document ("data.xml" of a .sav file) as the game reads it: every element is taken in
// turn as the node a saved class reads from, with each typed transfer, a value and an array.
#include "Core/Saves/HoSaveDocument.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Platform/System/KLog.h"
#include "../SaveFuzzResolver.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void readEverything(HoXmlArchive& archive) {
    uint8_t byte = 0;
    float number = 0;
    bool flag = false;
    int32_t integer = 0;
    int64_t time = 0;
    const char* text = nullptr;
    ESceneElement* element = nullptr;
    HoScene* scene = nullptr;
    HoScriptSignal* signal = nullptr;
    EValue value;
    EValue* optional = nullptr;
    EValueArray array;
    archive.transferChar(byte);
    archive.transferFloat(number);
    archive.transferBool(flag);
    archive.transferInt(integer);
    archive.transferTime(time);
    archive.transferString(text);
    archive.transferElementRef(element);
    archive.transferSceneRef(scene);
    archive.transferSignalRef(signal);
    archive.transferValue(value);
    archive.transferOptionalValue(optional, "var");
    archive.serializeVariable("name", value);
    archive.transferValueArray(array);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KLog::setEcho(false);
    PoolSaveResolver resolver;
    HoXmlArchive archive(&resolver);
    archive.load("/nonexistent", false); // reading mode, nothing loaded
    if (!parseSaveDocument(archive.globalDocument(),
                           std::string_view(reinterpret_cast<const char*>(data), size), "fuzz input"))
        return 0;
    // Nodes in document order, at most a bounded number of them.
    int visited = 0;
    pugi::xml_node node = archive.globalDocument().first_child();
    while (node && visited++ < 2000) {
        archive.setCurrentNode(node);
        readEverything(archive);
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling())
            node = node.parent();
        if (node)
            node = node.next_sibling();
    }
    return 0;
}
