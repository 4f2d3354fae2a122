#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Video/KVideoDataSource.h"

class ESceneElement;
class HoRenderable;
class HoScene;
class KResourceArchive;
class KSoundDecoder;
class KVideoDecoder;

// Helpers shared by the fuzz targets. Each target calls its reader the way the engine does;
// these set the stage (a quiet log, a file on disk for readers that take a path) and walk
// what a reader returns the way its users do.
namespace fuzz {

// Starts an input afresh: stops the log's echo to stderr, empties its memory buffer, seeds the
// engine's random numbers the same every time and stops the scripts' calendar clock (the time
// commands, the new seed after a seeded shuffle), so that an input plays alike alone and in a run,
// whenever it runs.
void quiet();

// Builds the engine's sine and cosine tables once (the mini-games turn with them).
void trigTables();

// The stage of a mini-game scene: a quiet log, the trigonometric tables, a 1024 x 768 screen.
void miniGameStage();

// A new element of the scene under that name, showing image (null: none).
ESceneElement* newElement(HoScene& scene, const std::string& name, HoRenderable* image);

// Where scratch files go: $TMPDIR, else a memory file system when there is one, else /tmp.
std::string scratchFolder();

// Writes the input to this process's scratch file and returns its path (the same every call;
// removed at exit).
const std::string& writeScratchFile(const uint8_t* data, size_t size);

// The input read a byte at a time; 0 once it is used up.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    bool done() const { return at_ >= size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// A coordinate, size or setting: mostly a byte times scale, sometimes huge, negative or not a
// number (two bytes).
float oddNumber(Bytes& in, float scale);

inline std::string_view text(const uint8_t* data, size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

// Opens each entry and reads it to its end in small steps, then once more after a seek back.
void readEveryEntry(const KResourceArchive& archive, const std::vector<std::string>& names);

// Decodes a sound to its end, seeks back to the start and reads a little again (null: nothing).
void drainSound(std::unique_ptr<KSoundDecoder> decoder);

// Decodes a bounded number of frames with their pictures, seeks back and decodes one more.
void playClip(KVideoDecoder& decoder);

// Opens the input as a clip file with a Decoder, as the video worker does, and plays it.
template <class Decoder> void playClipFile(const uint8_t* data, size_t size) {
    KVideoFileDataSource source(writeScratchFile(data, size));
    Decoder decoder(source);
    std::string why;
    if (decoder.open(why))
        playClip(decoder);
}

} // namespace fuzz
