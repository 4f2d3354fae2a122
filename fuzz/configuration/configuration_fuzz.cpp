// A key=value configuration file, then a look-up of its first key and the look at its lines
// written with blanks, as game.cfg gets.
#include "FuzzSupport.h"

#include "Core/Resources/HoAuthorReport.h"
#include "Core/Resources/HoConfiguration.h"
#include "Core/Resources/HoConfigurationBlanks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    HoAuthorReport::reset();
    HoConfiguration configuration;
    configuration.parse(fuzz::text(data, size));
    if (configuration.values.count() > 0)
        configuration.getText(configuration.values[0]->name(), "");
    tellBlanksAroundEquals(configuration);
    return 0;
}
