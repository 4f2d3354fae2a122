#pragma once

#include "Core/Base/Values/EValue.h"

#include <cstdint>
#include <string>
#include <vector>

class HoSaveResolver;

// The binary save file: a header, then the records the saved classes transfer, in their order.
// Every record is scrambled by a key from its position in the file and followed by a check byte,
// so a changed, damaged or truncated file is refused. Records carry no type or length: writer
// and reader transfer the same sequence through the same routine (HoSaveObject).
//
// Writing: construct, beginWrite, the transfers, openWrite, close (the file is written whole, or
// not at all, only there). Reading: construct, openRead (the whole file is read at once), the
// transfers, close. Every transfer gives false when its record fails (a short file, a bad check
// byte, a refused length); the caller then stops and treats the file as unusable. Read strings
// are interned; read references are looked up through the resolver and read as null when
// nothing has them (functions, tasks and signals are made). Main thread only.
class HoBinaryArchive {
public:
    static constexpr int32_t kVersion = 38;
    // A record is shorter than this; so is a string.
    static constexpr int kMaxRecord = 65536;

    // resolver: the content set; null only where nothing is resolved (references then read as
    // null, and a value or array that needs a fresh cell fails the transfer).
    explicit HoBinaryArchive(HoSaveResolver* resolver);

    // Reads the file and its header: two equal random numbers, then the version. False (the
    // archive stays closed) when the file cannot be read or the header is wrong.
    bool openRead(const std::string& path);
    // The same over bytes already in memory.
    bool openReadBytes(std::string bytes);
    // Starts a write in memory: the header with a fresh random number and the version. The
    // transfers follow the version they are written for, so an older one makes an old-form file.
    bool beginWrite(int32_t version = kVersion);
    // Names the file that close writes; false when a file is already named.
    bool openWrite(const std::string& path);
    // Writing: writes the whole buffer to the named file through a temporary sibling; false
    // (logged) when it cannot, the old file then stays whole. Reading: forgets the file.
    bool close();

    bool isWriting() const { return writing_; }
    // The version being written, or the number the file read holds.
    int32_t version() const { return version_; }
    // The bytes written so far (the file close writes).
    const std::string& bytes() const { return bytes_; }
    // Reading: every record of the file has been read. Lists that run to the end of the file
    // tell their end from a record cut short by it.
    bool atEnd() const { return reading_ && position_ >= bytes_.size(); }

    // One record of n bytes (0 <= n < kMaxRecord) in the archive's direction.
    bool transferBytes(void* address, int n);
    bool transferInt(int32_t& value);
    bool transferFloat(float& value);
    bool transferInt64(int64_t& value);
    // A length (-1 for null), then the bytes; a read text is interned.
    bool transferString(const char*& text);

    bool transferElementRef(ESceneElement*& element);
    bool transferGroupRef(ESceneGroup*& group);
    bool transferSceneRef(HoScene*& scene);
    bool transferInventoryItemRef(HoInventoryItem*& item);
    bool transferSoundRef(HoSound*& sound);
    bool transferFunctionRef(HoScriptFunction*& function);
    bool transferTaskRef(HoScriptTask*& task);
    bool transferSignalRef(HoScriptSignal*& signal);

    // The kind, then its payload. Reading replaces the value's kind and payload; an array value
    // gets a fresh array from the resolver. Arrays nested deeper than HoSaveNesting::kMaxDepth
    // (an array that holds itself) fail.
    bool transferValue(EValue& value);
    // The count, then per slot a flag and the value. Reading grows the array to the count, gives
    // an empty slot a fresh cell, and empties the slots the file holds empty.
    bool transferValueArray(EValueArray& array);

private:
    template <class T>
    bool transferReference(EValueKind kind, T*& object);

    HoSaveResolver* resolver_; // null when references cannot be resolved
    bool writing_ = false;
    bool reading_ = false;
    int32_t version_ = 0;
    std::string path_;  // the file close writes; empty when none
    std::string bytes_; // the whole file: being written, or read
    size_t position_ = 0; // reading: the offset of the next record
    std::string text_;  // reading: the bytes of the string being read
    int depth_ = 0;     // arrays being transferred inside each other
};
