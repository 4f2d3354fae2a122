#pragma once

#include "Core/Base/Names/ENameTable.h"

// The game's name table: one per process, shared by the application, every engine and the
// content-change thread, so interned pointers stay canonical across engine restarts. The
// well-known names are registered when it is made, before any file is read.
ENameTable& gameNames();
