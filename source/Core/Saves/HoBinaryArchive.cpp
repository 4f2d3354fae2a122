/*
 * Reads and writes a save as a run of scrambled records, each followed by a check byte. The same
 * transfer calls serve both directions, so a reader must make them in the order the writer did.
 * Every value ends up in transferBytes, which appends to bytes_ when writing and moves position_
 * through it when reading. beginWrite and openReadBytes start the two directions and handle the
 * header; the file itself is written only in close. Objects are stored by name and found again
 * through the resolver.
 */
#include "Core/Saves/HoBinaryArchive.h"

#include "Core/Base/Names/HoNames.h"
#include "Core/Saves/HoSaveNesting.h"
#include "Core/Saves/HoSaveReference.h"
#include "Core/Saves/HoSaveResolver.h"
#include "Platform/Files/KSafeFile.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KRandom.h"

#include <bit>
#include <cstring>

namespace {

// The record scrambler's key schedule. A format detail for damage detection, not a secret:
// changing either makes every existing save unreadable.
constexpr uint32_t kScrambleMultiplier = 0x9E3779B1u;
// Keeps the key from being 0 at offset 0, where the product is 0 and the first byte would be
// stored as it is.
constexpr uint32_t kScrambleAddend = 0x7F4A7C15u;

// Room for a small save; a larger one doubles the buffer as it goes. Megabytes up front cost
// more than the records of a small file (each fuzz input that writes one, too).
constexpr size_t kInitialCapacity = 64u << 10;

// XORs the four bytes of word into one: 0x01020304 gives 0x04.
uint8_t foldBytes(uint32_t word) {
    return static_cast<uint8_t>(word ^ (word >> 8) ^ (word >> 16) ^ (word >> 24));
}

// The key byte of each position and the rotation it gives.
struct KeyStream {
    // The key depends only on a byte's position in the save: in a record at offset 8, the byte at
    // index 2 gets 10 * kScrambleMultiplier + kScrambleAddend, wrapping at 32 bits. A record moved
    // elsewhere no longer reads back.
    explicit KeyStream(uint32_t offset) : key(offset * kScrambleMultiplier + kScrambleAddend) {}
    uint8_t next(int& rotation) {
        uint8_t keyByte = foldBytes(key);
        // Always 0 to 7: key byte 0xA5 gives 0xA5 ^ 0x0A = 0xAF, whose low three bits are 7.
        rotation = (keyByte ^ (keyByte >> 4)) & 7;
        key += kScrambleMultiplier;
        return keyByte;
    }
    uint32_t key;
};

void scramble(uint32_t offset, const uint8_t* in, uint8_t* out, int n) {
    KeyStream keys(offset);
    for (int i = 0; i < n; ++i) {
        int rotation;
        uint8_t keyByte = keys.next(rotation);
        // Key first, then rotation. With key byte 0xA5 and rotation 7, 0x41 becomes 0xE4 and is
        // stored as 0x72.
        out[i] = std::rotl(static_cast<uint8_t>(in[i] ^ keyByte), rotation);
    }
}

void unscramble(uint32_t offset, const uint8_t* in, uint8_t* out, int n) {
    KeyStream keys(offset);
    for (int i = 0; i < n; ++i) {
        int rotation;
        uint8_t keyByte = keys.next(rotation);
        // Undoes scramble in reverse order, rotation before key: 0x72 turns back to 0xE4, and 0xE4
        // ^ 0xA5 is 0x41.
        out[i] = static_cast<uint8_t>(std::rotr(in[i], rotation) ^ keyByte);
    }
}

// Taken over the scrambled bytes, so a record is checked before it is unscrambled. Starting from
// the offset ties the check to the record's place, and a change in a single byte always shows.
uint8_t checkByte(uint32_t offset, const uint8_t* stored, int n) {
    uint8_t check = foldBytes(offset);
    for (int i = 0; i < n; ++i)
        check ^= stored[i];
    return check;
}

} // namespace

HoBinaryArchive::HoBinaryArchive(HoSaveResolver* resolver) : resolver_(resolver) {}

bool HoBinaryArchive::openRead(const std::string& path) {
    std::string bytes;
    if (!KSafeFile::read(path, bytes))
        return false;
    if (openReadBytes(std::move(bytes)))
        return true;
    KLog::print("Save file '%s' is damaged", path.c_str());
    return false;
}

bool HoBinaryArchive::openReadBytes(std::string bytes) {
    if (writing_ || reading_)
        return false;
    bytes_ = std::move(bytes);
    position_ = 0;
    reading_ = true;
    int32_t first = 0, second = 0;
    // The header is one random number twice, then the version. Each takes 5 bytes, so the equal
    // numbers lie at offsets 0 and 5 under different keys; a save that does not unscramble
    // properly is unlikely to show them equal.
    if (transferInt(first) && transferInt(second) && first == second && transferInt(version_))
        return true;
    close();
    return false;
}

bool HoBinaryArchive::beginWrite(int32_t version) {
    if (writing_ || reading_)
        return false;
    // Must be set before the transfers below, which take their direction from it.
    writing_ = true;
    bytes_.clear();
    bytes_.reserve(kInitialCapacity);
    // A fresh random number below 2^31 from the kit's 32-bit generator.
    auto random = static_cast<int32_t>(KRandom::getRandom() >> 1);
    version_ = version;
    return transferInt(random) && transferInt(random) && transferInt(version);
}

bool HoBinaryArchive::openWrite(const std::string& path) {
    if (!path_.empty() || path.empty())
        return false;
    // Only remembers the path for close; no file is touched yet.
    path_ = path;
    return true;
}

bool HoBinaryArchive::close() {
    bool ok = true;
    // Without a path nothing goes to disk and the result is true; the written bytes stay in
    // memory, while bytes that were read are dropped below.
    if (writing_ && !path_.empty())
        ok = KSafeFile::write(path_, bytes_);
    reading_ = false;
    path_.clear();
    if (!writing_)
        bytes_.clear();
    return ok;
}

bool HoBinaryArchive::transferBytes(void* address, int n) {
    // n may be 0: such a record is just its check byte.
    if (n < 0 || n >= kMaxRecord)
        return false;
    auto* data = static_cast<uint8_t*>(address);
    if (writing_) {
        auto offset = static_cast<uint32_t>(bytes_.size());
        bytes_.resize(bytes_.size() + size_t(n) + 1);
        // Taken after the resize, which may move the buffer.
        auto* stored = reinterpret_cast<uint8_t*>(bytes_.data()) + offset;
        scramble(offset, data, stored, n);
        stored[n] = checkByte(offset, stored, n);
        return true;
    }
    // position_ never passes the end, so the subtraction cannot wrap.
    if (!reading_ || bytes_.size() - position_ < size_t(n) + 1)
        return false;
    auto offset = static_cast<uint32_t>(position_);
    const auto* stored = reinterpret_cast<const uint8_t*>(bytes_.data()) + position_;
    // On a mismatch neither the caller's data nor position_ has changed.
    if (stored[n] != checkByte(offset, stored, n))
        return false;
    unscramble(offset, stored, data, n);
    position_ += size_t(n) + 1;
    return true;
}

// The value's bytes are stored in the machine's own byte order.
bool HoBinaryArchive::transferInt(int32_t& value) { return transferBytes(&value, sizeof value); }

bool HoBinaryArchive::transferFloat(float& value) { return transferBytes(&value, sizeof value); }

bool HoBinaryArchive::transferInt64(int64_t& value) { return transferBytes(&value, sizeof value); }

bool HoBinaryArchive::transferString(const char*& text) {
    if (writing_) {
        size_t length = text ? std::strlen(text) : 0;
        if (length >= size_t(kMaxRecord))
            return false;
        // A length record, then the text without its final zero; -1 keeps null apart from empty.
        // "door" takes 5 + 5 bytes, an empty text 5 + 1, null only 5.
        int32_t stored = text ? static_cast<int32_t>(length) : -1;
        return transferInt(stored) && (!text || transferBytes(const_cast<char*>(text), stored));
    }
    int32_t length = 0;
    if (!transferInt(length) || length < -1 || length >= kMaxRecord)
        return false;
    if (length == -1) {
        text = nullptr;
        return true;
    }
    text_.assign(size_t(length), '\0');
    if (!transferBytes(text_.data(), length))
        return false;
    // Interned because the next string overwrites text_: a reference reads its scene and its name
    // one after the other.
    text = gameNames().intern(text_.c_str());
    return true;
}

// Stores names instead of an address, the scene's name first for kinds that have one. The cast of
// the resolved object is unchecked, so kind must match T.
template <class T>
bool HoBinaryArchive::transferReference(EValueKind kind, T*& object) {
    HoSaveReference names;
    if (writing_)
        names = HoSaveReference::of(kind, object);
    if ((HoSaveReference::hasScene(kind) && !transferString(names.scene)) || !transferString(names.name))
        return false;
    if (!writing_)
        object = static_cast<T*>(names.resolve(resolver_, kind));
    return true;
}

bool HoBinaryArchive::transferElementRef(ESceneElement*& element) { return transferReference(vtElement, element); }
bool HoBinaryArchive::transferGroupRef(ESceneGroup*& group) { return transferReference(vtGroup, group); }
bool HoBinaryArchive::transferSceneRef(HoScene*& scene) { return transferReference(vtScene, scene); }
bool HoBinaryArchive::transferInventoryItemRef(HoInventoryItem*& item) { return transferReference(vtInventoryItem, item); }
bool HoBinaryArchive::transferSoundRef(HoSound*& sound) { return transferReference(vtSound, sound); }
bool HoBinaryArchive::transferFunctionRef(HoScriptFunction*& function) { return transferReference(vtFunction, function); }
bool HoBinaryArchive::transferTaskRef(HoScriptTask*& task) { return transferReference(vtTask, task); }
bool HoBinaryArchive::transferSignalRef(HoScriptSignal*& signal) { return transferReference(vtSignal, signal); }

bool HoBinaryArchive::transferValue(EValue& value) {
    auto kind = static_cast<int32_t>(value.kind());
    if (!transferInt(kind))
        return false;
    // Sets the kind before the payload is read, so a kind that has no case below is complete with
    // its kind record alone.
    if (!writing_)
        value.set(static_cast<EValueKind>(kind), nullptr);
    switch (static_cast<uint32_t>(kind)) {
    case vtNumber: {
        float number = value.number();
        if (!transferFloat(number))
            return false;
        value.setNumber(number);
        return true;
    }
    case vtText: {
        const char* text = value.text();
        if (!transferString(text))
            return false;
        value.setText(text);
        return true;
    }
    case vtTime: {
        int64_t time = value.time();
        if (!transferInt64(time))
            return false;
        value.setTime(time);
        return true;
    }
    case vtArray: {
        // Arrays within arrays recurse through transferValueArray and back here; nesting too deep
        // fails the transfer in both directions.
        HoSaveNesting nesting(depth_);
        if (nesting.tooDeep())
            return false;
        EValueArray* array = value.asArray();
        if (!writing_ && resolver_)
            value.setArray(array = resolver_->newArray());
        if (writing_ && !array) {
            EValueArray none; // an array value without storage is written as an empty array
            return transferValueArray(none);
        }
        return array && transferValueArray(*array);
    }
    case vtElement:
    case vtGroup:
    case vtScene:
    case vtInventoryItem:
    case vtSound:
    case vtFunction:
    case vtTask:
    case vtSignal: {
        auto objectKind = static_cast<EValueKind>(kind);
        const void* object = value.pointer();
        if (!transferReference(objectKind, object))
            return false;
        value.set(objectKind, object);
        return true;
    }
    default:
        return true;
    }
}

// Stores the count, then for each slot a flag record and, when the flag is 1, the value. With 41
// bytes left, a count of 20 is accepted and 21 refused. A failure midway leaves the slots read so
// far changed.
bool HoBinaryArchive::transferValueArray(EValueArray& array) {
    int32_t count = array.count();
    if (!transferInt(count))
        return false;
    if (!writing_) {
        // Each slot takes at least its one-byte flag record (two bytes stored): a larger count
        // cannot be real, and is refused before the array grows.
        if (count < 0 || size_t(count) > (bytes_.size() - position_) / 2)
            return false;
        if (count > array.count())
            array.addSlot(count - 1);
    }
    for (int32_t i = 0; i < count; ++i) {
        EWeak<EValue>& position = array[i]; // a cleared scene's cell saves as an empty position
        uint8_t present = position.get() != nullptr;
        if (!transferBytes(&present, 1))
            return false;
        if (present != 1) {
            if (!writing_)
                position.reset();
            continue;
        }
        // A cell already in the slot is reused and overwritten; only an empty slot gets a new one
        // from the resolver, and the read fails if there is none.
        if (!writing_ && !position) {
            position = EWeak<EValue>(resolver_ ? resolver_->newValue() : nullptr, ELifetimes::kForever);
            if (!position)
                return false;
        }
        if (!transferValue(*position.get()))
            return false;
    }
    return true;
}
