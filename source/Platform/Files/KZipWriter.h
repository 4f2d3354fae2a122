#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

struct KZipMemoryStream;

// Builds a ZIP archive in memory, entry by entry (minizip over a memory stream), and writes it
// whole through KSafeFile, so a failed write leaves an older file as it was. Save files hold one
// deflated entry (writeSingleEntry); the pack tool adds a folder's files, optionally encrypted.
class KZipWriter {
public:
    struct EntryOptions {
        bool deflate = true;
        // Stores the entry instead when deflating does not make it smaller.
        bool storeWhenLarger = false;
        // Traditional PKWARE encryption when not empty.
        std::string password;
        // The entry's change time; 0 means now.
        std::time_t modified = 0;
    };

    KZipWriter();
    KZipWriter(const KZipWriter&) = delete;
    KZipWriter& operator=(const KZipWriter&) = delete;
    ~KZipWriter();

    // False (logged) when the entry cannot be added; the archive is then unusable.
    bool add(const std::string& name, std::string_view data, const EntryOptions& options);
    // Ends the archive and writes it to path through a temporary sibling. False (logged) when
    // any step failed: the file at path is then untouched.
    bool save(const std::string& path);

    // A ZIP file at path holding only name, deflated.
    static bool writeSingleEntry(const std::string& path, const std::string& name, std::string_view data);

private:
    std::unique_ptr<KZipMemoryStream> stream_; // the bytes written so far
    void* zip_ = nullptr;            // minizip's writer; null once closed or when it could not start
    bool failed_ = false;
};
