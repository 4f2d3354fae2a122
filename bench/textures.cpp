// 200 PNG textures (256 x 256) loaded through the resource manager (file layer, decode, GPU
// upload) beside plain libpng decodes of the same files from memory. The last line gives the
// ratio (resource manager time / libpng time; the goal is 1.2 or less).
#include "Core/Resources/HoResourceManager.h"
#include "Core/Graphics/HoTexture.h"
#include "Platform/Images/KPngWriter.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/Files/KResource.h"
#include "Platform/System/KWindow.h"

#include "BenchRatio.h"
#include "BenchSmoke.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const int kCount = benchsmoke::size(200, 4);
constexpr int kSide = 256;

// names and bytes run in parallel: entry i of both is the same PNG. The names are relative to
// folder, which becomes the resource base folder.
struct Files {
    fs::path folder;
    std::vector<std::string> names;
    std::vector<std::string> bytes;
};

// Soft gradients with some noise: PNG compresses them about as well as painted game art.
const Files& files() {
    static const Files made = [] {
        Files f;
        // The process id keeps two runs at the same time out of each other's folder, and lets main
        // remove the whole folder at the end.
        f.folder = fs::temp_directory_path() / ("ho-bench-textures-" + std::to_string(getpid()));
        fs::create_directories(f.folder / "data/bench");
        std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4);
        uint32_t x = 5;
        for (int i = 0; i < kCount; ++i) {
            for (int p = 0; p < kSide * kSide; ++p) {
                // The generator starts from a fixed seed and runs on from image to image, so each
                // run gets the same pixels while the noise differs between files.
                x = x * 1664525 + 1013904223;
                const int px = p % kSide, py = p / kSide;
                rgba[size_t(p) * 4 + 0] = uint8_t(px + i);
                // The shift keeps the top three bits, noise of 0 to 7. The sum wraps at 256: row
                // 255 with noise 7 gives 6.
                rgba[size_t(p) * 4 + 1] = uint8_t(py + (x >> 29));
                rgba[size_t(p) * 4 + 2] = uint8_t((px ^ py) + i * 3);
                rgba[size_t(p) * 4 + 3] = uint8_t(px < 8 ? 0 : 255);
            }
            const std::string name = "data/bench/t" + std::to_string(i) + ".png";
            KPngWriter::writeFile((f.folder / name).string(), kSide, kSide, rgba.data());
            // Read back from disk so that libpng decodes the very bytes the manager loads, with no
            // file access in its time.
            std::ifstream in(f.folder / name, std::ios::binary);
            f.names.push_back(name);
            f.bytes.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return f;
    }();
    return made;
}

void BM_ResourceManagerTextures(benchmark::State& state) {
    // Kept for the whole process, since the library may call this function several times and the
    // uploads need a live OpenGL context.
    static KWindow* window = [] {
        auto* w = new KWindow();
        if (!w->createGameWindow(64, 64, 32, true, "textures")) {
            std::fprintf(stderr, "no OpenGL window\n");
            std::exit(1);
        }
        return w;
    }();
    (void)window;
    KResource::setBaseFolder(files().folder.string());
    HoResourceManager manager(nullptr);
    std::vector<HoTexture*> textures;
    // The lookups happen before timing starts; the timed part is addRef on each texture and the
    // flush.
    for (const std::string& name : files().names)
        textures.push_back(manager.getTexture(name.c_str(), true));
    for (auto _ : state) {
        for (HoTexture* t : textures)
            manager.addRef(t);
        KRenderer::flush();
        // The checks and releases are kept out of the time. Each addRef is paired with a release,
        // so every pass starts from the same reference counts.
        state.PauseTiming();
        for (HoTexture* t : textures) {
            if (!t->graphic)
                state.SkipWithError("texture did not load");
            manager.release(t);
        }
        state.ResumeTiming();
    }
}

void BM_LibpngDecode(benchmark::State& state) {
    std::vector<uint32_t> pixels(size_t(kSide) * kSide);
    for (auto _ : state) {
        for (const std::string& bytes : files().bytes) {
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
            // Must come after the begin call, which fills in the format from the PNG header, and
            // before the finish call, which converts to it. Four bytes a pixel fit the uint32_t
            // buffer; the stride of 0 passed below means packed rows, here 1024 bytes.
            image.format = PNG_FORMAT_BGRA;
            png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
            benchmark::DoNotOptimize(pixels.data());
        }
    }
}

} // namespace

BENCHMARK(BM_ResourceManagerTextures)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibpngDecode)->Unit(benchmark::kMillisecond)->UseRealTime();


int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    // Writes the PNGs now, so that no benchmark has it in its time.
    files();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("ratio resource manager / libpng (goal <= 1.2)", "BM_ResourceManagerTextures", "BM_LibpngDecode");
    benchmark::Shutdown();
    std::error_code ignored;
    // The error_code overload does not throw, so a failed removal leaves the exit code at 0.
    fs::remove_all(files().folder, ignored);
    return 0;
}
