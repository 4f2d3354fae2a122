#pragma once

#include <string_view>

// How far apart two names are, for "did you mean" hints: the fewest single-character
// insertions, deletions, changes or swaps of two neighbours that turn one into the other,
// ASCII case ignored.
int textDistance(std::string_view a, std::string_view b);

// Whether candidate is close enough to typed to be offered as what was meant: a slip or two,
// never more than a third of the typed name.
bool closeMisspelling(std::string_view typed, std::string_view candidate);
