/*
 * Keeps the one process-wide set of hooks and sends file reads through it, or to the disk when no
 * file hook is set.
 */
#include "Platform/Spine/Hooks.h"

#include <fstream>
#include <iterator>

namespace spine {

namespace {

Hooks& installed() {
    // Built on the first call, so it is ready even during static initialisation.
    static Hooks instance;
    return instance;
}

bool readDiskFile(const std::string& path, std::string& contents) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

void setHooks(Hooks hooks) { installed() = std::move(hooks); }

const Hooks& hooks() { return installed(); }

bool readFile(const std::string& path, std::string& contents) {
    const Hooks& h = installed();
    // The hook's answer is final: a failure there does not fall back to disk.
    if (h.readFile)
        return h.readFile(path, contents);
    return readDiskFile(path, contents);
}

} // namespace spine
