// pack: packs a folder into a ZIP data archive, optionally encrypted with the traditional ZIP
// encryption. The password is never given on the command line (other users could read it
// there): it comes from an environment variable or from the first line of a file.
//
//   pack [--store] [--password-env NAME | --password-file FILE] FOLDER ARCHIVE

#include "Platform/Files/KZipCipher.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <minizip/zip.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

struct Options {
    fs::path folder;
    fs::path archive;
    std::string password;
    bool store = false;
};

int usage() {
    std::fprintf(stderr, "usage: pack [--store] [--password-env NAME | --password-file FILE] FOLDER ARCHIVE\n");
    return 2;
}

bool readFile(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream out;
    out << in.rdbuf();
    bytes = out.str();
    return static_cast<bool>(in) || in.eof();
}

// Raw deflate (no zlib header), as ZIP stores it; empty when it does not shrink the data.
std::string deflateRaw(const std::string& data) {
    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    std::string out(deflateBound(&zs, data.size()), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    int status = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    if (status != Z_STREAM_END || out.size() >= data.size())
        return {};
    return out;
}

zip_fileinfo fileInfo(const fs::path& path) {
    zip_fileinfo info{};
    std::error_code error;
    auto written = fs::last_write_time(path, error);
    std::time_t seconds = error ? std::time(nullptr)
                                : std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
    std::tm local{};
    localtime_r(&seconds, &local);
    info.tmz_date = {static_cast<uInt>(local.tm_sec), static_cast<uInt>(local.tm_min), static_cast<uInt>(local.tm_hour),
                     static_cast<uInt>(local.tm_mday), static_cast<uInt>(local.tm_mon), static_cast<uInt>(local.tm_year + 1900)};
    return info;
}

bool addEntry(zipFile zip, const Options& options, const fs::path& path, const std::string& name) {
    std::string data;
    if (!readFile(path, data)) {
        std::fprintf(stderr, "pack: cannot read %s\n", path.c_str());
        return false;
    }
    uLong crc = crc32_z(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.data()), data.size());
    std::string stored = options.store ? std::string() : deflateRaw(data);
    int method = stored.empty() ? 0 : Z_DEFLATED;
    if (stored.empty())
        stored = data;

    bool encrypted = !options.password.empty();
    if (encrypted) {
        // Ten random bytes, then the top two bytes of the CRC (the last one is the check byte).
        std::string header(KZipCipher::kHeaderSize, '\0');
        std::random_device random;
        for (size_t i = 0; i + 2 < header.size(); ++i)
            header[i] = static_cast<char>(random() & 0xff);
        header[10] = static_cast<char>((crc >> 16) & 0xff);
        header[11] = static_cast<char>((crc >> 24) & 0xff);
        stored = header + stored;
        KZipCipher cipher(options.password);
        cipher.encode(reinterpret_cast<unsigned char*>(stored.data()), stored.size());
    }

    zip_fileinfo info = fileInfo(path);
    bool large = data.size() >= 0xffffffffu || stored.size() >= 0xffffffffu;
    int status = zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                         Z_BEST_COMPRESSION, 1, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0,
                                         0, encrypted ? 1 : 0, large ? 1 : 0);
    for (size_t done = 0; status == ZIP_OK && done < stored.size();) {
        unsigned chunk = static_cast<unsigned>(std::min<size_t>(stored.size() - done, 1u << 30));
        status = zipWriteInFileInZip(zip, stored.data() + done, chunk);
        done += chunk;
    }
    if (status == ZIP_OK)
        status = zipCloseFileInZipRaw64(zip, data.size(), crc);
    if (status != ZIP_OK)
        std::fprintf(stderr, "pack: cannot write %s\n", name.c_str());
    return status == ZIP_OK;
}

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
            if (!std::getline(in, options.password) || options.password.empty()) {
                std::fprintf(stderr, "pack: no password in %s\n", argv[i]);
                return false;
            }
        } else if (!arg.empty() && arg[0] == '-') {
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
    Options options;
    if (!parse(argc, argv, options))
        return usage();
    std::error_code error;
    if (!fs::is_directory(options.folder, error)) {
        std::fprintf(stderr, "pack: %s is not a folder\n", options.folder.c_str());
        return 1;
    }
    fs::path archiveAbsolute = fs::weakly_canonical(options.archive, error);
    std::vector<fs::path> files;
    // Unreadable folders are reported and packing stops, rather than an exception ending the tool.
    fs::recursive_directory_iterator walk(options.folder, error), end;
    for (; !error && walk != end; walk.increment(error))
        if (walk->is_regular_file(error) && fs::weakly_canonical(walk->path(), error) != archiveAbsolute)
            files.push_back(walk->path());
    if (error) {
        std::fprintf(stderr, "pack: cannot read %s: %s\n", options.folder.c_str(), error.message().c_str());
        return 1;
    }
    std::sort(files.begin(), files.end());

    fs::path temporary = options.archive;
    temporary += ".part";
    zipFile zip = zipOpen64(temporary.c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
        std::fprintf(stderr, "pack: cannot create %s\n", options.archive.c_str());
        return 1;
    }
    bool ok = true;
    for (const fs::path& file : files)
        ok = ok && addEntry(zip, options, file, fs::relative(file, options.folder).generic_string());
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    if (ok)
        fs::rename(temporary, options.archive, error);
    if (!ok || error) {
        fs::remove(temporary, error);
        std::fprintf(stderr, "pack: %s not written\n", options.archive.c_str());
        return 1;
    }
    std::printf("pack: %zu files into %s%s\n", files.size(), options.archive.c_str(),
                options.password.empty() ? "" : " (encrypted)");
    return 0;
}
