#pragma once

#include <string>
#include <string_view>

// The file "include name" reads when written in the file at includingPath (empty when no file
// is open, as in a generated text): a name with '/' is taken from data/, a name without '.' (or
// with no file open) is data/scripts/<name>.script, and any other name is beside the including
// file. The loader and the whole-game checks both read includes through it.
std::string includePath(std::string_view name, std::string_view includingPath);
