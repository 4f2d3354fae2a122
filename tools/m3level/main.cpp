// m3level [options] <output.m3bin> <recipe>...: writes a match-3 level file with one board
// record per recipe, in the order given. The same recipes always give the same bytes.
//
// A recipe is plain text, one statement a line ("#" starts a comment):
//   size <columns> <rows>           1 to 20 each; comes first
//   drop <side>                     figures fall 0 up, 1 right, 2 down (default), 3 left
//   row <cell> ...                  one line per row, top first, one token per column:
//                                   "-" no cell, else any of L (locked), C (closed), N (no match)
//                                   then "." (empty) or the initial figure slot 0 to 29
//   spawner <row> <column> <sides> sequence [loop] <slot>...
//   spawner <row> <column> <sides> chances <weight>...
//                                   sides: the drop sides it serves, as digits ("2", "13");
//                                   a sequence of slots (-1: a turn without figure) or
//                                   weights by slot from 0
//   figure <slot> <kind> <RRGGBBAA>  the slot's kind id and tint (default kind = slot, white)
// A bad line is reported with its file and line, and nothing is written.
//
// Options that make damaged files for tests: --count N writes N as the record count,
// --size-delta D adds D to the size field, --columns N writes N as every record's columns.
#include "Platform/System/KUsage.h"
#include "MiniGames/Match3Engine/Level/EInfoFile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace NSMatch3;

namespace {

// Thrown by the parsing code at the first bad value, at any depth, and caught in readRecipe, which
// adds the path and line number. The message therefore holds just the complaint itself.
struct RecipeError {
    std::string message;
};

// Takes the whole text or nothing: strtoll stops at the first character it can't use, so "12x"
// leaves *end at 'x' and fails. A number too big for long long comes back clamped to its limit,
// which the range check then rejects for the int32_t-sized ranges used here. On failure out keeps
// its old value.
bool parseInt(const std::string& text, long long low, long long high, int32_t& out) {
    // Without this test an empty text would pass as 0, because strtoll then leaves end on the
    // terminator.
    if (text.empty())
        return false;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (*end || value < low || value > high)
        return false;
    out = int32_t(value);
    return true;
}

// The throwing form of parseInt for recipe values; what names the value in the message. main calls
// parseInt directly for its options, since a bad option leads to the usage text instead.
int32_t needInt(const std::string& text, long long low, long long high, const char* what) {
    int32_t value = 0;
    if (!parseInt(text, low, high, value))
        throw RecipeError{std::string(what) + " must be a whole number from " + std::to_string(low) + " to " +
                          std::to_string(high) + ", not '" + text + "'"};
    return value;
}

// "-" or [LCN]* followed by "." or a slot.
void parseCellToken(const std::string& token, ECellInfo& cell) {
    // The caller has set flags to kExists already, so a missing cell has to clear them, while the
    // letters below are added to them.
    if (token == "-") {
        cell.flags = 0;
        return;
    }
    // Walks over the leading flag letters; a repeated letter changes nothing. For "LC7" the loop
    // stops at i = 2 with locked and closed set, and the rest, "7", becomes the initial slot.
    size_t i = 0;
    for (; i < token.size() && std::string("LCN").find(token[i]) != std::string::npos; ++i)
        cell.flags |= token[i] == 'L' ? ECellInfo::kLocked : token[i] == 'C' ? ECellInfo::kClosed : ECellInfo::kNoMatch;
    const std::string rest = token.substr(i);
    // An empty cell keeps the initialSlot the table was created with.
    if (rest == ".")
        return;
    // Flags with nothing after them, such as "L", end up here with an empty rest, which parseInt
    // refuses.
    if (!parseInt(rest, 0, layout::kSlots - 1, cell.initialSlot))
        throw RecipeError{"bad cell '" + token + "': \"-\", or flags L C N then \".\" or a slot 0 to 29"};
}

// Fills one table from the statements of one recipe. Call statement() for each line and finish()
// once after the last; the table is held by reference and must outlive the reader. After a
// RecipeError the table is half filled and should be dropped, as main does by stopping.
class RecipeReader {
public:
    explicit RecipeReader(EInfoTable& table) : table_(table) {
        // The grid is larger than most boards, and row() only touches cells within the given size,
        // so the others must start as non-existent.
        for (ECellInfo& cell : table_.cells)
            cell.flags = 0; // outside the board
    }

    void statement(std::istringstream& words, const std::string& keyword) {
        std::vector<std::string> args;
        for (std::string word; words >> word;)
            args.push_back(word);
        // Handled before the sized_ check because it is the one statement allowed while the size
        // is unknown; rows and spawners are checked against it.
        if (keyword == "size") {
            if (args.size() != 2 || sized_)
                throw RecipeError{sized_ ? "size given twice" : "size needs columns and rows"};
            table_.columns = needInt(args[0], 1, layout::kGridSide, "columns");
            table_.rows = needInt(args[1], 1, layout::kGridSide, "rows");
            sized_ = true;
            return;
        }
        if (!sized_)
            throw RecipeError{"the recipe starts with size"};
        // The value counts are part of these conditions, so a known keyword with the wrong count
        // falls through to the last error. row() and spawner() check their own counts.
        if (keyword == "drop" && args.size() == 1)
            table_.dropSide = needInt(args[0], 0, 3, "drop side");
        else if (keyword == "row")
            row(args);
        else if (keyword == "spawner")
            spawner(args);
        else if (keyword == "figure" && args.size() == 3)
            figure(args);
        else
            throw RecipeError{"unknown statement '" + keyword + "' or wrong number of values"};
    }

    // Catches what no single line can show: a recipe without size, or with too few rows. Too many
    // rows are already refused in row().
    void finish() const {
        if (!sized_)
            throw RecipeError{"no size"};
        if (rowsGiven_ != table_.rows)
            throw RecipeError{std::to_string(rowsGiven_) + " rows given, the board has " + std::to_string(table_.rows)};
    }

private:
    void row(const std::vector<std::string>& cells) {
        if (rowsGiven_ >= table_.rows)
            throw RecipeError{"more rows than the board has"};
        if (int(cells.size()) != table_.columns)
            throw RecipeError{std::to_string(cells.size()) + " cells in a row of " + std::to_string(table_.columns)};
        for (int column = 0; column < table_.columns; ++column) {
            // rowsGiven_ is both the count of rows read and the index of the next one, so it is
            // raised only once the whole row is parsed.
            ECellInfo& cell = table_.cell(rowsGiven_, column);
            cell.flags = ECellInfo::kExists;
            parseCellToken(cells[size_t(column)], cell);
        }
        ++rowsGiven_;
    }

    // May come before or after the row statement of its cell: row() writes the flags and initial
    // slot, this writes the spawner fields, and neither touches the other's.
    void spawner(const std::vector<std::string>& args) {
        if (args.size() < 4)
            throw RecipeError{"spawner needs row, column, sides and sequence or chances"};
        ECellInfo& cell = table_.cell(needInt(args[0], 0, table_.rows - 1, "row"),
                                      needInt(args[1], 0, table_.columns - 1, "column"));
        if (cell.hasSpawner)
            throw RecipeError{"that cell has a spawner already"};
        cell.hasSpawner = true;
        // Each digit switches on one side, so "13" sets entries 1 and 3; a repeated digit does no
        // harm.
        for (char side : args[2]) {
            if (side < '0' || side > '3')
                throw RecipeError{"sides are digits 0 to 3, not '" + args[2] + "'"};
            cell.spawnerEnabled[size_t(side - '0')] = true;
        }
        // Index of the first value, moved on by one when "loop" is present. In "spawner 0 3 2
        // sequence loop 5 -1" the values start at argument 5, giving sequence[0] = 5 and
        // sequence[1] = -1.
        size_t first = 4;
        if (args[3] == "sequence") {
            cell.useSequence = true;
            if (args.size() > 4 && args[4] == "loop") {
                cell.loopSequence = true;
                ++first;
            }
        } else if (args[3] != "chances") {
            throw RecipeError{"a spawner takes a sequence or chances, not '" + args[3] + "'"};
        }
        // The subtraction can't wrap below zero: there are at least four arguments, and first
        // becomes 5 only when a fifth exists.
        if (args.size() - first > size_t(layout::kSlots) || args.size() == first)
            throw RecipeError{"a spawner takes 1 to 30 values"};
        for (size_t i = first; i < args.size(); ++i) {
            if (cell.useSequence) {
                cell.sequence[i - first] = needInt(args[i], -1, layout::kSlots - 1, "a sequence slot");
                continue;
            }
            char* end = nullptr;
            const float weight = std::strtof(args[i].c_str(), &end);
            // strtof also accepts "inf" and "nan" and returns infinity for a number too large,
            // hence the finite test.
            if (*end || !std::isfinite(weight) || weight < 0)
                throw RecipeError{"a chance is a number 0 or more, not '" + args[i] + "'"};
            cell.chances[i - first] = weight;
        }
    }

    void figure(const std::vector<std::string>& args) {
        EFigureInfo& entry = table_.figures[size_t(needInt(args[0], 0, layout::kSlots - 1, "slot"))];
        entry.kind = needInt(args[1], INT32_MIN, INT32_MAX, "kind id");
        char* end = nullptr;
        const unsigned long tint = std::strtoul(args[2].c_str(), &end, 16);
        // Eight hex digits fill exactly 32 bits, red in the top byte: "FF8000FF" gives 0xFF8000FF.
        // The length test also refuses the short RRGGBB form.
        if (args[2].size() != 8 || *end)
            throw RecipeError{"a tint is RRGGBBAA in hex, not '" + args[2] + "'"};
        entry.tint = uint32_t(tint);
    }

    EInfoTable& table_;
    bool sized_ = false;
    int rowsGiven_ = 0;
};

bool readRecipe(const std::string& path, EInfoTable& table) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "m3level: cannot read %s\n", path.c_str());
        return false;
    }
    // Defaults go in before any line is read, so a figure statement simply overwrites its slot,
    // and the last one for a slot wins.
    for (int slot = 0; slot < layout::kSlots; ++slot)
        table.figures[size_t(slot)] = {slot, 0xFFFFFFFF};
    RecipeReader reader(table);
    int number = 0;
    try {
        for (std::string line; std::getline(in, line);) {
            ++number;
            // Without a '#', find returns npos and the whole line is kept. Blank and comment-only
            // lines yield no keyword and are skipped, but still count for the line number.
            line = line.substr(0, line.find('#'));
            std::istringstream words(line);
            std::string keyword;
            if (words >> keyword)
                reader.statement(words, keyword);
        }
        // Errors thrown here are reported with the number of the last line read.
        reader.finish();
    } catch (const RecipeError& error) {
        std::fprintf(stderr, "m3level: %s:%d: %s\n", path.c_str(), number, error.message.c_str());
        return false;
    }
    return true;
}

// A zero-filled buffer of fixed size, written by absolute offset in any order. Offsets aren't
// checked, so the size must cover the whole layout; bytes nobody writes stay 0.
class Writer {
public:
    explicit Writer(size_t size) : bytes_(size, 0) {}

    void u8(size_t at, uint8_t value) { bytes_[at] = char(value); }
    // Lowest byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
    void u32(size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes_[at + size_t(i)] = char(value >> (8 * i) & 0xFF);
    }
    void i32(size_t at, int32_t value) { u32(at, uint32_t(value)); }
    void f32(size_t at, float value) {
        uint32_t bits;
        // Copies the float's bit pattern; a cast would convert the number and lose the fraction.
        std::memcpy(&bits, &value, sizeof bits);
        u32(at, bits);
    }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// Writes one record starting at offset at. The columns override changes just the header field; the
// cells are still written from the table as read.
void writeRecord(Writer& out, size_t at, const EInfoTable& table, std::optional<int32_t> columns) {
    using namespace layout;
    out.i32(at + kColumnsAt, columns.value_or(table.columns));
    out.i32(at + kRowsAt, table.rows);
    out.f32(at + kReservedAt, table.reserved);
    out.i32(at + kDropSideAt, table.dropSide);
    // Every cell of the grid is written, including those outside the board, which keeps all
    // records the same size and lets main find record i by multiplication.
    for (size_t i = 0; i < table.cells.size(); ++i) {
        const ECellInfo& cell = table.cells[i];
        const size_t c = at + kCellsAt + i * kCellSize;
        out.u8(c + kCellFlagsAt, cell.flags);
        out.i32(c + kCellInitialAt, cell.initialSlot);
        out.u8(c + kCellSpawnerAt, cell.hasSpawner);
        for (size_t side = 0; side < 4; ++side)
            out.u8(c + kCellEnabledAt + side, cell.spawnerEnabled[side]);
        out.u8(c + kCellUseSequenceAt, cell.useSequence);
        out.u8(c + kCellLoopSequenceAt, cell.loopSequence);
        for (size_t slot = 0; slot < size_t(kSlots); ++slot) {
            out.i32(c + kCellSequenceAt + 4 * slot, cell.sequence[slot]);
            out.f32(c + kCellChancesAt + 4 * slot, cell.chances[slot]);
        }
    }
    for (size_t slot = 0; slot < size_t(kSlots); ++slot) {
        out.i32(at + kFiguresAt + slot * kFigureSize, table.figures[slot].kind);
        out.u32(at + kFiguresAt + slot * kFigureSize + 4, table.figures[slot].tint);
    }
}

} // namespace

int main(int argc, char** argv) {
    const KUsage usage{"usage: m3level [--count N] [--size-delta D] [--columns N] <output.m3bin> <recipe>..."};
    if (usage.asked(argc, argv))
        return 0;
    // Optional, so that an explicit 0 or negative number is told apart from an option not given.
    std::optional<int32_t> count, columns;
    int32_t sizeDelta = 0;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0) {
            paths.push_back(arg);
            continue;
        }
        int32_t value = 0;
        // The next argument is taken as the value even when it starts with a dash, so
        // "--size-delta -4" works.
        if (i + 1 >= argc || !parseInt(argv[i + 1], INT32_MIN, INT32_MAX, value))
            return usage.fail();
        ++i;
        if (arg == "--count")
            count = value;
        else if (arg == "--size-delta")
            sizeDelta = value;
        else if (arg == "--columns")
            columns = value;
        else
            return usage.fail();
    }
    if (paths.empty())
        return usage.fail();

    // paths[0] is the output, so recipe i fills table i - 1. With no recipes the result is a bare
    // header with a count of 0.
    std::vector<EInfoTable> tables(paths.size() - 1);
    // All recipes are read before the output is opened, so a bad one leaves an existing file
    // untouched.
    for (size_t i = 1; i < paths.size(); ++i)
        if (!readRecipe(paths[i], tables[i - 1]))
            return 1;

    Writer out(layout::kHeaderSize + tables.size() * layout::kRecordSize);
    out.u32(layout::kMagicAt, layout::kMagic);
    out.u32(layout::kVersionAt, layout::kVersion);
    // Unsigned addition wraps, which makes a negative delta subtract: a size of 1000 with -4 gives
    // 996.
    out.u32(layout::kFileSizeAt, uint32_t(out.bytes().size()) + uint32_t(sizeDelta));
    out.i32(layout::kRecordCountAt, count.value_or(int32_t(tables.size())));
    for (size_t i = 0; i < tables.size(); ++i)
        writeRecord(out, layout::kHeaderSize + i * layout::kRecordSize, tables[i], columns);

    std::ofstream file(paths[0], std::ios::binary | std::ios::trunc);
    file.write(out.bytes().data(), std::streamsize(out.bytes().size()));
    // Flushing brings out errors still hidden in the buffer; a file that failed to open is caught
    // here too.
    if (!file.flush()) {
        std::fprintf(stderr, "m3level: cannot write %s\n", paths[0].c_str());
        return 1;
    }
    return 0;
}
