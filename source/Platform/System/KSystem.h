#pragma once

#include <string>
#include <string_view>

// Folders, sleeping and message boxes of the platform.
class KSystem {
public:
    // $XDG_DATA_HOME (default ~/.local/share) / company / safe name, created when missing.
    // Empty when a name is refused or the folder cannot be made.
    static std::string makeStateFolder(const std::string& company, const std::string& safeName);
    // The folder the last successful makeStateFolder gave; empty before.
    static std::string stateFolder();
    // The XDG documents folder (default ~/Documents); not created here.
    static std::string getDocumentsFolder();
    // Changes whenever the state folder is made again or the documents folder's sources change
    // (its variables, HOME, the user-dirs file): what is kept from the folders is valid while it
    // stays the same. Allocates nothing while the folders are unchanged.
    static unsigned foldersVersion();
    static std::string getHomeFolder();

    // A name that is to become one component of a file path: not empty, no separator, not "."
    // or "..", no control character.
    static bool isSafeFileName(std::string_view name);

    // 0 gives the rest of the time slice to other threads.
    static void sleep(int milliseconds);

    // Without a display (offscreen or dummy video) the message becomes a log line.
    static bool isHeadless();
    static void showMessageBox(const std::string& title, const std::string& text);
};
