#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One field of a scene record: "i" an integer, "f" a float, "s" a string.
struct ESceneField {
    int32_t integer = 0;
    float number = 0;
    std::string text;
};

// One record of a scene file's binary stream: its opcode letter, the layout used and the
// fields that layout gives, in order.
struct ESceneRecord {
    char opcode = 0;
    int layout = 0;
    std::vector<ESceneField> fields;
};

// A scene file in memory as the binary record stream. A ".sceneb" is that stream already; a
// ".scene" text is converted on loading (nothing is written back). Reading never goes past
// the buffer: a record cut short ends the stream.
class ESceneLoader {
public:
    // Reads path + "b" through the file layer, else path itself converted from text. False
    // when neither can be read.
    bool load(const std::string& path);
    // Converts scene text to the record stream (a last line needs no line break).
    // With a file name, each line that cannot be read is reported under it; recordLines, when
    // given, gets the text line of each record written, in order.
    static std::vector<uint8_t> convert(std::string_view text, const std::string& file = {},
                                        std::vector<int>* recordLines = nullptr);
    // The field layouts of an opcode, "," between alternatives; null for an unknown opcode.
    static const char* layoutOf(char opcode);

    // The next record into record; false at the end of the stream, when the record is cut
    // short (truncated is then set) or when its opcode or layout word is no byte, as no scene
    // writer makes (garbled is then set: the stream is not a scene's).
    bool next(ESceneRecord& record);
    bool truncated() const { return truncated_; }
    bool garbled() const { return garbled_; }
    // Records next() gave so far.
    size_t recordsRead() const { return recordsRead_; }
    // The file load() read: path + "b" or path.
    const std::string& source() const { return source_; }
    // The text line of the record next() gave last; 0 when unknown (a binary stream).
    int recordLine() const {
        return recordsRead_ >= 1 && recordsRead_ <= recordLines_.size() ? recordLines_[recordsRead_ - 1] : 0;
    }

    void setStream(std::vector<uint8_t> stream) {
        buffer = std::move(stream);
        position = 0;
        truncated_ = false;
        garbled_ = false;
        recordsRead_ = 0;
        recordLines_.clear();
    }

    std::vector<uint8_t> buffer;
    size_t position = 0;

private:
    bool readWord(int32_t& word);
    bool readString(std::string& text);

    bool truncated_ = false;
    bool garbled_ = false;
    size_t recordsRead_ = 0;
    std::string source_;
    std::vector<int> recordLines_;
};

// Writes records in the stream's form; the text conversion and the tests use it.
class ESceneWriter {
public:
    void beginRecord(char opcode, int layout);
    void writeInt(int32_t value);
    void writeFloat(float value);
    // A length byte, the text (at most 255 bytes), a zero byte and padding to a multiple of 4.
    void writeString(std::string_view text);

    std::vector<uint8_t> bytes;
};
