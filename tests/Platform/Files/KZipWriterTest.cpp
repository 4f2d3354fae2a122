#include "Platform/Files/KResourceFile.h"
#include "Platform/Files/KZipArchive.h"
#include "Platform/Files/KZipWriter.h"
#include "support/ArchiveMaker.h"
#include "support/TestEnvironment.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {

std::string entryText(const KZipArchive& archive, const std::string& name) {
    std::unique_ptr<KResourceFile> file = archive.open(name);
    if (!file)
        return "<none>";
    std::string text(size_t(file->size()), '\0');
    return file->read(text.data(), text.size()) == text.size() ? text : "<short>";
}

// What another program makes of the file: unzip's listing and the entry's bytes.
std::string unzipped(const std::filesystem::path& zip, const std::string& name) {
    std::string text;
    // The entry name goes to the shell unquoted, so callers must pass one without spaces or shell
    // characters.
    FILE* pipe = popen(("unzip -p '" + zip.string() + "' " + name).c_str(), "r");
    if (!pipe)
        return "<none>";
    char block[4096];
    for (size_t got; (got = fread(block, 1, sizeof block, pipe)) > 0;)
        text.append(block, got);
    return pclose(pipe) == 0 ? text : "<failed>";
}

TEST(KZipWriter, entriesReadBackHereAndWithUnzip) {
    testsupport::TempDir dir;
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + "\n";

    std::filesystem::path single = dir.path() / "single.zip";
    ASSERT_TRUE(KZipWriter::writeSingleEntry(single.string(), "data.xml", text));
    EXPECT_EQ(unzipped(single, "data.xml"), text);
    EXPECT_TRUE(testsupport::run("unzip -v '" + single.string() + "' | grep -q 'Defl:'"));

    std::filesystem::path several = dir.path() / "several.zip";
    KZipWriter writer;
    KZipWriter::EntryOptions stored, secret;
    stored.deflate = false;
    secret.password = "pw";
    ASSERT_TRUE(writer.add("a/stored.txt", text, stored));
    ASSERT_TRUE(writer.add("empty.txt", "", KZipWriter::EntryOptions()));
    ASSERT_TRUE(writer.add("secret.txt", text, secret));
    ASSERT_TRUE(writer.save(several.string()));
    // Only secret.txt needs the password; the other two entries have to open from the same archive
    // all the same.
    std::unique_ptr<KZipArchive> archive = KZipArchive::load(several.string(), "pw");
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->entryCount(), 3u);
    EXPECT_EQ(entryText(*archive, "a/stored.txt"), text);
    EXPECT_EQ(entryText(*archive, "empty.txt"), "");
    EXPECT_EQ(entryText(*archive, "secret.txt"), text);
    EXPECT_EQ(unzipped(several, "a/stored.txt"), text);
}

TEST(KZipWriter, aFailedSaveLeavesTheOldFileWhole) {
    testsupport::TempDir dir;
    std::filesystem::path file = dir.path() / "save.zip";
    ASSERT_TRUE(KZipWriter::writeSingleEntry(file.string(), "data.xml", "old"));
    std::string old = testsupport::readFile(file);
    // A directory under the temporary name is in the way of the writer's file there. If that name
    // changed, the save would succeed and this test would no longer reach the failure.
    std::filesystem::create_directory(file.string() + ".tmp");
    EXPECT_FALSE(KZipWriter::writeSingleEntry(file.string(), "data.xml", "new"));
    EXPECT_EQ(testsupport::readFile(file), old);
}

} // namespace
