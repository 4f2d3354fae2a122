/*
 * Turns scene text into a binary record stream and reads such a stream back one record at a time.
 * Both directions follow the same layout table, so a change to a layout changes what convert
 * writes and what next expects. load fills the buffer from either form, after which next walks it
 * with position until it returns false. A record is an opcode word, a layout word and then its
 * fields, each padded to four bytes. recordLine leads back to the text line through a list that
 * runs parallel to the records.
 */
#include "SceneObjects/Scene/ESceneLoader.h"

#include "Core/Base/Text/ENumbers.h"
#include "Core/Resources/EFileBuffer.h"
#include "Core/Resources/HoAuthorReport.h"

#include <algorithm>
#include <cstring>

namespace {

// The place of an alternative in layouts is stored in the record as its layout number, so
// reordering alternatives changes how existing streams read.
struct OpcodeLayout {
    char opcode;
    const char* layouts;
};

// "i" integer, "f" float, "s" string; a ":" after a field ends its text at a colon.
constexpr OpcodeLayout kLayouts[] = {
    {'O', "s"}, {'P', "s"}, {'I', "s"}, {'F', "s"}, {'m', "i"}, {'p', "fiif"}, {'T', "iffiffii"},
    {'W', "f"}, {'H', "f"}, {'U', "f"}, {'V', "f"}, {'q', "i"}, {'Q', "i"}, {'u', "f"}, {'v', "f"},
    {'X', "i"}, {'Y', "i"}, {'Z', "i"}, {'R', "i"}, {'S', "i"}, {'A', "i"}, {'B', "i"}, {'E', "i"},
    {'r', "i"}, {'g', "i"}, {'b', "i"}, {'K', "if,f"}, {'t', "s"}, {'G', "iifffiifiiii"},
    {'D', "iffiffiiiffiiiffi"}, {'C', "s:i:i,s"}, {'c', "s"}, {'L', "s"}, {'f', "f"}, {'s', "i"},
    {'d', "f"}, {'w', "f"}, {'h', "f"},
};

// The fields of one layout alternative: each a letter and whether a colon ends its text.
struct FieldSpec {
    char type;
    bool colon;
};

// For "s:i:i,s", index 0 gives a string and an integer that end at colons and a plain integer, and
// index 1 gives one plain string. An index past the last alternative gives no fields.
std::vector<FieldSpec> alternative(const char* layouts, int index) {
    std::vector<FieldSpec> fields;
    int current = 0;
    for (const char* c = layouts; *c; ++c) {
        if (*c == ',') {
            ++current;
        } else if (*c == ':') {
            if (current == index && !fields.empty())
                fields.back().colon = true;
        } else if (current == index) {
            fields.push_back({*c, false});
        }
    }
    return fields;
}

int alternativeCount(const char* layouts) {
    int count = 1;
    for (const char* c = layouts; *c; ++c)
        count += *c == ',';
    return count;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A lone "-" is no number, and neither is ".5", which needs its leading zero.
bool startsNumber(const std::string& token) {
    return !token.empty() && (isDigit(token[0]) || (token[0] == '-' && token.size() > 1 && isDigit(token[1])));
}

// A token that starts as a number is read whole, every character taken as a digit ("2OO" is
// not 2): only "-" digits, with one "." in a float, reads as written.
bool wholeNumber(const std::string& token, bool fraction) {
    // "12.5" passes for a float but not for an integer.
    size_t i = token[0] == '-' ? 1 : 0;
    bool point = false;
    for (; i < token.size(); ++i) {
        if (token[i] == '.' && fraction && !point)
            point = true;
        else if (!isDigit(token[i]))
            return false;
    }
    return true;
}

// The scene format's integer: an optional "-", then every character taken as a digit.
int32_t digitsValue(const std::string& token) {
    size_t i = token[0] == '-' ? 1 : 0;
    // Unsigned arithmetic makes a value that is too long wrap instead of overflowing. A stray
    // letter counts by its distance from '0': "2OO" goes 2, 51, 541, as 'O' is 31 above it.
    uint32_t value = 0;
    for (; i < token.size() && static_cast<unsigned char>(token[i]) >= '!'; ++i)
        value = value * 10u + uint32_t(int(token[i]) - '0');
    return token[0] == '-' ? int32_t(0u - value) : int32_t(value);
}

// The next token of a field text from cursor: blanks (and, for a colon field, colons) before it
// are skipped; it ends below 32, at a space (a colon for a colon field), and the ending
// character is passed over.
std::string nextToken(std::string_view field, size_t& cursor, bool colon) {
    // A colon field may hold spaces: "big door:3:4" read for "s:i:i" gives "big door", "3" and
    // "4".
    while (cursor < field.size() &&
           (static_cast<unsigned char>(field[cursor]) <= ' ' || (colon && field[cursor] == ':')))
        ++cursor;
    size_t start = cursor;
    while (cursor < field.size() && static_cast<unsigned char>(field[cursor]) >= ' ' &&
           field[cursor] != (colon ? ':' : ' '))
        ++cursor;
    std::string token(field.substr(start, cursor - start));
    if (cursor < field.size())
        ++cursor;
    return token;
}

// Writes one record of a text line; the line's opcode is known. When even the last layout
// cannot read the line (its record is written with zeros), says why in problem.
void convertLine(ESceneWriter& out, char opcode, const char* layouts, std::string_view field, std::string& problem) {
    // Alternatives are tried in order and the first that reads wins. "K 0.5" fails "if" because
    // its second value is missing, so that attempt is dropped and "f" reads 0.5. Whatever happens,
    // exactly one record is left in out, which convert relies on to keep recordLines in step.
    int count = alternativeCount(layouts);
    for (int index = 0; index < count; ++index) {
        // Where to cut the output back to if this alternative fails.
        size_t mark = out.bytes.size();
        out.beginRecord(opcode, index);
        size_t cursor = 0;
        bool failed = false;
        bool last = index == count - 1;
        int position = 0;
        std::string misread;
        for (const FieldSpec& spec : alternative(layouts, index)) {
            std::string token;
            ++position;
            // The string of an 'I' record is the rest of the line, spaces included; other strings
            // end at a blank or a colon.
            if (!failed)
                token = spec.type == 's' && opcode == 'I' ? std::string(field) : nextToken(field, cursor, spec.colon);
            if (!failed && (token.empty() || (spec.type != 's' && !startsNumber(token)))) {
                failed = true;
                if (last)
                    problem = token.empty() ? "value " + std::to_string(position) + " is missing"
                                            : "value " + std::to_string(position) + " should be a number, not \"" +
                                                  token + "\"";
            }
            // A misread number does not fail the layout: its value is still written, and the first
            // one is remembered for the report.
            if (!failed && spec.type != 's' && misread.empty() && !wholeNumber(token, spec.type == 'f'))
                misread = "value " + std::to_string(position) + " should be a " +
                          (spec.type == 'f' ? "number" : "whole number") + ", not \"" + token + "\"";
            // The last alternative carries on after a failure so that the record keeps its full
            // number of fields. Values read before the failure stay, and the failed one and those
            // after it become 0 or empty.
            if (failed && !last)
                break;
            if (spec.type == 'i')
                out.writeInt(failed ? 0 : digitsValue(token));
            else if (spec.type == 'f')
                out.writeFloat(failed ? 0.0f : parseFastFloat(token.c_str()));
            else
                out.writeString(failed ? std::string_view() : std::string_view(token));
        }
        // Set only for the layout that was accepted, so a misread in a dropped alternative is not
        // reported.
        if (!failed && !misread.empty())
            problem = misread;
        if (!failed || last)
            return;
        out.bytes.resize(mark);
    }
}

// Without a file name there is nothing to report under, and the line passes silently.
void reportLine(const std::string& file, int line, char opcode, const std::string& problem) {
    if (!file.empty())
        HoAuthorReport::report(file, line, std::string("cannot read record '") + opcode + "': " + problem);
}

} // namespace

const char* ESceneLoader::layoutOf(char opcode) {
    for (const OpcodeLayout& entry : kLayouts)
        if (entry.opcode == opcode)
            return entry.layouts;
    return nullptr;
}

std::vector<uint8_t> ESceneLoader::convert(std::string_view text, const std::string& file,
                                           std::vector<int>* recordLines) {
    ESceneWriter out;
    out.bytes.reserve(1024);
    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        // With no further line break the search gives npos, which min turns into the end of the
        // text.
        size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        std::string_view line = text.substr(start, end - start);
        ++lineNumber;
        start = end + 1;
        // "\r\n" counts as one break, while a lone "\r" or "\n" ends a line too; counting the pair
        // twice would shift the reported line numbers.
        if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
        size_t at = line.find_first_not_of(' ');
        if (at == std::string_view::npos)
            continue;
        char opcode = line[at];
        const char* layouts = layoutOf(opcode);
        if (!layouts) {
            reportLine(file, lineNumber, opcode, "no such record letter");
            continue;
        }
        // The space after the letter is optional: "X12" and "X 12" read the same.
        size_t fieldStart = line.find_first_not_of(' ', at + 1);
        if (fieldStart == std::string_view::npos) {
            reportLine(file, lineNumber, opcode, "its value is missing");
            continue;
        }
        std::string problem;
        // The cut at 255 characters matches the longest string a length byte can describe.
        convertLine(out, opcode, layouts, line.substr(fieldStart, 255), problem);
        if (!problem.empty())
            reportLine(file, lineNumber, opcode, problem);
        // Reached only for lines that wrote a record, so entry n belongs to record n even when
        // blank or rejected lines lie between.
        if (recordLines)
            recordLines->push_back(lineNumber);
    }
    // bytes is a member of out, so without the move it would be copied.
    return std::move(out.bytes);
}

bool ESceneLoader::load(const std::string& path) {
    EFileBuffer file;
    // The binary file is preferred whenever it loads, and the text is then not looked at. When
    // neither loads, the earlier stream stays in place.
    if (file.load(path + "b")) {
        setStream(std::vector<uint8_t>(file.data.get(), file.data.get() + file.size));
        source_ = path + "b";
        return true;
    }
    if (!file.loadText(path))
        return false;
    std::vector<int> lines;
    setStream(convert(std::string_view(file.data.get(), size_t(file.size)), path, &lines));
    // Must follow setStream, which clears the line list.
    recordLines_ = std::move(lines);
    source_ = path;
    return true;
}

bool ESceneLoader::readWord(int32_t& word) {
    // The subtraction is unsigned, so position must not be past the end of the buffer; the readers
    // keep to this by checking before they advance.
    if (buffer.size() - position < 4) {
        truncated_ = true;
        return false;
    }
    uint32_t value = uint32_t(buffer[position]) | uint32_t(buffer[position + 1]) << 8 |
                     uint32_t(buffer[position + 2]) << 16 | uint32_t(buffer[position + 3]) << 24;
    word = int32_t(value);
    position += 4;
    return true;
}

bool ESceneLoader::readString(std::string& text) {
    if (position >= buffer.size()) {
        truncated_ = true;
        return false;
    }
    size_t length = buffer[position];
    // Length byte, text and zero byte, rounded up to a multiple of 4: 5 characters take 8 bytes, 7
    // take 12. This must agree with writeString, or the records after it are read out of step.
    size_t padded = (length + 2 + 3) / 4 * 4;
    if (buffer.size() - position < padded) {
        truncated_ = true;
        return false;
    }
    text.assign(reinterpret_cast<const char*>(&buffer[position + 1]), length);
    position += padded;
    return true;
}

bool ESceneLoader::next(ESceneRecord& record) {
    // Ending exactly between two records is the normal end and does not set truncated_.
    if (position >= buffer.size())
        return false;
    int32_t opcodeWord = 0, layoutWord = 0;
    if (!readWord(opcodeWord) || !readWord(layoutWord))
        return false;
    // The unsigned comparison also catches negative words.
    if (uint32_t(opcodeWord) > 0xFF || uint32_t(layoutWord) > 0xFF) {
        garbled_ = true;
        return false;
    }
    // Counted before the fields are read, so recordLine can name a record that turns out to be cut
    // short.
    ++recordsRead_;
    record.opcode = static_cast<char>(opcodeWord & 0xFF);
    record.layout = layoutWord & 0xFF;
    record.fields.clear();
    const char* layouts = layoutOf(record.opcode);
    // Nothing tells how long an unknown record's fields are, so it comes back without any and
    // position stays just after the two header words.
    if (!layouts)
        return true;
    // A layout this opcode does not have reads as its first.
    if (record.layout >= alternativeCount(layouts))
        record.layout = 0;
    for (const FieldSpec& spec : alternative(layouts, record.layout)) {
        // Only the member that fits the field's type is filled, and the others keep their
        // defaults. When a later field is cut short the record is left partly filled, so its
        // contents count only when next returns true.
        ESceneField& field = record.fields.emplace_back();
        int32_t word = 0;
        if (spec.type == 's') {
            if (!readString(field.text))
                return false;
        } else {
            if (!readWord(word))
                return false;
            if (spec.type == 'i')
                field.integer = word;
            else
                std::memcpy(&field.number, &word, sizeof field.number);
        }
    }
    return true;
}

void ESceneWriter::beginRecord(char opcode, int layout) {
    // The cast keeps the word within 0 to 255, as next demands, even where char is signed.
    writeInt(static_cast<uint8_t>(opcode));
    writeInt(layout & 0xFF);
}

void ESceneWriter::writeInt(int32_t value) {
    uint32_t bits = uint32_t(value);
    // Lowest byte first on any machine, the order readWord puts together.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(bits >> (8 * i)));
}

void ESceneWriter::writeFloat(float value) {
    int32_t bits = 0;
    // Copies the bits unchanged; a conversion to an integer would drop the fraction.
    std::memcpy(&bits, &value, sizeof bits);
    writeInt(bits);
}

void ESceneWriter::writeString(std::string_view text) {
    size_t length = text.size() > 255 ? 255 : text.size();
    size_t start = bytes.size();
    bytes.push_back(uint8_t(length));
    bytes.insert(bytes.end(), text.begin(), text.begin() + long(length));
    bytes.push_back(0);
    // Padding is measured from the length byte: "door" takes 1 + 4 + 1 = 6 bytes and gets 2 more.
    while ((bytes.size() - start) % 4 != 0)
        bytes.push_back(0);
}
