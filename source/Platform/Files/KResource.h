#pragma once

#include "Platform/Files/KResourceArchive.h"
#include "Platform/Files/KResourceFile.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The file layer: every game file is read through it. It looks into the mounted archives in
// mount order, then into the program's folder, so an archive entry hides a disk file of the
// same name and an earlier archive hides a later one.
//
// Names are data names ("data/game.cfg" or "data\game.cfg") or full paths under the program's
// folder (see KDataPath); a name that would leave the folder is refused with a log line.
// Names match without regard to ASCII case, in archives and in the folder alike; a file whose
// name matches exactly always wins over one that differs only in case.
// Mounting happens on one thread; opening, reading and file information are safe from any.
class KResource {
public:
    static constexpr int kOk = 0;
    static constexpr int kFileNotFound = 1003;
    static constexpr int kArchiveMissing = 1004;

    // The program's folder; by default the current folder at the first call. Setting it
    // also brings the folder archive back after dropEverything.
    static void setBaseFolder(const std::string& folder);
    static std::string baseFolder();
    static std::string fullPath(std::string_view name);

    // Mounts a ZIP or TAR archive at the end of the list: kOk, or kArchiveMissing (logged)
    // when it is neither. The password opens encrypted ZIP entries (empty: none).
    static int addArchive(const std::string& path, const std::string& password = std::string());
    // Drops the mounted archives; the program's folder stays.
    static void dropArchives();
    // Drops the archives and the program's folder (shut-down).
    static void dropEverything();
    static std::vector<std::string> mountedArchives();

    // An open file, or null with *error = kFileNotFound.
    static std::unique_ptr<KResourceFile> open(std::string_view name, int* error = nullptr);
    // Size and change stamp of the file that open would give; false when there is none.
    static bool fileInfo(std::string_view name, KFileInfo& info);
    static bool exists(std::string_view name);
    // The whole file; false (bytes untouched) when it cannot be opened or read completely.
    static bool loadFile(std::string_view name, std::string& bytes);
    // As loadFile, for a text file: a UTF-8 byte-order mark at its start is left out.
    static bool loadText(std::string_view name, std::string& text);
    // Some editors start a text file with a UTF-8 byte-order mark, which no reader of the
    // engine's text expects: its length at the start of bytes (3), or 0 when there is none.
    static size_t byteOrderMarkLength(std::string_view bytes);

    // The data archives' password, from the environment variable HO_ARCHIVE_PASSWORD
    // (unset: no password).
    static std::string archivePassword();
};
