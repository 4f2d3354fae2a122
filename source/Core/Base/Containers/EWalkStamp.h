#pragma once

// A walk stamp (CONTRIBUTING.md "Pointers into a scene"): a walk over a list of pointers whose
// steps run script that may append, really remove or reorder entries. Each entry reached takes
// the walk's number (stampOf gives the entry's stamp field) before its step; when the entry at
// the walk's index is no longer the one just stepped, the walk goes on from the first entry
// without the number. So every entry listed when the walk began is stepped once, and one
// listed meanwhile with another number is stepped in the same walk (one listed with this
// number waits for the next). The list is read again at each step; the walk holds nothing of it.
template <class List, class Stamp, class StampOf, class Step>
void walkEachOnce(const List& list, Stamp walk, StampOf stampOf, Step step) {
    for (int i = 0; i < list.count();) {
        auto* entry = list[i];
        auto& stamp = stampOf(*entry);
        if (stamp == walk) {
            ++i;
            continue;
        }
        stamp = walk;
        step(*entry);
        i = i < list.count() && list[i] == entry ? i + 1 : 0;
    }
}
