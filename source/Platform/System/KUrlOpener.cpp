/*
 * Lets only web addresses through, then gives them to the installed handler or, without one, to
 * SDL. The handler is shared by the process and guarded by a mutex.
 */
#include "Platform/System/KUrlOpener.h"

#include "Platform/System/KLog.h"

#include <SDL.h>

#include <cctype>
#include <mutex>

namespace {

std::mutex& handlerLock() {
    static std::mutex lock;
    return lock;
}

std::function<void(const std::string&)>& handler() {
    static std::function<void(const std::string&)> h;
    return h;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    // Only text is lowered, so prefix must be given in lower case.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

} // namespace

bool KUrlOpener::isWebAddress(std::string_view url) {
    return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
}

bool KUrlOpener::open(const std::string& url) {
    if (!isWebAddress(url)) {
        KLog::print("Link refused (not an http or https address): %s", url.c_str());
        return false;
    }
    {
        // The handler runs with the lock held, so once setHandler returns the old one is no longer
        // running. A handler must not call open with a web address, or setHandler: either would
        // lock the same mutex again.
        std::lock_guard guard(handlerLock());
        if (handler()) {
            handler()(url);
            return true;
        }
    }
    // SDL hands the address to xdg-open as a single argument (fork and exec, no shell).
    if (SDL_OpenURL(url.c_str()) != 0) {
        KLog::print("Link could not be opened: %s (%s)", url.c_str(), SDL_GetError());
        return false;
    }
    return true;
}

void KUrlOpener::setHandler(std::function<void(const std::string&)> h) {
    std::lock_guard guard(handlerLock());
    handler() = std::move(h);
}
