#pragma once

#include <functional>
#include <string>

namespace spine {

class AtlasPage;

// The runtime reads no files and makes no textures itself: the program hands it these hooks.
// They are process-wide and set once at start-up, before any atlas or skeleton is loaded.
struct Hooks {
    // Reads a whole file into `contents`; false when it cannot be read.
    std::function<bool(const std::string& path, std::string& contents)> readFile;
    // Gives a page its texture (page.rendererObject) from the image path; may leave it null.
    std::function<void(AtlasPage& page, const std::string& path)> createPageTexture;
    // Called for every page when its atlas is destroyed.
    std::function<void(AtlasPage& page)> disposePageTexture;
};

// The installed hooks. Without a file hook files are read from disk; without texture hooks
// pages keep a null renderer object.
void setHooks(Hooks hooks);
const Hooks& hooks();

bool readFile(const std::string& path, std::string& contents);

} // namespace spine
