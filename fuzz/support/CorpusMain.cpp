// Replays fuzz corpora without libFuzzer: the sanitizer build's one corpus program, so that
// ./test checks each corpus under ASan and UBSan without a separate libFuzzer build.
// The first argument names the target; the others are files or folders (every regular file
// inside, in name order); options that start with '-' are libFuzzer's and are ignored.

#include "CorpusEntries.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool runFile(const FuzzEntry& target, const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "corpus: cannot read %s\n", path.c_str());
        return false;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty input still gets a valid pointer, as libFuzzer gives.
    static const uint8_t empty = 0;
    target.testOneInput(bytes.empty() ? &empty : reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return true;
}

const FuzzEntry* findEntry(const char* name) {
    for (const FuzzEntry& entry : fuzzEntries())
        if (std::strcmp(entry.name, name) == 0)
            return &entry;
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    const FuzzEntry* target = argc > 1 ? findEntry(argv[1]) : nullptr;
    if (!target) {
        std::fprintf(stderr, "usage: fuzz_corpora <target> <corpus folder or file>...; the targets:");
        for (const FuzzEntry& entry : fuzzEntries())
            std::fprintf(stderr, " %s", entry.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    std::vector<std::filesystem::path> files;
    for (int i = 2; i < argc; ++i) {
        if (argv[i][0] == '-')
            continue;
        std::error_code error;
        if (std::filesystem::is_directory(argv[i], error)) {
            for (const auto& entry : std::filesystem::directory_iterator(argv[i], error))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else {
            files.emplace_back(argv[i]);
        }
    }
    // Absolute before the first input: a target may move into its own game folder.
    for (auto& file : files)
        file = std::filesystem::absolute(file);
    std::sort(files.begin(), files.end());
    int failed = 0;
    for (const auto& file : files)
        failed += runFile(*target, file) ? 0 : 1;
    std::printf("corpus: %zu inputs run\n", files.size() - failed);
    return failed == 0 && !files.empty() ? 0 : 1;
}
