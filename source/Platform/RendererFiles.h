#pragma once

#include <string>
#include <vector>

// Reads a data file for the renderer (images, shader programs). Data names use "/" or "\\" and
// may not leave the program's folder; failures are logged.
bool readRendererFile(const std::string& name, std::vector<unsigned char>& out);
