#pragma once

#include <cstddef>
#include <utility>

// Under AddressSanitizer a container that adopts this moves its storage at every insertion and
// removal, not only when a growth step needs room. A loop that keeps a pointer, reference or
// iterator into it across a call that changed it (script run from a callback that adds to or
// removes from the list being walked) then reads freed memory on the first run that makes the
// change, and the sanitizer stops there with both stacks; without it the fault shows only on the
// run whose list happens to be at a growth step. An index walk that reads again at each step
// never notices. Compiled out in every other build.
//
// Room asked for beforehand (reserve) stays put while it lasts: a holder may count on it. Past
// kMovesOnChangeUpTo items the storage moves only when it grows, so that long lists (script
// arrays, pools) do not cost a copy per change.
#if defined(__SANITIZE_ADDRESS__)
#define HO_MOVES_ON_CHANGE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HO_MOVES_ON_CHANGE 1
#endif
#endif

#ifdef HO_MOVES_ON_CHANGE
inline constexpr bool kMovesOnChange = true;
#else
inline constexpr bool kMovesOnChange = false;
#endif
inline constexpr std::size_t kMovesOnChangeUpTo = 4096;

// For a std::vector-like container: call after each insertion or removal. An emptied list
// moves too (as an EArray does): a walk may still hold a pointer into what the last item left.
template <class Vector>
void moveOnChange(Vector& list) {
    if constexpr (kMovesOnChange) {
        if (list.capacity() == 0 || list.capacity() > kMovesOnChangeUpTo)
            return;
        Vector moved;
        moved.reserve(list.capacity());
        for (auto& item : list)
            moved.push_back(std::move(item));
        list.swap(moved);
    }
}
