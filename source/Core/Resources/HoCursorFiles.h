#pragma once

#include "Platform/System/KCursor.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

// The game's cursor files, each decoded the first time a content set asks for it and kept for
// the engine's life: every set shows the same files, and looking for them again (most games
// leave most pointer shapes out) was a good share of building a set. Any thread; the system
// cursors are made on the main thread.
class HoCursorFiles {
public:
    // The cursor of that data name; null when the file is missing or holds no picture (the miss
    // is kept too). Borrowed: it lives as long as this.
    KCursor* find(const std::string& name);

private:
    std::mutex lock_;
    std::unordered_map<std::string, std::unique_ptr<KCursor>> decoded_;
};
