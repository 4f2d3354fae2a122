// pack: packs a folder into a ZIP data archive, optionally encrypted with the traditional ZIP
// encryption. The password is never given on the command line (other users could read it
// there): it comes from an environment variable or from the first line of a file.
//
//   pack [--store] [--password-env NAME | --password-file FILE] FOLDER ARCHIVE

#include "Platform/System/KUsage.h"
#include "Platform/Files/KSafeFile.h"
#include "Platform/Files/KZipWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Filled by parse() and then only read. An empty password stands for no encryption, which is why
// parse() refuses an empty one when a password option is given.
struct Options {
    fs::path folder;
    fs::path archive;
    std::string password;
    bool store = false;
};

// A time that can't be read gives 0 instead of stopping the packing.
std::time_t modifiedTime(const fs::path& path) {
    std::error_code error;
    auto written = fs::last_write_time(path, error);
    return error ? 0 : std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
}

// Reads the whole file into memory before adding it. Prints its own message on failure, so main
// only has to report that the archive wasn't written.
bool addEntry(KZipWriter& zip, const Options& options, const fs::path& path, const std::string& name) {
    std::string data;
    if (!KSafeFile::read(path.string(), data)) {
        std::fprintf(stderr, "pack: cannot read %s\n", path.c_str());
        return false;
    }
    KZipWriter::EntryOptions entry;
    entry.deflate = !options.store;
    entry.storeWhenLarger = true;
    entry.password = options.password;
    entry.modified = modifiedTime(path);
    if (zip.add(name, data, entry))
        return true;
    std::fprintf(stderr, "pack: cannot write %s\n", name.c_str());
    return false;
}

// False means main shows the usage, after any more specific message printed here. If both password
// options appear, the later one wins.
bool parse(int argc, char** argv, Options& options) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--store") {
            options.store = true;
        } else if (arg == "--password-env" && i + 1 < argc) {
            const char* value = std::getenv(argv[++i]);
            if (!value || !*value) {
                std::fprintf(stderr, "pack: the environment variable %s is not set\n", argv[i]);
                return false;
            }
            options.password = value;
        } else if (arg == "--password-file" && i + 1 < argc) {
            std::ifstream in(argv[++i]);
            // An unopened file fails in getline as well. Only the line break is removed; trailing
            // spaces belong to the password.
            if (!std::getline(in, options.password) || options.password.empty()) {
                std::fprintf(stderr, "pack: no password in %s\n", argv[i]);
                return false;
            }
        } else if (!arg.empty() && arg[0] == '-') {
            // Also reached by a password option that is last and lacks its value. A folder whose
            // name starts with a dash has to be given as "./-name".
            return false;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2)
        return false;
    options.folder = positional[0];
    options.archive = positional[1];
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const KUsage usage{"usage: pack [--store] [--password-env NAME | --password-file FILE] FOLDER ARCHIVE"};
    if (usage.asked(argc, argv))
        return 0;
    Options options;
    if (!parse(argc, argv, options))
        return usage.fail();
    std::error_code error;
    if (!fs::is_directory(options.folder, error)) {
        std::fprintf(stderr, "pack: %s is not a folder\n", options.folder.c_str());
        return 1;
    }
    // The archive may lie inside the folder and must not pack itself. Both sides are made
    // canonical so different spellings of one path compare equal; the weak form also accepts an
    // archive that doesn't exist yet.
    fs::path archiveAbsolute = fs::weakly_canonical(options.archive, error);
    std::vector<fs::path> files;
    // Unreadable folders are reported and packing stops, rather than an exception ending the tool.
    fs::recursive_directory_iterator walk(options.folder, error), end;
    for (; !error && walk != end; walk.increment(error))
        if (walk->is_regular_file(error) && fs::weakly_canonical(walk->path(), error) != archiveAbsolute)
            files.push_back(walk->path());
    // A failed step ends the walk with error set, so this tells a broken walk from a finished one.
    if (error) {
        std::fprintf(stderr, "pack: cannot read %s: %s\n", options.folder.c_str(), error.message().c_str());
        return 1;
    }
    // Directory order is unspecified; sorting gives the same tree the same entry order.
    std::sort(files.begin(), files.end());

    KZipWriter zip;
    bool ok = true;
    // After the first failure the && skips the remaining files, and save() below is then never
    // called. Names are relative with forward slashes, as ZIP wants: data/a/b.png packed from data
    // becomes a/b.png.
    for (const fs::path& file : files)
        ok = ok && addEntry(zip, options, file, fs::relative(file, options.folder).generic_string());
    if (!ok || !zip.save(options.archive.string())) {
        std::fprintf(stderr, "pack: %s not written\n", options.archive.c_str());
        return 1;
    }
    std::printf("pack: %zu files into %s%s\n", files.size(), options.archive.c_str(),
                options.password.empty() ? "" : " (encrypted)");
    return 0;
}
