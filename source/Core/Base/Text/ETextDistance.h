#pragma once

#include <string>
#include <string_view>

// How far apart two names are, for "did you mean" hints: the fewest single-character
// insertions, deletions, changes or swaps of two neighbours that turn one into the other,
// ASCII case ignored.
int textDistance(std::string_view a, std::string_view b);

// Whether candidate is close enough to typed to be offered as what was meant: a slip or two,
// never more than a third of the typed name.
bool closeMisspelling(std::string_view typed, std::string_view candidate);

// The closest of the candidates offered that is a close misspelling of typed (the first of
// equals); empty when none is.
class ENearestName {
public:
    explicit ENearestName(std::string_view typed) : typed_(typed) {}
    void offer(std::string_view candidate);
    std::string_view best() const { return best_; }
    // "; did you mean <best>?" for an author's report; empty when there is no best.
    std::string suggestion() const;

private:
    std::string_view typed_;
    std::string_view best_;
    int distance_ = 0;
};
