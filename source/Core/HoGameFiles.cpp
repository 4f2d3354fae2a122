/*
 * Reads in binary mode, so line endings and zero bytes arrive unchanged.
 */
#include "Core/HoGameFiles.h"

#include <fstream>
#include <sstream>

bool readGameFile(const char* name, std::string& contents) {
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream out;
    out << in.rdbuf();
    contents = out.str();
    return true;
}
