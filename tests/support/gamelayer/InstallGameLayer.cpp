// Linked into test programs that start the engine: the program's entry installs the game layer,
// and so do these tests, before any test runs.
#include "Game/GameLayer.h"

namespace {
const bool installed = [] {
    installGameLayer();
    return true;
}();
}
