/*
 * Hands out MP4 decoders made by a separate shared library that sits beside the one holding this
 * code. The first call to open loads that library and looks up its factory function; the outcome,
 * good or bad, is kept for the life of the process.
 */
#include "Platform/Video/KFFmpegLibrary.h"

#include "Platform/System/KLog.h"
#include "Platform/Video/KVideoDecoder.h"

#include <dlfcn.h>

#include <string>

namespace {

using OpenDecoder = KVideoDecoder* (*)(KVideoDataSource&, std::string&);

// The library's path: the folder this code was loaded from.
std::string libraryPath() {
    Dl_info self{};
    // dladdr on a function of this file names the library holding it: "/a/b/libx.so" leads to
    // "/a/b/libho_ffmpeg.so". Without an answer, the bare name leaves the search to the loader.
    if (!dladdr(reinterpret_cast<void*>(&KFFmpegLibrary::open), &self) || !self.dli_fname)
        return "libho_ffmpeg.so";
    const std::string here = self.dli_fname;
    const size_t slash = here.rfind('/');
    return (slash == std::string::npos ? std::string() : here.substr(0, slash + 1)) + "libho_ffmpeg.so";
}

OpenDecoder load() {
    const std::string path = libraryPath();
    // Never closed: its decoders' code must outlive them.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* error = dlerror();
        KLog::print("Video: cannot load FFmpeg's decoder (%s); MP4 clips are not played", error ? error : path.c_str());
        return nullptr;
    }
    auto open = reinterpret_cast<OpenDecoder>(dlsym(library, "hoOpenFFmpegDecoder"));
    if (!open)
        KLog::print("Video: '%s' holds no decoder; MP4 clips are not played", path.c_str());
    return open;
}

} // namespace

std::unique_ptr<KVideoDecoder> KFFmpegLibrary::open(KVideoDataSource& source, std::string& why) {
    // Initialised once, even with several threads calling; a failed load is not tried again.
    static const OpenDecoder openDecoder = load();
    if (!openDecoder) {
        why = "FFmpeg's decoder is not loaded";
        return nullptr;
    }
    return std::unique_ptr<KVideoDecoder>(openDecoder(source, why));
}
