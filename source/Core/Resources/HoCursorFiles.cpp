/*
 * Looks up and decodes under one lock, so two threads asking for the same name decode it once.
 */
#include "Core/Resources/HoCursorFiles.h"

#include "Platform/Files/KResource.h"

KCursor* HoCursorFiles::find(const std::string& name) {
    std::lock_guard guard(lock_);
    auto found = decoded_.find(name);
    if (found == decoded_.end())
        found = decoded_.emplace(name, KResource::exists(name) ? KCursor::decode(name) : nullptr).first;
    return found->second.get();
}
