// A key=value configuration file, then a look-up of its first key.
#include "FuzzSupport.h"

#include "Core/Resources/HoConfiguration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    HoConfiguration configuration;
    configuration.parse(fuzz::text(data, size));
    if (configuration.values.count() > 0)
        configuration.getText(configuration.values[0]->name(), "");
    return 0;
}
