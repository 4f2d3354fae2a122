/*
 * Checks how a level file's bytes become board records: what is read, what is refused outright and
 * what is replaced by a usable value. Most tests load a fixture as a byte string, sometimes patch
 * an integer or cut the end off, and parse it straight from memory; one goes through the file
 * layer instead. A refusal shows as a null result, so tests assert the pointer before looking at
 * records. Lookups by board number and the built-in default record are compared by address, which
 * proves that the existing object is handed out and not a copy.
 */
#include "MiniGames/Match3Engine/Level/EInfoFile.h"
#include "Platform/System/KLog.h"
#include "support/ArchiveMaker.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace NSMatch3;

namespace {

std::string fixture(const char* name) {
    return testsupport::readFile(testsupport::sourceDir() / "tests/MiniGames/Match3Engine/fixtures" / name);
}

// The name given here is what the parser puts in its log messages, and the damaged-file test
// searches the log for it. Change both together.
std::unique_ptr<EInfoFile> parse(const std::string& bytes) {
    return EInfoFile::parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "test.m3bin");
}

// Overwrites four bytes in place, lowest byte first, so -6 becomes FA FF FF FF. The cast to
// unsigned keeps the shift well defined for negative values. Nothing is bounds-checked: at + 4
// must not exceed the string's size.
void putI32(std::string& bytes, size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = char(uint32_t(value) >> (8 * i) & 0xFF);
}

} // namespace

// two.m3bin is made by m3level from first.recipe and second.recipe.
TEST(EInfoFile, readsEveryFieldAsTheRecipeWroteIt) {
    const std::string bytes = fixture("two.m3bin");
    auto file = parse(bytes);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size, bytes.size());
    ASSERT_EQ(file->records.size(), 2u);

    const EInfoTable& first = file->records[0];
    EXPECT_EQ(first.columns, 4);
    EXPECT_EQ(first.rows, 3);
    EXPECT_EQ(first.dropSide, 1);
    EXPECT_EQ(first.reserved, 3.0f);
    struct Cell {
        int row, column;
        uint8_t flags;
        int32_t initial;
    };
    // Flags are compared as whole bytes. An initial slot of -1 means none, and 29 is the highest
    // slot a cell can name.
    const Cell cells[] = {{0, 0, 0x01, 0},  {0, 1, 0x01, -1}, {0, 2, 0x05, 2},  {0, 3, 0x00, -1},
                          {1, 0, 0x09, -1}, {1, 1, 0x41, 29}, {1, 3, 0x4D, -1}, {2, 2, 0x01, 3},
                          {0, 4, 0x00, -1}, {3, 0, 0x00, -1}}; // the last two lie outside the board
    for (const Cell& c : cells) {
        EXPECT_EQ(first.cell(c.row, c.column).flags, c.flags) << c.row << "," << c.column;
        EXPECT_EQ(first.cell(c.row, c.column).initialSlot, c.initial) << c.row << "," << c.column;
    }

    const ECellInfo& sequence = first.cell(0, 1);
    EXPECT_TRUE(sequence.hasSpawner);
    EXPECT_TRUE(sequence.useSequence);
    EXPECT_TRUE(sequence.loopSequence);
    // The extra parentheses keep the commas inside the braces from being taken as macro argument
    // separators.
    EXPECT_EQ(sequence.spawnerEnabled, (std::array<bool, 4>{false, false, true, false}));
    EXPECT_EQ(sequence.sequence[0], 0);
    EXPECT_EQ(sequence.sequence[1], 1);
    EXPECT_EQ(sequence.sequence[2], -1);
    EXPECT_EQ(sequence.sequence[3], 2);
    EXPECT_EQ(sequence.sequence[4], -1); // unwritten turns are empty

    const ECellInfo& chances = first.cell(2, 3);
    EXPECT_TRUE(chances.hasSpawner);
    EXPECT_FALSE(chances.useSequence);
    EXPECT_EQ(chances.spawnerEnabled, (std::array<bool, 4>{false, true, false, true}));
    EXPECT_EQ(chances.chances[0], 1.0f);
    EXPECT_EQ(chances.chances[2], 2.0f);
    EXPECT_EQ(chances.chances[3], 0.0f);
    EXPECT_FALSE(first.cell(0, 0).hasSpawner);

    // Slots 0 and 29 are the two ends of the figure table. Kinds are free numbers and may be
    // negative, while slot 5 holds the same kind and tint as in the default record.
    EXPECT_EQ(first.figures[0].kind, 7);
    EXPECT_EQ(first.figures[0].tint, 0xFF0000FFu);
    EXPECT_EQ(first.figures[29].kind, -5);
    EXPECT_EQ(first.figures[29].tint, 0x00FF0080u);
    EXPECT_EQ(first.figures[5].kind, 5);
    EXPECT_EQ(first.figures[5].tint, 0xFFFFFFFFu);

    // Reading the second record correctly also proves the distance from one record to the next.
    const EInfoTable& second = file->records[1];
    EXPECT_EQ(second.columns, 1);
    EXPECT_EQ(second.rows, 1);
    EXPECT_EQ(second.dropSide, 0);
    EXPECT_EQ(second.cell(0, 0).initialSlot, 4);
}

TEST(EInfoFile, readsThroughTheFileLayer) {
    testsupport::GameFolder game;
    // The reader joins folder, name and extension, so "data/arcade" and "gems" must lead to
    // exactly this path.
    game.write("data/arcade/gems.m3bin", fixture("two.m3bin"));
    auto file = EInfoFile::read("data/arcade", "gems");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->records.size(), 2u);
    EXPECT_FALSE(EInfoFile::read("data/arcade", "missing"));
}

// Each of these files plays on the default record. Only the refused record count says so.
TEST(EInfoFile, refusesDamagedFilesAsAWhole) {
    const std::string valid = fixture("two.m3bin");
    std::string magic = valid, version = valid;
    magic[3] = 'N';
    // The version is the integer at offset 4, right after the four magic bytes; the size field
    // follows at offset 8.
    putI32(version, 4, 2);
    struct Case {
        const char* name;
        std::string bytes;
        bool logged;
    };
    const Case cases[] = {{"size field one off", fixture("size_off.m3bin"), false},
                          {"wrong magic", magic, false},
                          {"version 2", version, false},
                          {"1000 records over one", fixture("count1000.m3bin"), true},
                          {"header cut short", valid.substr(0, 40), false}};
    for (const Case& c : cases) {
        // Cleared for each case, so that a message logged by an earlier one can't satisfy the
        // check below.
        KLog::clear();
        EXPECT_FALSE(parse(c.bytes)) << c.name;
        EXPECT_EQ(KLog::contents().find("test.m3bin") != std::string::npos, c.logged) << c.name;
    }
    // No records: read, and the boards take the default record.
    auto empty = parse(fixture("empty.m3bin"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->records.empty());
    EXPECT_EQ(&EInfoFile::recordForBoard(empty.get(), 0), &EInfoTable::makeDefault());
}

// Under ASan each cut is its own exact allocation, so a read past its end is caught.
TEST(EInfoFile, everyPrefixIsRefused) {
    const std::string valid = fixture("two.m3bin");
    KLog::setEcho(false);
    // Copies the first length bytes and, on request, rewrites the size field at offset 8 to match,
    // which needs at least 12 bytes. That gets a cut past the size check, so the record bounds are
    // tested: with a 48-byte header and 105856-byte records, 48 + 105855 ends one byte short of
    // the first record, and 48 + 105856 holds it whole but lacks the second.
    auto parseCut = [&](size_t length, bool sizeFieldAgrees) {
        std::vector<uint8_t> cut(valid.begin(), valid.begin() + std::ptrdiff_t(length));
        if (sizeFieldAgrees)
            for (int i = 0; i < 4; ++i)
                cut[8 + size_t(i)] = uint8_t(length >> (8 * i));
        return EInfoFile::parse(cut.data(), cut.size(), "cut") != nullptr;
    };
    // Past the header every cut fails the size field before anything else is read, so the
    // longer ones need no copy of their own.
    const auto* bytes = reinterpret_cast<const uint8_t*>(valid.data());
    for (size_t length = 0; length < valid.size(); ++length)
        ASSERT_FALSE(length < 64 ? parseCut(length, false) : EInfoFile::parse(bytes, length, "cut") != nullptr)
            << length;
    // With a size field that agrees, the records it promises are still not there.
    for (size_t length : {size_t(48), size_t(49), size_t(48 + 105855), size_t(48 + 105856), valid.size() - 1})
        EXPECT_FALSE(parseCut(length, true)) << length;
    // The control: rewriting the size field does no harm by itself, so the refusals above come
    // from the missing bytes.
    EXPECT_TRUE(parseCut(valid.size(), true));
}

TEST(EInfoFile, outOfRangeValuesAreMadeSafe) {
    KLog::clear();
    auto columns = parse(fixture("columns21.m3bin"));
    ASSERT_TRUE(columns);
    ASSERT_EQ(columns->records.size(), 1u);
    // An impossible board size doesn't refuse the file. The record keeps its place in the list but
    // its contents become the default's, hence 9 columns instead of 21.
    EXPECT_EQ(columns->records[0].columns, 9);
    EXPECT_EQ(columns->records[0].cell(0, 0).chances[0], 100.0f) << "a copy of the default record";
    EXPECT_TRUE(testsupport::logHas("board 0 is 21 x 3"));

    // The header takes 48 bytes and a record's own fields 16, then cells of 264 bytes follow row
    // by row. Cell (0, 1) is the second, at 48 + 16 + 264 = 328; its initial slot is at 332 and
    // its first sequence entry at 352.
    const size_t record = 48, cell01 = record + 16 + 1 * 264;
    struct Case {
        size_t at;
        int32_t written;
        int32_t drop, initial, sequence;
    };
    // Each case patches one field and expects the other two to keep the fixture's values: drop
    // side 1, initial slot -1, sequence 0. Drop sides wrap into 0 to 3, so 7 and -1 both give 3
    // and -6 gives 2, where a plain C++ remainder would give -2. Slots outside -1 to 29 become -1.
    const Case cases[] = {{record + 12, 7, 3, -1, 0},       {record + 12, -1, 3, -1, 0},
                          {record + 12, -6, 2, -1, 0},      {cell01 + 4, 30, 1, -1, 0},
                          {cell01 + 4, -2, 1, -1, 0},       {cell01 + 24, 30, 1, -1, -1},
                          {cell01 + 24, INT32_MIN, 1, -1, -1}, {cell01 + 24, 29, 1, -1, 29}};
    for (const Case& c : cases) {
        std::string bytes = fixture("two.m3bin");
        putI32(bytes, c.at, c.written);
        auto file = parse(bytes);
        ASSERT_TRUE(file);
        const EInfoTable& table = file->records[0];
        EXPECT_EQ(table.dropSide, c.drop) << c.written;
        EXPECT_EQ(table.cell(0, 1).initialSlot, c.initial) << c.written;
        EXPECT_EQ(table.cell(0, 1).sequence[0], c.sequence) << c.written;
    }
}

TEST(EInfoFile, boardsBeyondTheFileTakeItsLastRecord) {
    auto file = parse(fixture("two.m3bin"));
    ASSERT_TRUE(file);
    EXPECT_EQ(&EInfoFile::recordForBoard(file.get(), 0), &file->records[0]);
    EXPECT_EQ(&EInfoFile::recordForBoard(file.get(), 1), &file->records[1]);
    // The index is held at the last record: board 5 of a two-record file gets record 1.
    EXPECT_EQ(&EInfoFile::recordForBoard(file.get(), 5), &file->records[1]);
    EXPECT_EQ(&EInfoFile::recordForBoard(nullptr, 0), &EInfoTable::makeDefault());
}

TEST(EInfoTable, defaultBoardSpawnsFiveKindsFromEveryUpstreamSide) {
    const EInfoTable& table = EInfoTable::makeDefault();
    EXPECT_EQ(table.columns, 9);
    EXPECT_EQ(table.rows, 9);
    EXPECT_EQ(table.dropSide, 2);
    EXPECT_EQ(table.reserved, 3.0f);
    struct Case {
        int row, column;
        std::array<bool, 4> enabled;
    };
    // Row 0 enables side 2 and column 8 side 3; the corners add side 1 for column 0 and side 0 for
    // row 8. A corner therefore has two spawners, an inner cell none. Cell (12, 12) lies outside
    // the 9 x 9 board yet still carries flags 1.
    const Case cases[] = {{0, 0, {false, true, true, false}}, {8, 8, {true, false, false, true}},
                          {0, 4, {false, false, true, false}}, {4, 8, {false, false, false, true}},
                          {4, 4, {false, false, false, false}}, {12, 12, {false, false, false, false}}};
    for (const Case& c : cases) {
        const ECellInfo& cell = table.cell(c.row, c.column);
        EXPECT_EQ(cell.flags, 1) << c.row << "," << c.column;
        EXPECT_EQ(cell.initialSlot, -1);
        EXPECT_EQ(cell.spawnerEnabled, c.enabled) << c.row << "," << c.column;
        // An empty initialiser gives four false values, so this is true when at least one side is
        // enabled.
        const bool spawns = c.enabled != std::array<bool, 4>{};
        EXPECT_EQ(cell.hasSpawner, spawns);
        EXPECT_FALSE(cell.useSequence);
        EXPECT_EQ(cell.sequence[0], -1);
        for (int slot = 0; slot < 30; ++slot)
            EXPECT_EQ(cell.chances[size_t(slot)], spawns && slot < 5 ? 100.0f : 0.0f);
    }
    // One entry more than the five spawning slots: slot 5 is never spawned but still has a kind
    // and the plain tint.
    const uint32_t tints[] = {0xFF00FFFF, 0x00FF00FF, 0x0000FFFF, 0xFFFF00FF, 0xFFFFFFFF, 0xFFFFFFFF};
    for (int slot = 0; slot < 6; ++slot) {
        EXPECT_EQ(table.figures[size_t(slot)].kind, slot);
        EXPECT_EQ(table.figures[size_t(slot)].tint, tints[slot]);
    }
    EXPECT_EQ(table.figures[29].kind, 29);
}
