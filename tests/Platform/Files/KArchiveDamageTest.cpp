/*
 * Packs a few sample files into ZIP and TAR archives, damages them in many ways and checks that
 * reading them through KResource never crashes. Each test writes the samples, builds the archive
 * in a game folder and marks the samples whose damage can be detected. The shared helper then
 * rewrites one scratch archive for each damaged form, mounts it and reads the samples back.
 * Mounted archives are shared by the whole process, so they are dropped before each new mount.
 */
#include "Platform/System/KLog.h"
#include "Platform/Files/KResource.h"
#include "support/ArchiveMaker.h"

#include <gtest/gtest.h>
#include <unistd.h>

using testsupport::GameFolder;
using testsupport::loadData;

namespace {

struct Sample {
    std::string name;
    std::string bytes;
    bool checked; // deflated or encrypted: damage is caught, never handed out
};

// Mounts every damaged form of the archive (cut at each length, each byte changed) and reads
// every entry: nothing may crash or read out of bounds, and entries with a CRC come out whole
// or not at all.
void survivesDamage(const GameFolder& game, const std::string& archiveName, const std::vector<Sample>& samples,
                    size_t cutStep, size_t flipStep) {
    const std::string original = testsupport::readFile(game / archiveName);
    // Thousands of small writes: in memory when the machine offers a memory file system.
    std::filesystem::path scratch = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    // The process id keeps test processes that run at the same time from overwriting each other's
    // scratch archive.
    const std::string damagedPath = (scratch / ("ho-damaged-" + std::to_string(getpid()) + ".pak")).string();
    auto tryAll = [&](const std::string& damaged, const std::string& what) {
        testsupport::writeFile(damagedPath, damaged);
        // Earlier archives hide later ones, so without this the previous damaged form would answer
        // instead of the new one.
        KResource::dropArchives();
        if (KResource::addArchive(damagedPath, "pw") != KResource::kOk)
            return;
        for (const Sample& sample : samples) {
            std::string got = loadData(sample.name);
            if (sample.checked && got != "<none>") {
                // ASSERT leaves only this lambda, so the loops below still go on to the next
                // damaged form.
                ASSERT_TRUE(got == sample.bytes) << "damaged bytes handed out: " << sample.name << ", " << what;
            }
            if (std::unique_ptr<KResourceFile> file = KResource::open(sample.name)) {
                char scratch[64];
                // From the middle and then back to the start, so backward seeks run on damaged
                // data too. The results are ignored here. For the 12 bytes of stored.bin the first
                // read starts at 6 and asks for more than is left.
                file->seek(file->size() / 2);
                file->read(scratch, sizeof scratch);
                file->seek(0);
                file->read(scratch, sizeof scratch);
            }
        }
        KLog::clear();
    };
    // Starts with an empty file and stops short of the full length, so the whole archive is not
    // among the cuts.
    for (size_t length = 0; length < original.size(); length += cutStep)
        tryAll(original.substr(0, length), "cut at " + std::to_string(length));
    for (size_t at = 0; at < original.size(); at += flipStep) {
        // Flips all bits, the lowest or the highest: 0x50 becomes 0xaf, 0x51 or 0xd0.
        for (unsigned char mask : {0xffu, 0x01u, 0x80u}) {
            std::string damaged = original;
            damaged[at] = static_cast<char>(damaged[at] ^ mask);
            tryAll(damaged, "byte " + std::to_string(at) + " ^ " + std::to_string(mask));
        }
    }
    std::filesystem::remove(damagedPath);
}

// Callers pick samples by index, so the order matters. The third name is 126 characters long, more
// than the 100 bytes of a TAR header's name field.
std::vector<Sample> writeSamples(const std::filesystem::path& folder) {
    std::vector<Sample> samples = {
        {"data/text.txt", "", true},
        {"data/stored.bin", "stored bytes", false},
        {"data/a/long/" + std::string(110, 'n') + ".txt", std::string(400, 'l'), false},
    };
    for (int i = 0; i < 300; ++i)
        samples[0].bytes += "line " + std::to_string(i * 37 % 101) + "\n";
    for (const Sample& s : samples)
        testsupport::writeFile(folder / s.name, s.bytes);
    return samples;
}

} // namespace

TEST(KArchiveDamage, cutAndCorruptedZipArchivesNeverCrash) {
    GameFolder game;
    testsupport::TempDir work;
    std::vector<Sample> samples = writeSamples(work.path());
    std::string archive = (game / "data.zip").string();
    // Three calls add to one archive, so it holds an encrypted, a stored and a deflated entry. The
    // cd makes the entry names relative, as the samples spell them.
    ASSERT_TRUE(testsupport::run("cd '" + work.path().string() + "' && zip -q -X -P pw '" + archive + "' data/text.txt && zip -q -X -0 '" +
                                 archive + "' data/stored.bin && zip -q -X '" + archive + "' '" + samples[2].name + "'"));
    samples[2].checked = true; // deflated
    survivesDamage(game, "data.zip", samples, 1, 1);
}

TEST(KArchiveDamage, cutAndCorruptedTarArchivesNeverCrash) {
    GameFolder game;
    testsupport::TempDir work;
    std::vector<Sample> samples = writeSamples(work.path());
    ASSERT_TRUE(testsupport::tarFolder(work.path(), game / "data.tar", "--format=gnu"));
    for (Sample& sample : samples)
        sample.checked = false; // TAR keeps no checksum of the data
    // TAR pads to 512-byte blocks, so the archive is larger and is sampled in steps. Neither 37
    // nor 5 divides 512, so the damage lands on shifting offsets within the blocks.
    survivesDamage(game, "data.tar", samples, 37, 5);
}
