#pragma once

#include <string>

// The save files that a running writer thread holds and has not yet written, counted by path
// for the whole program. A reader of a save file waits until none is held for it, so a content
// set never reads an older file than the last one another set (or its own writer) was given:
// the profile list that the menu has just saved, read by the set the menu builds next. Any
// thread. A writer holds only what its running thread will write, so a wait always ends.
namespace HoPendingSaves {

// A job for path entered a running writer's queue.
void hold(const std::string& path);
// That job was written (or failed, leaving the old file whole).
void release(const std::string& path);
// Returns once no job for path is held.
void waitFor(const std::string& path);
// Returns once no job is held for a path that begins with prefix: a save's file, or every
// document of its folder, written before the save is deleted.
void waitForPrefix(const std::string& prefix);

} // namespace HoPendingSaves
