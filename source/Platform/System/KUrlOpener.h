#pragma once

#include <functional>
#include <string>
#include <string_view>

// Opens web addresses in the desktop's browser. Only http and https addresses are opened; the
// address goes to the desktop's URL opener as one argument, never through a shell.
class KUrlOpener {
public:
    static bool isWebAddress(std::string_view url);
    // False, with a log line, for an address refused or one the desktop could not open.
    static bool open(const std::string& url);
    // Test hook: addresses that pass the check go here instead of the desktop (null: desktop).
    static void setHandler(std::function<void(const std::string&)> handler);
};
