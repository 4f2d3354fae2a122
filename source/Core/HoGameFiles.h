#pragma once

#include <string>

// Reads a data file of the game whole, as the file layer finds it; false when it cannot.
bool readGameFile(const char* name, std::string& contents);
