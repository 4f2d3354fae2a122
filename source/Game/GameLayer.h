#pragma once

// Installs what the game flow offers the layers below it (the content-set factory, later the
// script command tables). Called once by the program before the game starts; idempotent.
void installGameLayer();
