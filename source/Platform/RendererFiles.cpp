/*
 * Loads a whole data file into memory after checking its name. The output is cleared first, so a
 * refused or unopened file leaves it empty.
 */
#include "Platform/RendererFiles.h"

#include "Platform/KLog.h"

#include <algorithm>
#include <fstream>
#include <iterator>

bool readRendererFile(const std::string& name, std::vector<unsigned char>& out) {
    out.clear();
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    bool escapes = path.empty() || path.front() == '/';
    // Tests each part between slashes: "a/../b" is refused at its second part, while "a/..b"
    // passes because the whole part must equal "..".
    for (size_t start = 0; start <= path.size() && !escapes;) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        escapes = path.compare(start, end - start, "..") == 0;
        start = end + 1;
    }
    if (escapes) {
        KLog::print("File: refused data name %s", name.c_str());
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        KLog::print("File: cannot open %s", name.c_str());
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}
