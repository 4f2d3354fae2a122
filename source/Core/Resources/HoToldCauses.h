#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

// What one holder has told the log: a cause that stands tick after tick (an element a draw looks
// for in vain, a board setting out of range) is told once, and again only after forget, when
// what it depends on changed (its scene was cleared or reloaded, its game's settings applied
// again). The engine-wide set of HoAuthorReport is one of these; each scene has its own.
// Not locked: a holder uses its set on one thread at a time.
class HoToldCauses {
public:
    // True the first time cause comes since the last forget: the caller tells it now.
    bool first(std::string_view cause);
    bool told(std::string_view cause) const;
    // text as it is, the first time it comes.
    void log(std::string_view text);
    // "Error in <file>, line <line>: <message>" (HoAuthorReport::errorText), the first time.
    void report(const std::string& file, int line, const std::string& message);
    void forget() { causes_.clear(); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_set<std::string, Hash, std::equal_to<>> causes_;
};
