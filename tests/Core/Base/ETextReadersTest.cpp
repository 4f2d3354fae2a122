/*
 * Runs the line, token and word readers, the number parsers and the UTF-8 conversion over small
 * tables of text and expected results. The helper functions drain a reader into a vector, so that
 * a case compares the whole sequence, including where it ends. Reading follows one pattern: a step
 * call moves on and reports whether there is something, then an accessor gives the current piece.
 * The last test drops the expected results and feeds damaged input through the same calls, which
 * must merely come to an end.
 */
#include "Core/Base/Text/ELineReader.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Base/Text/ETokenReader.h"
#include "Core/Base/Text/EUtf8.h"
#include "Core/Base/Text/EWordReader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Besides collecting the lines it checks that the reader's own count agrees, so the step that
// fails at the end of the text must not be counted.
std::vector<std::string> allLines(const char* text) {
    ELineReader reader(text);
    std::vector<std::string> lines;
    while (reader.readLine())
        lines.push_back(reader.line());
    EXPECT_EQ(reader.lineCount(), int(lines.size()));
    return lines;
}

using Lines = std::vector<std::string>;

TEST(ELineReader, endsLinesAtCrLfAndCrLf) {
    struct Case {
        const char* text;
        Lines lines;
    };
    // CR LF is one line end, while two equal characters are two: "a\n\nb" has an empty line in the
    // middle. A line end that closes the text opens no further line, so "a\n" gives one line and
    // "\n" gives one empty line.
    const Case cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n", {"a"}},
        {"a\r\n", {"a"}},
        {"\n", {""}},
        {"\r\n\r\nx", {"", "", "x"}},
        {"", {}},
        {nullptr, {}},
        {"one\n\r\ntwo", {"one", "", "two"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(allLines(c.text), c.lines) << (c.text ? c.text : "(null)");
}

TEST(ELineReader, cutsOverlongLinesAndGoesOn) {
    std::string text(20000, 'x');
    text += "\nnext";
    // Two lines are expected, not more: what exceeds kMaxLine is dropped up to the line end and
    // does not come back as a line of its own.
    Lines lines = allLines(text.c_str());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(ELineReader::kMaxLine, 'x'));
    EXPECT_EQ(lines[1], "next");
}

std::vector<std::string> allTokens(const char* text, char separator) {
    ETokenReader reader(separator);
    reader.setText(text);
    std::vector<std::string> tokens;
    // Neighbouring separators yield no empty token, so "1, 2,,3" split at the comma gives three
    // tokens.
    while (reader.next())
        tokens.push_back(reader.token());
    return tokens;
}

TEST(ETokenReader, splitsAtTheSeparatorAndControlCharacters) {
    struct Case {
        const char* text;
        char separator;
        Lines tokens;
    };
    // In the control character case the literal is split before "c", because c is a hexadecimal
    // digit and would otherwise become part of the \x01 escape.
    const Case cases[] = {
        {"1, 2,,3", ',', {"1", " 2", "3"}}, // a blank is only a separator when chosen
        {"  key = value ", ' ', {"key", "=", "value"}},
        {"key=value=x", '=', {"key", "value", "x"}},
        {"a\tb\x01" "c", ' ', {"a", "b", "c"}},
        {"caf\xC3\xA9 x", ' ', {"caf", "x"}}, // bytes above 0x7F end tokens too
        {"   ", ' ', {}},
        {"", ' ', {}},
        {nullptr, ' ', {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(allTokens(c.text, c.separator), c.tokens) << (c.text ? c.text : "(null)");

    // A token of 3000 characters is cut to kMaxToken and its rest skipped, so the next token is
    // "end" and not the remainder.
    std::string longToken(3000, 't');
    longToken += " end";
    Lines tokens = allTokens(longToken.c_str(), ' ');
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].size(), ETokenReader::kMaxToken);
    EXPECT_EQ(tokens[1], "end");
}

TEST(ETokenReader, readsNumbersRangesAndColours) {
    ETokenReader reader;
    reader.setText("7 x");
    EXPECT_EQ(reader.readInt(-1), 7);
    // A character that is no digit is not refused: its distance from '0' is the result, here 120 -
    // 48 = 72. The default is for a missing token only, as the next call shows.
    EXPECT_EQ(reader.readInt(-1), 'x' - '0');
    EXPECT_EQ(reader.readInt(-1), -1);

    struct Case {
        const char* text;
        float scale;
        std::vector<float> range;
    };
    // The four numbers are two pairs. A pair with one number repeats it, and a missing second pair
    // copies the first: "1 2 : 3" gives 1, 2, 3, 3 and "1 2" gives 1, 2, 1, 2. The scale
    // multiplies each number that was read.
    const Case cases[] = {
        {"5", 1, {5, 5, 5, 5}},
        {"1 2", 1, {1, 2, 1, 2}},
        {"1 2 : 3 4", 1, {1, 2, 3, 4}},
        {"1 2 : 3", 1, {1, 2, 3, 3}},
        {"1 : 3 4", 1, {1, 1, 3, 4}},
        {"1 : 3", 1, {1, 1, 3, 3}},
        {"1 2 :", 1, {1, 2, 1, 2}},
        {"1 2 9 9", 1, {1, 2, 1, 2}}, // only ":" opens the second pair
        {"1 2 : 3 4", 2, {2, 4, 6, 8}},
        {"", 1, {-1, -1, -1, -1}},    // nothing read, nothing changed
    };
    for (const Case& c : cases) {
        // Filled with -1 so that the empty text can show that the output was left alone.
        float out[4] = {-1, -1, -1, -1};
        reader.setText(c.text);
        reader.readRange(c.scale, out);
        EXPECT_EQ(std::vector<float>(out, out + 4), c.range) << c.text;
    }

    float colour[2] = {-1, -1};
    reader.setText("255");
    reader.readColorRange(colour);
    EXPECT_FLOAT_EQ(colour[0], 1.0f);
    EXPECT_FLOAT_EQ(colour[1], 1.0f);
    // Colour values are divided by 255, so 51 reads as 0.2; a single value, as above, serves for
    // both ends.
    reader.setText("0 51");
    reader.readColorRange(colour);
    EXPECT_FLOAT_EQ(colour[0], 0.0f);
    EXPECT_FLOAT_EQ(colour[1], 0.2f);
}

std::vector<std::string> allWords(const char* text) {
    EWordReader reader(text);
    std::vector<std::string> words;
    // At a line end next() succeeds but word() is null, which must not reach the std::string
    // constructor; the marker makes the line end visible in the result.
    while (reader.next())
        words.push_back(reader.word() ? reader.word() : "<eol>");
    return words;
}

TEST(EWordReader, makesBracesWordsOfTheirOwn) {
    struct Case {
        const char* text;
        Lines words;
    };
    // The last line ends with "<eol>" whether or not the text closes with a line break, and a
    // closing break adds no second one. An empty text has no line and therefore no marker.
    const Case cases[] = {
        {"if{x}", {"if", "{", "x", "}", "<eol>"}},
        {"a{b}", {"a", "{", "b", "}", "<eol>"}},
        {"set #x 1\n}\n", {"set", "#x", "1", "<eol>", "}", "<eol>"}},
        {"{{", {"{", "{", "<eol>"}},
        {"a}b", {"a", "}", "b", "<eol>"}},
        {"\n\nx", {"<eol>", "<eol>", "x", "<eol>"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(allWords(c.text), c.words) << c.text;

    EWordReader reader("a\nb c");
    ASSERT_TRUE(reader.next());
    EXPECT_EQ(reader.lineNumber(), 1);
    reader.next();
    reader.next();
    EXPECT_STREQ(reader.word(), "b");
    EXPECT_EQ(reader.lineNumber(), 2);
}

TEST(EUtf8, convertsIntoEveryEncoding) {
    const char* text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"; // A, e acute, euro, emoji
    struct Case {
        int encoding;
        std::string bytes;
    };
    // The UTF-16 and UTF-32 results give their length explicitly, because they contain zero bytes
    // at which a plain literal would end. The emoji lies above U+FFFF and takes two UTF-16 units,
    // so four characters make 5 * 2 = 10 bytes there and 4 * 4 = 16 bytes in UTF-32. Encoding 0
    // writes a question mark for what does not fit in one byte, and numbers outside 0 to 5 give an
    // empty string.
    const Case cases[] = {
        {0, std::string("A\xE9??")},
        {1, std::string(text)},
        {2, std::string("A\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE", 10)},
        {3, std::string("A\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE", 10)},
        {4, std::string("\0A\0\xE9\x20\xAC\xD8\x3D\xDE\x00", 10)},
        {5, std::string("A\0\0\0\xE9\0\0\0\xAC\x20\0\0\x00\xF6\x01\0", 16)},
        {6, ""},
        {-1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convertFromUtf8(text, c.encoding), c.bytes) << c.encoding;
    EXPECT_EQ(convertFromUtf8(nullptr, 2), "");
}

TEST(EUtf8, replacesMalformedSequences) {
    struct Case {
        std::string text;
        std::u32string decoded;
    };
    const Case cases[] = {
        {"\xC3", U"\uFFFD"},                   // truncated at the end
        {"\xE2\x82" "A", U"\uFFFD\uFFFDA"},     // cut short: each stray byte is replaced
        {"\xC0\xAF", U"\uFFFD\uFFFD"},          // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"}, // surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"}, // beyond U+10FFFF
        {"\x80x", U"\uFFFDx"},
    };
    for (const Case& c : cases) {
        const char* at = c.text.c_str();
        std::u32string decoded;
        // decodeUtf8 moves `at` forward itself and returns 0 at the end of the text, which ends
        // the loop.
        while (char32_t code = decodeUtf8(at))
            decoded += code;
        EXPECT_EQ(decoded, c.decoded) << c.text;
        // The pointer must rest on the terminating zero: a sequence cut off by the end of the text
        // must not carry it beyond.
        EXPECT_EQ(at, c.text.c_str() + c.text.size());
    }
}

// Every reader and parser on random bytes and on every cut of a real text: only the sanitizer
// build can fail this, by an out-of-bounds read or undefined arithmetic.
TEST(TextReaders, surviveGarbageAndTruncatedInput) {
    std::vector<std::string> inputs;
    // The fixed seed produces the same inputs in each run, so a failure can be repeated.
    std::mt19937 random(1234);
    for (int i = 0; i < 300; ++i) {
        std::string bytes(random() % 200, '\0');
        for (char& c : bytes)
            c = char(random() % 256);
        inputs.push_back(bytes.c_str()); // up to the first zero, as files are read
    }
    const std::string sample = "key = -12.5e3\r\nrange 1 2 : 3 4\non_click{ set #x \xC3\xA9\xE2\x82 }\n";
    // Runs from the empty text up to and including the whole sample, so the cuts also fall inside
    // numbers, between CR and LF and within multi-byte characters.
    for (size_t cut = 0; cut <= sample.size(); ++cut)
        inputs.push_back(sample.substr(0, cut));

    for (const std::string& input : inputs) {
        const char* text = input.c_str();
        // Writing to a volatile keeps the compiler from dropping the parser calls as unused.
        volatile float sink = float(parseFastInt(text)) + parseFastFloat(text) + float(roundToInt(parseFastFloat(text)));
        (void)sink;
        for (int encoding = 0; encoding <= 5; ++encoding)
            convertFromUtf8(text, encoding);

        ELineReader lines(text);
        ETokenReader tokens;
        while (lines.readLine()) {
            for (char separator : {' ', '=', ':', ','}) {
                // One token reader serves all lines and separators; setText starts it again,
                // whatever the previous round left unread.
                tokens.setSeparator(separator);
                tokens.setText(lines.line());
                float range[4] = {};
                float colour[2] = {};
                // These calls take tokens from the same line one after another, and the loop below
                // drains what they leave.
                tokens.readRange(1.0f, range);
                tokens.readColorRange(colour);
                tokens.readInt(0);
                while (tokens.next()) {
                }
            }
        }
        EWordReader words(text);
        // The inputs are shorter than 200 bytes, so reaching 100000 words can only mean that
        // next() no longer advances.
        int guard = 0;
        while (words.next() && ++guard < 100000) {
        }
        EXPECT_LT(guard, 100000);
    }
}

} // namespace
