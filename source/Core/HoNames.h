#pragma once

#include "Core/ENameTable.h"

// The game's name table: one per process, shared by every engine and by the content-change
// thread, so interned pointers stay canonical across engine restarts.
ENameTable& gameNames();
