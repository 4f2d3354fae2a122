// Reading a 50 MB entry from a mounted ZIP data archive through the file layer, beside
// `unzip -p` of the same archive piped into this process. Plain and encrypted archives; the
// last lines give each ratio (file layer time / unzip time; below 1 is faster).
#include "Platform/Files/KResource.h"

#include "BenchRatio.h"
#include "BenchSmoke.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Least length of the entry: 52,428,800 bytes, or 1,048,576 in a smoke run. The generator below
// stops after the first line that reaches it, so the real entry can be a few bytes longer.
const size_t kEntrySize = benchsmoke::size<size_t>(50u << 20, 1u << 20);
const char* const kPassword = "bench password";

struct Archives {
    std::filesystem::path folder;
    std::filesystem::path plain;
    std::filesystem::path encrypted;
};

// Text-like data (deflates about four to one), zipped once per run by the zip program.
const Archives& archives() {
    // Built on the first call and kept for the whole run, so both archives hold the same entry and
    // later benchmarks find them ready.
    static const Archives made = [] {
        Archives a;
        a.folder = std::filesystem::temp_directory_path() / ("ho-bench-archive-" + std::to_string(getpid()));
        std::filesystem::create_directories(a.folder / "data");
        {
            // The enclosing block ends the stream's life, which writes out and closes big.bin
            // before zip reads it.
            std::ofstream out(a.folder / "data/big.bin", std::ios::binary);
            uint32_t x = 1;
            std::string line;
            for (size_t written = 0; written < kEntrySize; written += line.size()) {
                // A fixed seed and 32-bit wrap-around give the same text on every run. The first
                // step turns 1 into 1015568748, which makes the line "item 247941 at 46, 40".
                x = x * 1664525 + 1013904223;
                line = "item " + std::to_string(x >> 12) + " at " + std::to_string((x >> 4) % 1000) + ", " +
                       std::to_string(x % 77) + "\n";
                out << line;
            }
        }
        a.plain = a.folder / "plain.zip";
        a.encrypted = a.folder / "encrypted.zip";
        // Zipping from inside the folder stores the entry as data/big.bin, the name both readers
        // ask for.
        std::string cd = "cd '" + a.folder.string() + "' && ";
        if (std::system((cd + "zip -q -X plain.zip data/big.bin").c_str()) != 0 ||
            std::system((cd + "zip -q -X -P '" + kPassword + "' encrypted.zip data/big.bin").c_str()) != 0)
            std::fprintf(stderr, "archive bench: the zip program failed\n");
        std::filesystem::remove(a.folder / "data/big.bin"); // only the archives may answer
        KResource::setBaseFolder(a.folder.string());
        return a;
    }();
    return made;
}

std::vector<char>& buffer() {
    // The spare 1 MiB takes the tail of the entry past kEntrySize.
    static std::vector<char> bytes(kEntrySize + (1 << 20));
    return bytes;
}

void readThroughFileLayer(benchmark::State& state, const std::filesystem::path& archive, const char* password) {
    // Leaves this archive as the one mounted, even after a benchmark that returned early and
    // skipped the drop at the end. Mounting stays outside the timed loop; opening the entry is
    // inside it.
    KResource::dropArchives();
    KResource::addArchive(archive.string(), password);
    for (auto _ : state) {
        std::unique_ptr<KResourceFile> file = KResource::open("data/big.bin");
        if (!file) {
            state.SkipWithError("cannot open the entry");
            return;
        }
        size_t got = file->read(buffer().data(), static_cast<size_t>(file->size()));
        if (got != static_cast<size_t>(file->size()) || file->failed())
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer().data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kEntrySize));
    KResource::dropArchives();
}

void readThroughUnzip(benchmark::State& state, const std::filesystem::path& archive, const char* password) {
    std::string command = "unzip -p ";
    if (*password)
        command += "-P '" + std::string(password) + "' ";
    command += "'" + archive.string() + "' data/big.bin";
    for (auto _ : state) {
        // Each iteration pays for a shell, the unzip process and the pipe as well as for the
        // decompression.
        FILE* pipe = popen(command.c_str(), "r");
        size_t total = 0;
        for (size_t got; (got = std::fread(buffer().data() + total, 1, 1 << 20, pipe)) > 0;)
            total += got;
        pclose(pipe);
        // Not an equality test, because the entry's last line may run past kEntrySize.
        if (total < kEntrySize)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer().data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kEntrySize));
}

void BM_Plain_FileLayer(benchmark::State& state) { readThroughFileLayer(state, archives().plain, ""); }
void BM_Plain_UnzipP(benchmark::State& state) { readThroughUnzip(state, archives().plain, ""); }
void BM_Encrypted_FileLayer(benchmark::State& state) { readThroughFileLayer(state, archives().encrypted, kPassword); }
void BM_Encrypted_UnzipP(benchmark::State& state) { readThroughUnzip(state, archives().encrypted, kPassword); }

// Wall time, since unzip works in a child process whose CPU time this process's own clock leaves
// out.
BENCHMARK(BM_Plain_FileLayer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Plain_UnzipP)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Encrypted_FileLayer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Encrypted_UnzipP)->Unit(benchmark::kMillisecond)->UseRealTime();


} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names built here must match the benchmark functions: the reporter stores times under the
    // name up to the first slash, and a pair with a missing time prints nothing.
    for (std::string kind : {"Plain", "Encrypted"})
        reporter.printRatio((kind + ": file layer / unzip -p").c_str(), "BM_" + kind + "_FileLayer",
                            "BM_" + kind + "_UnzipP");
    std::error_code ignored;
    std::filesystem::remove_all(archives().folder, ignored);
    benchmark::Shutdown();
    return 0;
}
