/*
 * Finds how many edits lie between two names and picks the nearest of several. offer passes a
 * candidate through closeMisspelling, then keeps it only if strictly nearer than the one held.
 * Names are kept as views, so their characters must outlive the ENearestName.
 */
#include "Core/Base/Text/ETextDistance.h"

#include <algorithm>
#include <vector>

namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

int textDistance(std::string_view a, std::string_view b) {
    // Three rows of the table: two back for the swap of neighbours.
    const size_t width = b.size() + 1;
    std::vector<int> before(width), previous(width), current(width);
    // Row 0: an empty prefix of a needs j insertions to become j characters of b.
    for (size_t j = 0; j < width; ++j)
        previous[j] = int(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = int(i);
        for (size_t j = 1; j < width; ++j) {
            const bool same = lowerAscii(a[i - 1]) == lowerAscii(b[j - 1]);
            int best = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
            // From "ab" to "ba" the three ways above give 2, while before[0] + 1 gives 1.
            if (i > 1 && j > 1 && lowerAscii(a[i - 1]) == lowerAscii(b[j - 2]) &&
                lowerAscii(a[i - 2]) == lowerAscii(b[j - 1]))
                best = std::min(best, before[j - 2] + 1);
            current[j] = best;
        }
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return previous[b.size()];
}

bool closeMisspelling(std::string_view typed, std::string_view candidate) {
    const int distance = textDistance(typed, candidate);
    // Five typed characters allow one slip (3 <= 5) but not two (6 > 5).
    return distance <= 2 && distance * 3 <= int(typed.size());
}

void ENearestName::offer(std::string_view candidate) {
    if (!closeMisspelling(typed_, candidate))
        return;
    const int distance = textDistance(typed_, candidate);
    if (best_.empty() || distance < distance_) {
        best_ = candidate;
        distance_ = distance;
    }
}

std::string ENearestName::suggestion() const {
    return best_.empty() ? std::string() : "; did you mean " + std::string(best_) + "?";
}
