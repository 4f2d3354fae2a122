// Feeds arbitrary bytes to the data-store reader as a store file that "store_to_obj" loads.
#include "FuzzScriptScene.h"
#include "FuzzSupport.h"
#include "Script/Objects/HoScriptObject.h"
#include "Script/Objects/XMLDataStore.h"
#include "Script/Runtime/HoScriptContext.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    fuzz::FuzzScriptScene scene;
    HoScriptContext context(nullptr, &scene);
    XMLDataStore store("fuzz", "fuzz");
    if (store.loadText(fuzz::text(data, size), 1)) {
        HoScriptObject* object = context.findOrCreateObject("fuzz");
        object->readFromStore(store, 0);
        object->dumpLines();
        object->reset();
    }
    return 0;
}
